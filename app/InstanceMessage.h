#pragma once

#include <QByteArray>
#include <QString>

// The message that hands a catalogue path to the running instance: tag (64-bit), payload size in
// bytes (32-bit), payload = the path as UTF-16 with one terminating null, all little endian.
namespace instance {

inline constexpr quint64 OpenPathTag = 1;
inline constexpr int HeaderSize = 12;
// No real path comes near this; anything larger is not read at all.
inline constexpr quint32 MaxPayload = 64 * 1024;
// The receiver answers with this one byte once it has handled a message.
inline constexpr char Handled = '\x06';

QByteArray EncodeMessage(quint64 tag, const QString &path);

enum class Decoded { NeedMore, Message, Malformed };
// Takes one message off the front of `buffer` when it is complete. A malformed or oversized one
// makes the connection useless: the caller drops it.
Decoded TakeMessage(QByteArray &buffer, quint64 &tag, QString &path);

} // namespace instance
