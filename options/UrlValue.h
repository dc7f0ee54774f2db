#pragma once

#include <QString>

namespace options {

// A value made fit for a web search URL: converted to bytes in the code page (0 = the system's
// 8-bit code page, 65001 = UTF-8), letters, digits and ' , - . _ kept, "&" and "?" dropped, blanks
// as
// "+" (the second blank of " & " dropped), every other byte as %XX.
QString EncodeUrlValue(const QString &text, int codePage);

} // namespace options
