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
                 ProgressReporter *progress, qint64 &records)
{
    CsvLineReader reader(in);
    CsvRecordWriter writer(s);
    const CsvNextLine nextLine = [&reader](QString &line) { return reader.readLine(line); };
    QString line;
    if (settings.csvIgnoreHead)
        reader.readLine(line);
    while (reader.readLine(line)) {
        if (line.isEmpty())
            continue;
        const QStringList values =
            SplitCsvLine(line, settings.csvDelimiter, settings.csvQualifier, nextLine);
        const qsizetype known = std::min(values.size(), settings.csvFields.size());
        for (qsizetype k = 0; k < known; ++k)
            writer.addValue(settings.csvFields[k], values[k]);
        if (writer.insert())
            ++records;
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
    try {
        if (progress)
            progress->begin(QStringLiteral("Imported records:"), 0, true);
        result.cancelled = !importLines(s, settings, in, progress, result.records);
        if (progress)
            progress->end();
        if (result.cancelled) {
            s.MainTransaction.rollback();
            result.records = 0;
        } else {
            s.MainTransaction.commit();
        }
    } catch (...) {
        if (progress)
            progress->end();
        s.MainTransaction.rollbackQuietly();
        throw;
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
