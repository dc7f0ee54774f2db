#pragma once

#include "LookupKind.h"

#include <QList>
#include <QString>
#include <array>

namespace exchange {

// What to do with a record of the file that matches one the catalogue held before the import.
enum class DuplicateChoice {
    ImportAnyway, // a new record beside it (the CSV import's way)
    Skip,         // leave it out
    Merge,        // write into the record it matches, field by field (the XML import's way)
};

// What an import did (or, in the preview, will do), told to the user when it ends.
struct ImportTally {
    qint64 created = 0;
    qint64 merged = 0;
    qint64 matchedExisting = 0; // records of the file matching one the catalogue held before
    qint64 skipped = 0;         // of them, left out by the user's choice
    std::array<qint64, db::LookupKindCount> newLookups{}; // values added to each list
    QList<qint32> ids; // the records written, in file order (a record merged twice counts once)

    qint64 records() const { return created + merged; }
};

// "Imported 1,204 records: 1,180 new, 24 merged; 3 new distilleries", numbers in the user's
// notation.
QString ImportedMessage(const ImportTally &tally);
// "3 new distilleries, 1 new color"; empty when no list grew.
QString NewLookupsText(const std::array<qint64, db::LookupKindCount> &added);

} // namespace exchange
