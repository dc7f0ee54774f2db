#pragma once

#include <QByteArray>
#include <QString>

namespace options {

constexpr int Utf8CodePage = 65001;
// Code page 0 stands for the system's 8-bit code page; on Linux that is Windows-1252, so templates
// written for it keep their meaning.
constexpr int SystemCodePage = 0;

// The text as bytes of a numbered (Windows) code page. A character the code page cannot represent
// becomes "?"; a code page the system does not know gives no bytes.
QByteArray ToCodePage(const QString &text, int codePage);

} // namespace options
