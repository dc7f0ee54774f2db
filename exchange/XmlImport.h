#pragma once

#include "XmlImportMode.h"

#include <QHash>
#include <QString>

namespace db {
struct CatalogueSession;
}

namespace exchange {

class ProgressReporter;
struct XmlWhisky;

struct XmlImportResult {
    int records = 0; // record elements merged
    int created = 0; // of them, new records
    bool cancelled = false;
    qint64 droppedControls = 0; // control characters left out of the values
};

// Merges an exchange file into the catalogue, field by field as `modes` says. All or nothing:
// pending work in MainTransaction is committed first; the import commits once at its end, and any
// failure (unreadable or malformed file, a value that is no number, a date that names no day, a
// statement the engine rejects) or Cancel rolls back everything it wrote. Throws XmlError or
// DbError with the cause.
XmlImportResult ImportXmlFile(db::CatalogueSession &s, const XmlImportModes &modes,
                              const QString &path, ProgressReporter *progress = nullptr);

// Merges record elements one at a time in the open MainTransaction. Lookup ids found or added are
// remembered for the rest of the import, which is sound because nothing else writes meanwhile and
// a failure ends the import.
class XmlMerger final {
public:
    XmlMerger(db::CatalogueSession &s, const XmlImportModes &modes) : m_session(s), m_modes(modes)
    {
    }
    // A record without a name has nothing to be matched by and always becomes a new record.
    // Throws XmlError naming the element for a value that cannot be stored, DbError for a
    // statement the engine rejects. Returns true (the record was merged).
    bool merge(const XmlWhisky &whisky, bool *created = nullptr);
    qint64 droppedControls() const { return m_droppedControls; }

private:
    qint32 lookupId(int kind, const QString &text);

    db::CatalogueSession &m_session;
    const XmlImportModes &m_modes;
    QHash<QString, qint32> m_lookupIds[7];
    qint64 m_droppedControls = 0;
};

} // namespace exchange
