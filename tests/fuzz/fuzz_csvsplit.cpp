// The CSV reader and splitter on any file, with the delimiter and qualifier the first two bytes
// choose: never a crash, never more values than characters, never a line read twice. A value
// left open at the end of the file is the one error the splitter may report.
#include "CsvLineReader.h"
#include "CsvSplitter.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char16_t Choices[] = {u'\0', u';', u',', u'\t', u'"', u'\'', u' ', u'|'};
    const QChar delimiter(Choices[data[0] % 8]);
    const QChar qualifier(Choices[data[1] % 8]);
    QByteArray file(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    exchange::CsvLineReader reader(buffer);
    qint64 lines = 0;
    const exchange::CsvNextLine nextLine = [&](QString &line) {
        ++lines;
        return reader.readLine(line);
    };
    QString line;
    try {
        while (reader.readLine(line)) {
            ++lines;
            const QStringList values = exchange::SplitCsvLine(line, delimiter, qualifier, nextLine);
            if (values.size() > qsizetype(size) + 1)
                std::abort();
        }
    } catch (const exchange::CsvUnclosedValue &) {
        if (reader.readLine(line)) // only the end of the file leaves a value open
            std::abort();
    }
    if (lines > qint64(size) + 1 || reader.position() > qint64(file.size()))
        std::abort();
    return 0;
}
