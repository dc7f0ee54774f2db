/*
 * Tells a CSV record from those already in the catalogue by a key of name, distillery and age.
 * contains pulls these three from the record and, on the first call with a name, loads the keys of
 * all named records once. Fields are joined with the unit separator 0x1F so that "ab" + "c" and
 * "a" + "bc" give different keys.
 */
#include "CsvMatch.h"

#include "CatalogueSession.h"
#include "CsvRecordWriter.h"
#include "FieldTable.h"
#include "XmlMatch.h"

namespace exchange {

namespace {

QString key(const QString &name, const QString &distillery, qint64 age)
{
    return EngineCompared(name) + u'\x1f' + EngineCompared(distillery) + u'\x1f' +
           QString::number(age);
}

} // namespace

bool CsvDuplicates::contains(const CsvRecord &record)
{
    QString name, distillery;
    // COALESCE in the query reads a null age as 0 as well, so a record without an age matches a
    // line without one.
    qint64 age = 0; // the column's default
    for (const CsvValue &v : record.values) {
        if (v.field == int(db::Field::Name))
            name = v.value.toString();
        else if (v.field == int(db::Field::Distillery))
            distillery = v.value.toString();
        else if (v.field == int(db::Field::Age))
            age = v.value.toLongLong();
    }
    // An unnamed line returns before the load, matching the query's exclusion of unnamed records.
    if (name.isEmpty())
        return false;
    if (!m_loaded) {
        db::Query q(m_session.ReadTransaction);
        q.setFetchBlobs(false);
        q.setSql(QStringLiteral(
            R"(SELECT w."name", d."value", COALESCE(w."age", 0) FROM whisky w )"
            R"(LEFT JOIN DISTILLERIES d ON d."did" = w."distillery" WHERE w."name" <> '')"));
        for (q.open(); !q.eof(); q.next())
            m_keys.insert(key(q.asString(0), q.asString(1), q.asInteger(2)));
        q.close();
        m_loaded = true;
    }
    return m_keys.contains(key(name, distillery, age));
}

} // namespace exchange
