// The settings file: whatever a file holds, reading it, saving it and reading the saved file gives
// the same sections, keys and values, in the same encoding, and a second save the same bytes.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    // An empty file has no encoding to keep.
    if (second.text() != first.text() ||
        (!first.text().isEmpty() && second.encoding() != first.encoding())) {
        std::fprintf(stderr, "read back as:\n%s\ninstead of:\n%s\n", qPrintable(second.text()),
                     qPrintable(first.text()));
        std::abort();
    }
    second.save(saved);
    if (readAll(saved) != once)
        std::abort();
    return 0;
}
