/*
 * Imports the lines of a CSV file as new catalogue records in one pass. ImportCsv checks the path
 * and settings and opens the file. ReadCsv commits earlier pending work and settles the bottle
 * table, then ReadOnce opens a transaction and progress and runs importLines. importLines pulls
 * rows from CsvRowReader, converts each with ConvertCsvRow, and either skips it as a known
 * duplicate through CsvDuplicates or hands it to CsvRecordWriter. A cancel rolls everything back
 * and clears the counts.
 */
#include "CsvImport.h"

#include "BottleExchange.h"
#include "CatalogueSession.h"
#include "CsvError.h"
#include "CsvMatch.h"
#include "CsvRecordWriter.h"
#include "CsvRowReader.h"
#include "ProgressReporter.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace exchange {

namespace {

// Returns false when the user cancelled.
bool importLines(db::CatalogueSession &s, const CsvSettings &settings, QIODevice &in,
                 ProgressReporter *progress, DuplicateChoice duplicates, CsvImportResult &result)
{
    // These three live for the whole pass, so the writer's prepared statements and lookup cache
    // and the set of known records are each built once per import.
    CsvRowReader reader(in, settings);
    CsvRecordWriter writer(s, result.tally);
    CsvDuplicates known(s);
    CsvRow row;
    while (reader.next(row)) {
        const CsvRecord record = ConvertCsvRow(row, settings.csvFields);
        result.droppedControls += record.droppedControls;
        // Added anyway, a duplicate costs no search (the import keeps its speed).
        if (duplicates == DuplicateChoice::Skip && !record.values.empty() &&
            known.contains(record)) {
            // A skipped duplicate counts as matched and skipped, never in result.records.
            ++result.tally.matchedExisting;
            ++result.tally.skipped;
        } else if (writer.insert(record)) {
            ++result.records;
        }
        // Progress is fed the number of records added, not lines read; a false from advance means
        // cancel and stops before the next line is read.
        if (progress && !progress->advance(result.records))
            return false;
    }
    return true;
}

} // namespace

namespace {

CsvImportResult ReadOnce(db::CatalogueSession &s, const CsvSettings &settings, QIODevice &in,
                         ProgressReporter *progress, DuplicateChoice duplicates)
{
    CsvImportResult result;
    result.started = true;
    db::ScopedTransaction transaction(s.MainTransaction);
    const ProgressEnd progressEnd(progress);
    if (progress)
        progress->begin(QStringLiteral("Imported records:"), 0, true);
    // On cancel the rollback removes every record written so far, so records and tally (its ids
    // included) are reset to match what remains: nothing.
    result.cancelled = !importLines(s, settings, in, progress, duplicates, result);
    if (result.cancelled) {
        transaction.rollback();
        result.records = 0;
        result.tally = {};
    } else {
        transaction.commit();
    }
    return result;
}

} // namespace

CsvImportResult ReadCsv(db::CatalogueSession &s, const CsvSettings &settings, QIODevice &in,
                        ProgressReporter *progress, DuplicateChoice duplicates)
{
    // Earlier edits are kept apart, so undoing the import undoes nothing else.
    s.MainTransaction.commit();
    // The position where reading begins, so a later run of the callback can rewind to it and read
    // the same lines again.
    const qint64 start = in.pos();
    // Only when the device cannot be rewound and a bottle value is mapped is the table made
    // beforehand.
    if (in.isSequential() && std::any_of(settings.csvFields.begin(), settings.csvFields.end(),
                                         [](int f) { return db::bottleValueOfCsvField(f); }))
        EnsureBottleTable(s); // a stream cannot be read twice
    return WithBottleTable(s, [&] {
        // A device moved past `start` by an earlier run is rewound; a failed seek stops the import
        // before anything is read.
        if (!in.isSequential() && in.pos() != start && !in.seek(start))
            throw CsvError(in.errorString());
        return ReadOnce(s, settings, in, progress, duplicates);
    });
}

CsvImportResult ImportCsv(db::CatalogueSession &s, const CsvSettings &settings, const QString &path,
                          ProgressReporter *progress, DuplicateChoice duplicates)
{
    // A default result has started false and touches neither the session nor the transaction.
    if (!QFileInfo(path).isFile() ||
        (settings.csvDelimiter.isNull() && settings.csvQualifier.isNull()))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(QStringLiteral("Cannot open file %1. %2").arg(path, file.errorString()));
    return ReadCsv(s, settings, file, progress, duplicates);
}

} // namespace exchange
