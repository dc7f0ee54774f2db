#pragma once

#include "CsvFormat.h"
#include "ImportTally.h"

#include <QString>

class QIODevice;
namespace db {
struct CatalogueSession;
}

namespace exchange {

class ProgressReporter;

struct CsvImportResult {
    bool started = false;       // false: no such file, or neither delimiter nor qualifier set
    bool cancelled = false;     // the user stopped it; nothing of it remains
    qint64 records = 0;         // records added
    qint64 droppedControls = 0; // control characters left out of the values
    ImportTally tally;
};

// Adds one record for every line of `in` that yields a value (the first line is skipped when
// csvIgnoreHead is set). Value k of a line belongs to entry k of csvFields; values without an
// entry, and entries the import cannot fill, are ignored. A line matching a record the catalogue
// held before (same name, distillery and age) is added anyway or skipped as `duplicates` says.
// All or nothing: work pending in MainTransaction is committed first, the import commits when it
// is done, and any failure (a statement the engine rejects, a read error) or a cancel rolls back
// everything it wrote before the error propagates. Bottle values (fields 24 to 28) are stored
// with their record after the same checks as the record dialog's; a refused one names its line
// and field in a CsvError. The bottle table is made only for a file that stores a state.
CsvImportResult ReadCsv(db::CatalogueSession &s, const CsvSettings &settings, QIODevice &in,
                        ProgressReporter *progress = nullptr,
                        DuplicateChoice duplicates = DuplicateChoice::ImportAnyway);

// The same from the file at `path`. A missing file, or settings with neither delimiter nor
// qualifier, start nothing and change nothing.
CsvImportResult ImportCsv(db::CatalogueSession &s, const CsvSettings &settings, const QString &path,
                          ProgressReporter *progress = nullptr,
                          DuplicateChoice duplicates = DuplicateChoice::ImportAnyway);

} // namespace exchange
