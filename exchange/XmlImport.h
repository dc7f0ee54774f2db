#pragma once

#include "XmlImportMode.h"

#include <QString>

namespace db {
struct CatalogueSession;
}

namespace exchange {

class ProgressReporter;
struct XmlWhisky;

struct XmlImportResult {
    int records = 0;   // record elements merged
    int created = 0;   // of them, new records
    bool cancelled = false;
};

// Merges an exchange file into the catalogue, field by field as `modes` says. All or nothing:
// pending work in MainTransaction is committed first; the import commits once at its end, and any
// failure (unreadable or malformed file, a value that is no number, a date that names no day, a
// statement the engine rejects) or Cancel rolls back everything it wrote. Throws XmlError or
// DbError with the cause.
XmlImportResult ImportXmlFile(db::CatalogueSession &s, const XmlImportModes &modes,
                              const QString &path, ProgressReporter *progress = nullptr);

// Merges one record element in the open MainTransaction; false when it is skipped (no name).
// Throws XmlError naming the element and the record for a value that cannot be stored.
bool MergeXmlWhisky(db::CatalogueSession &s, const XmlImportModes &modes, const XmlWhisky &whisky,
                    bool *created = nullptr);

} // namespace exchange
