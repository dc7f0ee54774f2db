#pragma once

#include <QByteArray>
#include <QString>

// How a settings file's bytes map to text, so a save writes the file back the way it was found.
enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

// Detects the encoding (byte-order mark; the Windows-1252 mark line; else UTF-8 when valid, else
// Windows-1252) and decodes.
QString DecodeText(const QByteArray &bytes, TextEncoding &encoding);
// Encodes with the encoding's byte-order mark where it has one. Windows-1252 text holding a
// character that code page lacks is written as UTF-8 instead, so nothing is lost. Windows-1252
// bytes that would also read as UTF-8 (other text) start with a comment line that names the code
// page, ended as the file's lines are.
QByteArray EncodeText(const QString &text, TextEncoding encoding, bool crlf = false);
