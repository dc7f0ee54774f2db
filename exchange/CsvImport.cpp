#include "CsvImport.h"

#include "CatalogueSession.h"
#include "CsvError.h"
#include "CsvLineReader.h"
#include "CsvRecordWriter.h"
#include "CsvSplitter.h"
#include "ProgressReporter.h"

#include <QFile>
#include <QFileInfo>

namespace exchange {

namespace {

// Returns false when the user cancelled.
bool importLines(db::CatalogueSession &s, const CsvSettings &settings, QIODevice &in,
                 ProgressReporter *progress, CsvImportResult &result)
{
    qint64 &records = result.records;
    CsvLineReader reader(in);
    CsvRecordWriter writer(s);
    qint64 lineNumber = 0;
    const CsvNextLine nextLine = [&](QString &line) {
        const bool read = reader.readLine(line);
        lineNumber += read ? 1 : 0;
        return read;
    };
    QString line;
    if (settings.csvIgnoreHead)
        nextLine(line);
    while (nextLine(line)) {
        if (line.isEmpty())
            continue;
        const qint64 first = lineNumber;
        QStringList values;
        try {
            values = SplitCsvLine(line, settings.csvDelimiter, settings.csvQualifier, nextLine);
        } catch (const CsvUnclosedValue &e) {
            throw CsvError(QStringLiteral("Line %1 cannot be read: %2. Nothing was imported.")
                               .arg(QString::number(first), e.message()));
        }
        const qsizetype known = std::min(values.size(), settings.csvFields.size());
        for (qsizetype k = 0; k < known; ++k)
            writer.addValue(settings.csvFields[k], values[k]);
        if (writer.insert())
            ++records;
        result.droppedControls = writer.droppedControls();
        if (progress && !progress->advance(records))
            return false;
    }
    return true;
}

} // namespace

CsvImportResult ReadCsv(db::CatalogueSession &s, const CsvSettings &settings, QIODevice &in,
                        ProgressReporter *progress)
{
    CsvImportResult result;
    result.started = true;
    // Earlier edits are kept apart, so undoing the import undoes nothing else.
    s.MainTransaction.commit();
    db::ScopedTransaction transaction(s.MainTransaction);
    const ProgressEnd progressEnd(progress);
    if (progress)
        progress->begin(QStringLiteral("Imported records:"), 0, true);
    result.cancelled = !importLines(s, settings, in, progress, result);
    if (result.cancelled) {
        transaction.rollback();
        result.records = 0;
    } else {
        transaction.commit();
    }
    return result;
}

CsvImportResult ImportCsv(db::CatalogueSession &s, const CsvSettings &settings, const QString &path,
                          ProgressReporter *progress)
{
    if (!QFileInfo(path).isFile() ||
        (settings.csvDelimiter.isNull() && settings.csvQualifier.isNull()))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(QStringLiteral("Cannot open file %1. %2").arg(path, file.errorString()));
    return ReadCsv(s, settings, file, progress);
}

} // namespace exchange
