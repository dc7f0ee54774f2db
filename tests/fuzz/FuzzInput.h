#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// Texts for the round-trip fuzzers: the input after its first `skip` bytes, as UTF-8, cut into
// values at each 0x1E byte. Control characters other than tab, CR and LF are left out: no text
// that the catalogue stores holds them.
inline QStringList FuzzValues(const uint8_t *data, size_t size, size_t skip, int most)
{
    QStringList values;
    if (size <= skip)
        return values;
    const QByteArray bytes(reinterpret_cast<const char *>(data + skip), qsizetype(size - skip));
    for (const QByteArray &piece : bytes.split('\x1e')) {
        if (values.size() == most)
            break;
        QString value = QString::fromUtf8(piece);
        value.removeIf([](QChar c) {
            return (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == u'\x7f';
        });
        values << value;
    }
    return values;
}
