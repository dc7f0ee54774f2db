#pragma once

#include "CsvFormat.h"

#include <QString>

class QIODevice;
struct ViewChoices;
namespace db {
struct CatalogueSession;
}

namespace exchange {

class ProgressReporter;

// Writes the record list of the current view choices (search, filters and sort; never grouped)
// as CSV: the byte-order mark, the header when csvIgnoreHead is set, one line per record. Commits
// MainTransaction first so the file shows every change made so far, and reads through
// ExportQuery in a fresh snapshot. Returns the number of records written. Engine failures raise
// db::DbError, write failures CsvError; lines written before a failure stay.
qint64 WriteCsv(db::CatalogueSession &s, const ViewChoices &choices, const CsvSettings &settings,
                QIODevice &out, ProgressReporter *progress = nullptr);

// The same into the file at `path`, created or truncated without asking.
qint64 ExportCsv(db::CatalogueSession &s, const ViewChoices &choices, const CsvSettings &settings,
                 const QString &path, ProgressReporter *progress = nullptr);

} // namespace exchange
