#pragma once

#include <QString>

// The four-part version a program file carries ("1.0.7.0" for this program's own file);
// "0.0.0.0" for a file without one or one that cannot be read.
QString FileVersionString(const QString &filePath);
// The version of the running program's own file.
QString ProgramFileVersion();
