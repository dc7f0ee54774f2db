// Text values written as the CSV export writes them must read back as the import reads them:
// the same values, line breaks inside a value coming back as CR LF.
#include "FuzzInput.h"

#include "CsvFormat.h"
#include "CsvLineReader.h"
#include "CsvSplitter.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString sameBreaks(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char16_t Delimiters[] = {u';', u',', u'\t', u'|'};
    static const char16_t Qualifiers[] = {u'"', u'\''};
    const QChar delimiter(Delimiters[data[0] % 4]);
    const QChar qualifier(Qualifiers[data[1] % 2]);
    // Name, nose, comment, url, distillery, colour: text fields, each enclosed in the qualifier.
    const QList<int> fields{0, 10, 13, 14, 16, 21};
    const QStringList values = FuzzValues(data, size, 2, int(fields.size()));
    QList<int> used = fields.mid(0, values.size());
    if (used.isEmpty())
        return 0;
    // Two records, so that a value that swallows the end of its line shows.
    QByteArray file = exchange::CsvByteOrderMark() + exchange::CsvHeaderLine(used, delimiter);
    file += exchange::CsvRecordLine(used, values, delimiter, qualifier);
    file += exchange::CsvRecordLine(used, values, delimiter, qualifier);

    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    exchange::CsvLineReader reader(buffer);
    const exchange::CsvNextLine nextLine = [&reader](QString &line) {
        return reader.readLine(line);
    };
    QString line;
    reader.readLine(line); // the header
    int records = 0;
    while (reader.readLine(line)) {
        if (line.isEmpty())
            continue;
        const QStringList back = exchange::SplitCsvLine(line, delimiter, qualifier, nextLine);
        ++records;
        bool same = back.size() >= values.size();
        for (qsizetype i = 0; same && i < values.size(); ++i)
            same = sameBreaks(back[i]) == sameBreaks(values[i]);
        if (!same) {
            std::fprintf(stderr, "record %d read back as %s\n", records,
                         qPrintable(back.join(QStringLiteral("\u241e"))));
            std::abort();
        }
    }
    if (records != 2)
        std::abort();
    return 0;
}
