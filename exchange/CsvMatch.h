#pragma once

#include "Query.h"

#include <QSet>
#include <QString>

namespace db {
struct CatalogueSession;
}

namespace exchange {

struct CsvRecord;

// The records the catalogue held before a CSV import, as the import tells duplicates: the same
// name, distillery and age. Read once, at the first question, through the session's read
// transaction, which never sees the import's own pending records, so the preview and the import
// answer alike.
class CsvDuplicates final {
public:
    explicit CsvDuplicates(db::CatalogueSession &s) : m_session(s) {}
    // A record without a name has nothing to be matched by.
    bool contains(const CsvRecord &record);

private:
    db::CatalogueSession &m_session;
    bool m_loaded = false;
    QSet<QString> m_keys;
};

} // namespace exchange
