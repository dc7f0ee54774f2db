/*
 * Matches exchange-file elements to catalogue records by name, age and strength. find reads the
 * catalogue rows of the stored name through m_query, but a record this import already matched or
 * made is judged from m_known, which created, written and wroteBottle keep current as the merger
 * writes. Records the file created are searched only when no catalogue row fits.
 */
#include "XmlMatch.h"

#include "CatalogueSession.h"
#include "DbError.h"
#include "SqlText.h"
#include "UserLocale.h"

namespace exchange {

namespace {

bool sameNumber(const std::optional<double> &stored, double wanted)
{
    // An unset optional stands for a NULL column, which no wanted number equals.
    return stored && *stored == wanted;
}

// A value as the import writes it: decimal digits with "." whatever the user's notation.
std::optional<double> writtenNumber(const QString &literal)
{
    bool ok = false;
    const double v = literal.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

QString StoredName(const QString &name) { return name.left(db::LookupValueLength); }

QString EngineCompared(const QString &text)
{
    qsizetype end = text.size();
    // Only trailing spaces go: "Ardbeg  " compares as "Ardbeg", while leading ones stay.
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

XmlRecordMatcher::XmlRecordMatcher(db::CatalogueSession &s)
    : m_query(s.ReadTransaction), m_bottleQuery(s.ReadTransaction)
{
    QString select = QStringLiteral(R"(SELECT "wid")");
    for (int i = 0; i < db::RecordValueCount; ++i)
        select +=
            QStringLiteral(R"(, "%1")").arg(QLatin1String(db::recordValueInfo(i).recordColumn));
    m_query.setSql(select + QStringLiteral(R"( FROM whisky WHERE "name" = ?)"));
}

bool XmlRecordMatcher::fits(const Known &record, const QString &age, const QString &strength) const
{
    if (!age.isEmpty()) {
        qint32 a = 0;
        if (!db::ReadInt32(age.trimmed(), a))
            throw db::DbError(QStringLiteral("The age \"%1\" is not a whole number").arg(age));
        // A stored 0 matches any value: element age 12 fits a stored 12 or 0, but not 10 or NULL.
        if (!sameNumber(record.age, a) && !sameNumber(record.age, 0))
            return false;
    }
    if (!strength.isEmpty()) {
        double v = 0;
        if (!db::ReadUserFloat(strength, v))
            throw db::DbError(QStringLiteral("The strength \"%1\" is not a number").arg(strength));
        if (!sameNumber(record.strength, v) && !sameNumber(record.strength, 0))
            return false;
    }
    return true;
}

XmlRecordMatcher::Match XmlRecordMatcher::find(const QString &name, const QString &age,
                                               const QString &strength)
{
    const QString stored = StoredName(name);
    constexpr int Age = int(db::Field::Age) + 1, Strength = int(db::Field::Strength) + 1;
    m_query.setParam(0, stored);
    Match match;
    try {
        for (m_query.open(); !m_query.eof() && match.id == 0; m_query.next()) {
            const qint32 id = qint32(m_query.asInteger(0));
            Known record;
            // A record already known carries this import's writes, which the read transaction
            // cannot see.
            if (const auto it = m_known.find(id); it != m_known.end()) {
                record = it->second;
                record.existed = true;
            } else {
                // As numbers: the texts of decimals follow the user's notation.
                if (!m_query.isNull(Age))
                    record.age = m_query.asDouble(Age);
                if (!m_query.isNull(Strength))
                    record.strength = m_query.asDouble(Strength);
                record.existed = true;
                for (int i = 0; i < db::RecordValueCount; ++i)
                    record.filled[size_t(i)] = !db::IsEmptyValue(m_query.asString(i + 1));
            }
            if (fits(record, age, strength)) {
                match = {id, true, record.filled, record.bottle};
                m_known.try_emplace(id, record); // its later writes are remembered from here
            }
        }
    } catch (...) {
        // Closed before rethrowing so the next find can open the query again.
        m_query.close();
        throw;
    }
    m_query.close();
    if (match.id != 0) {
        Known &record = m_known.at(match.id);
        // Read once, when a record is first matched; later states come from wroteBottle.
        if (!record.bottleRead) {
            record.bottleRead = true;
            record.bottle = db::ReadBottleState(m_bottleQuery, m_bottleTable, match.id);
        }
        match.bottle = record.bottle;
        return match;
    }
    // Later in creation order than any record of the catalogue, as the engine would list them.
    QList<qint32> made = m_created.values(EngineCompared(stored));
    // Reached only when no catalogue row fits; these records report existed as false.
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        const Known &record = m_known.at(*it);
        if (fits(record, age, strength))
            return {*it, false, record.filled, record.bottle};
    }
    return {};
}

void XmlRecordMatcher::created(qint32 id, const QString &name)
{
    // As the catalogue's defaults fill a record made with its name only.
    Known record;
    // Set so find never reads a bottle state for a record the read transaction cannot see.
    record.bottleRead = true;
    // Age and strength 0 fit any element's values, as a stored 0 does.
    record.age = record.strength = 0.0;
    record.filled[0] = !StoredName(name).isEmpty();
    record.filled[int(db::Field::Volume)] = true;
    m_known[id] = record;
    // Keyed as find looks it up, so names differing only in trailing blanks or beyond the stored
    // length meet.
    m_created.insert(EngineCompared(StoredName(name)), id);
}

void XmlRecordMatcher::written(qint32 id, int position, const QString &value)
{
    // operator[] makes an entry for an id not seen yet; find has already added one for a matched
    // record.
    Known &record = m_known[id];
    if (position == int(db::Field::Age))
        record.age = writtenNumber(value);
    else if (position == int(db::Field::Strength))
        record.strength = writtenNumber(value);
    // A value IsEmptyValue judges empty clears the bit again.
    record.filled[size_t(position)] = !db::IsEmptyValue(value);
}

void XmlRecordMatcher::wroteBottle(qint32 id, const db::BottleState &state)
{
    Known &record = m_known[id];
    record.bottleRead = true;
    record.bottle = state;
}

} // namespace exchange
