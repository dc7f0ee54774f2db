#pragma once

#include "ImportTally.h"
#include "XmlImportMode.h"

#include "FieldTable.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace db {
struct CatalogueSession;
}

namespace exchange {

class ProgressReporter;
class XmlRecordMatcher;
struct XmlRecordPlan;

struct XmlImportResult {
    int records = 0; // record elements merged
    int created = 0; // of them, new records
    bool cancelled = false;
    qint64 droppedControls = 0; // control characters left out of the values
    ImportTally tally;
};

// Merges an exchange file into the catalogue, field by field as `modes` says; records matching
// one the catalogue held before are handled as `duplicates` says. All or nothing: pending work in
// MainTransaction is committed first; the import commits once at its end, and any failure
// (unreadable or malformed file, a value that is no number, a date that names no day, a
// statement the engine rejects, a bottle state the record dialog would refuse) or Cancel rolls
// back everything it wrote. Throws XmlError or DbError with the cause. The bottle table is made
// only for a file that stores a bottle state.
XmlImportResult ImportXmlFile(db::CatalogueSession &s, const XmlImportModes &modes,
                              const QString &path, ProgressReporter *progress = nullptr,
                              DuplicateChoice duplicates = DuplicateChoice::Merge);

// Carries out the plans of record elements one at a time in the open MainTransaction. Lookup ids
// found or added are remembered for the rest of the import, which is sound because nothing else
// writes meanwhile and a failure ends the import.
class XmlMerger final {
public:
    XmlMerger(db::CatalogueSession &s, XmlRecordMatcher &matcher, ImportTally &tally)
        : m_session(s), m_matcher(matcher), m_tally(tally)
    {
    }
    // Throws XmlError for the plan's first failure, DbError for a statement the engine rejects.
    void write(const XmlRecordPlan &plan);

private:
    // The catalogue's default of every value a record can be given, to write a new record with one
    // INSERT; nothing when a default is no plain literal (the record is then inserted and updated).
    using Defaults = std::array<QVariant, db::RecordValueCount>;
    static std::optional<Defaults> ReadDefaults(db::CatalogueSession &s);
    qint32 lookupId(int kind, const QString &text);

    db::CatalogueSession &m_session;
    XmlRecordMatcher &m_matcher;
    ImportTally &m_tally;
    QHash<QString, qint32> m_lookupIds[7];
    QHash<qint32, bool> m_written; // records written so far, so each is listed once
    bool m_defaultsRead = false;
    std::optional<Defaults> m_defaults;
};

} // namespace exchange
