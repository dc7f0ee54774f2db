#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// Files from Windows carry the 8-bit code page 1252; it differs from Latin-1 only in 0x80 to 0x9F,
// and its five unused codes map to the C1 controls of the same number, as Windows itself does.
QString FromWindows1252(const QByteArray &bytes);
// False when the text holds a character the code page lacks.
bool ToWindows1252(const QString &text, QByteArray &out);

} // namespace db
