#pragma once

#include "BottleState.h"
#include "FieldTable.h"
#include "Query.h"

#include <QHash>
#include <QString>
#include <bitset>
#include <optional>
#include <unordered_map>

namespace db {
struct CatalogueSession;
}

namespace exchange {

// Which record values hold something (db::IsEmptyValue false), by record value position.
using FilledValues = std::bitset<db::RecordValueCount>;

// Finds the record an element of an exchange file goes into, as the import has always matched
// them: the same name (cut as stored), an age equal or 0 when the element has one, a strength
// equal or 0 when it has one; the first found wins. The catalogue is read through the session's
// read transaction, which never sees the import's pending writes, and what the file itself has
// created and written so far is remembered here, so the preview (which writes nothing) and the
// import decide every element alike.
class XmlRecordMatcher final {
public:
    explicit XmlRecordMatcher(db::CatalogueSession &s);

    struct Match {
        qint32 id = 0;        // 0: no record matches
        bool existed = false; // the catalogue held it before the import
        FilledValues filled;
        std::optional<db::BottleState> bottle; // its stored bottle state; none when not stored
    };
    // `age` and `strength` as the import writes them (empty when the element has none). Throws
    // db::DbError for either when it is not a number.
    Match find(const QString &name, const QString &age, const QString &strength);
    // The file made a new record under `id` (the preview counts its own ids).
    void created(qint32 id, const QString &name);
    // The record's value at `position` was written with `value` (its text as stored).
    void written(qint32 id, int position, const QString &value);
    // The record's bottle state was stored as `state`.
    void wroteBottle(qint32 id, const db::BottleState &state);

private:
    struct Known {
        std::optional<double> age, strength; // none: NULL, which no number matches
        FilledValues filled;
        bool existed = false;
        bool bottleRead = false;
        std::optional<db::BottleState> bottle;
    };
    bool fits(const Known &record, const QString &age, const QString &strength) const;

    db::Query m_query;
    db::Query m_bottleQuery;
    db::BottleTableCheck m_bottleTable;
    std::unordered_map<qint32, Known> m_known;
    QMultiHash<QString, qint32> m_created; // by name as stored, in the order of creation
};

// The name as the catalogue stores it.
QString StoredName(const QString &name);
// A text as the engine compares it: trailing blanks ignored.
QString EngineCompared(const QString &text);

} // namespace exchange
