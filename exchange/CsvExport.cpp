/*
 * Writes the current record list as CSV. WriteCsv commits pending changes, writes the byte-order
 * mark and optional header, then runs the catalogue query through ExportQuery and writes one line
 * per row, filling bottle columns from states read in the same snapshot. ExportRead closes the
 * query and ends the export transaction on every way out, a throw included. ExportCsv adds
 * creating the file and a final flush around it.
 */
#include "CsvExport.h"

#include "BottleExchange.h"
#include "CatalogueField.h"
#include "CatalogueSession.h"
#include "CsvError.h"
#include "ProgressReporter.h"
#include "QueryBuilder.h"
#include "UserLocale.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>

namespace exchange {

namespace {

void write(QIODevice &out, const QByteArray &bytes)
{
    // A short write counts as a failure and carries the device's own message.
    if (out.write(bytes) != bytes.size())
        throw CsvError(out.errorString());
}

// Ends the export's read: the next export starts a new snapshot and sees later changes.
struct ExportRead {
    db::CatalogueSession &s;
    ~ExportRead()
    {
        // Turns blob fetching back on, which WriteCsv switched off, and ends the snapshot.
        s.ExportQuery.close();
        s.ExportQuery.setFetchBlobs(true);
        if (s.ExportTransaction.isActive())
            s.ExportTransaction.rollbackQuietly();
    }
};

} // namespace

qint64 WriteCsv(db::CatalogueSession &s, const ViewChoices &choices, const CsvSettings &settings,
                QIODevice &out, ProgressReporter *progress)
{
    const QList<int> fields = UsableCsvFields(settings.csvFields);
    s.MainTransaction.commit();
    write(out, CsvByteOrderMark());
    if (settings.csvIgnoreHead)
        write(out, CsvHeaderLine(fields, settings.csvDelimiter));

    ExportRead read{s};
    // An export transaction still running is ended, so the query opened below does not read an
    // older snapshot.
    if (s.ExportTransaction.isActive())
        s.ExportTransaction.commit();
    const bool bottles = std::any_of(fields.begin(), fields.end(), [](int f) {
        return db::bottleValueOfCsvField(f).has_value();
    });
    // Read in the export's snapshot, beside the records; a record without a state gets none.
    const db::BottleStates states = bottles ? ReadExportedBottleStates(s) : db::BottleStates();
    s.ExportQuery.setSql(BuildCatalogueQuery(choices, -1, false, -1));
    // Notes are read only for the fields chosen.
    s.ExportQuery.setFetchBlobs(false);
    s.ExportQuery.open();
    // -1 when no bottle column is chosen, so every row skips the state lookup.
    const int wid = bottles ? s.ExportQuery.columnIndex(QStringLiteral("wid")) : -1;
    std::vector<int> columns;
    // Per chosen field, its result column, or -1 for a bottle value, so rows need no lookup by
    // name.
    for (int f : fields)
        columns.push_back(db::bottleValueOfCsvField(f) ? -1
                                                       : s.ExportQuery.columnIndex(QLatin1String(
                                                             catalogueField(f).resultColumn)));

    if (progress)
        progress->begin(QStringLiteral("Exported records:"), 0, false);
    qint64 count = 0;
    QStringList values;
    for (; !s.ExportQuery.eof(); s.ExportQuery.next()) {
        values.clear();
        const auto state =
            wid < 0 ? states.constEnd() : states.constFind(qint32(s.ExportQuery.asInteger(wid)));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (columns[size_t(i)] >= 0)
                values << s.ExportQuery.asString(columns[size_t(i)]);
            else if (state != states.constEnd())
                values << BottleValueText(*state, *db::bottleValueOfCsvField(fields[i]),
                                          db::formatUserDate);
            else
                values << QString();
        }
        write(out, CsvRecordLine(fields, values, settings.csvDelimiter, settings.csvQualifier));
        ++count;
        if (progress)
            progress->advance(count);
    }
    if (progress)
        progress->end();
    return count;
}

qint64 ExportCsv(db::CatalogueSession &s, const ViewChoices &choices, const CsvSettings &settings,
                 const QString &path, ProgressReporter *progress)
{
    s.MainTransaction.commit();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw CsvError(QStringLiteral("Cannot create file %1. %2").arg(path, file.errorString()));
    const qint64 count = WriteCsv(s, choices, settings, file, progress);
    // Flushed and checked before closing, so a failing final write raises CsvError; the lines
    // already written stay in the file.
    if (!file.flush())
        throw CsvError(file.errorString());
    file.close();
    return count;
}

} // namespace exchange
