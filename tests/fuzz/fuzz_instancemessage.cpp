// The single-instance message parser on any bytes a local peer could send, and every message the
// encoder makes must come back whole, however the bytes arrive.
#include "InstanceMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    quint64 tag = 0;
    QString path;
    // Never more messages than the bytes could hold, and a refusal ends the connection.
    for (int taken = 0; instance::TakeMessage(buffer, tag, path) == instance::Decoded::Message;
         ++taken)
        if (taken > int(size / instance::HeaderSize))
            std::abort();

    // The same bytes read as a path: encoded, fed one byte at a time, decoded to what was sent.
    QString sent;
    for (size_t i = 0; i + 1 < size && sent.size() < 2048; i += 2) {
        const char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c != 0)
            sent.append(QChar(c));
    }
    const QByteArray message = instance::EncodeMessage(instance::OpenPathTag, sent);
    QByteArray arriving;
    for (qsizetype i = 0; i < message.size(); ++i) {
        arriving.append(message[i]);
        const instance::Decoded d = instance::TakeMessage(arriving, tag, path);
        if (d == instance::Decoded::Malformed ||
            (d == instance::Decoded::Message) != (i + 1 == message.size()))
            std::abort();
    }
    if (tag != instance::OpenPathTag || path != sent || !arriving.isEmpty())
        std::abort();
    return 0;
}
