// The settings file: whatever a file holds, reading it, saving it and reading the saved file gives
// the same sections, keys and values, in the same encoding, and a second save the same bytes.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString given = folder.filePath(QStringLiteral("given.ini"));
    const QString saved = folder.filePath(QStringLiteral("saved.ini"));
    {
        QFile file(given);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile first;
    first.load(given);
    first.save(saved);
    const QByteArray once = readAll(saved);
    IniFile second;
    second.load(saved);
    // Plain ASCII without a byte order mark is the same bytes in UTF-8 and in Windows-1252, so
    // only a text with other characters has an encoding to keep.
    const bool ambiguous =
        first.encoding() == TextEncoding::Windows1252 || first.encoding() == TextEncoding::Utf8;
    const bool hasEncoding = !first.text().isEmpty() && !(ambiguous && isAscii(first.text()));
    if (second.text() != first.text() || (hasEncoding && second.encoding() != first.encoding())) {
        std::fprintf(stderr, "read back as:\n%s\ninstead of:\n%s\n", qPrintable(second.text()),
                     qPrintable(first.text()));
        std::abort();
    }
    second.save(saved);
    if (readAll(saved) != once)
        std::abort();
    return 0;
}
