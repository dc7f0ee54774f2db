/*
 * Packs a tagged path into the bytes one instance sends to another. It also unpacks those messages
 * one at a time from a receive buffer that may hold part of a message or several messages.
 */
#include "InstanceMessage.h"

#include <QtEndian>

namespace instance {

QByteArray EncodeMessage(quint64 tag, const QString &path)
{
    // The size counts the path's UTF-16 units plus the terminating null, at two bytes each, so
    // "ab" gives 6.
    const quint32 size = quint32((path.size() + 1) * 2);
    QByteArray out(HeaderSize, '\0');
    qToLittleEndian<quint64>(tag, out.data());
    qToLittleEndian<quint32>(size, out.data() + 8);
    for (QChar c : path) {
        char pair[2];
        qToLittleEndian<quint16>(c.unicode(), pair);
        out.append(pair, 2);
    }
    out.append(2, '\0');
    return out;
}

Decoded TakeMessage(QByteArray &buffer, quint64 &tag, QString &path)
{
    if (buffer.size() < HeaderSize)
        return Decoded::NeedMore;
    tag = qFromLittleEndian<quint64>(buffer.constData());
    const quint32 size = qFromLittleEndian<quint32>(buffer.constData() + 8);
    // The size is checked before waiting for the payload, so a bad header is rejected at once
    // instead of waiting for bytes that may never come.
    if (size > MaxPayload || size % 2 != 0)
        return Decoded::Malformed;
    if (buffer.size() < HeaderSize + qsizetype(size))
        return Decoded::NeedMore;
    path.clear();
    const char *p = buffer.constData() + HeaderSize;
    for (quint32 i = 0; i < size; i += 2) {
        const char16_t c = qFromLittleEndian<quint16>(p + i);
        // Decoding stops at the first null, and any units after it are skipped.
        if (c == 0)
            break;
        path.append(QChar(c));
    }
    // Only this message's bytes are removed, so a following message stays at the front for the
    // next call.
    buffer.remove(0, HeaderSize + qsizetype(size));
    return Decoded::Message;
}

} // namespace instance
