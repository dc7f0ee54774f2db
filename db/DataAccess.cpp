/*
 * Reads and writes catalogue rows through the session's queries. NextId draws keys from a
 * generator named after the key column. The lookup helpers find, add, list, delete and rename
 * values in the tables lookupInfo names, and the picture helpers store, read and delete image
 * data. FindOrCreateRecord matches a whisky by name with optional age and strength, or inserts a
 * new one. Bound statements come from s.Statements; the rest set new SQL on MainQuery or ReadQuery
 * on each call.
 */
#include "DataAccess.h"

#include "CatalogueSession.h"
#include "DbError.h"
#include "SqlText.h"
#include "UserLocale.h"

namespace db {

// The generator is gen_ followed by the key column, so "wid" reads gen_wid from the single row of
// rdb$database. Each call uses up a number whether or not it is stored.
qint32 NextId(CatalogueSession &s, const QString &keyColumn)
{
    Query &q =
        s.Statements(QStringLiteral("SELECT gen_id(gen_%1, 1) from rdb$database").arg(keyColumn));
    q.open();
    const qint32 id = qint32(q.asInteger(0));
    q.close();
    return id;
}

LookupResult GetLookupId(CatalogueSession &s, const QString &value, const QString &table,
                         const QString &keyColumn)
{
    // As the list stores it: cut to its column.
    const QString stored = value.left(LookupValueLength);
    Query &find = s.Statements(
        QStringLiteral(R"(SELECT "%1" FROM %2 WHERE "value" = ?)").arg(keyColumn, table));
    find.setParam(0, stored);
    find.open();
    // A match returns the stored id with the second member true. Otherwise a new id is drawn and
    // the cut value inserted under it, with the second member false.
    if (!find.eof()) {
        const qint32 id = qint32(find.asInteger(0));
        find.close();
        return {id, true};
    }
    find.close();
    const qint32 id = NextId(s, keyColumn);
    Query &insert = s.Statements(
        QStringLiteral(R"(INSERT INTO %1 ("%2", "value") VALUES(?, ?))").arg(table, keyColumn));
    insert.setParam(0, id);
    insert.setParam(1, stored);
    insert.execute();
    return {id, false};
}

LookupResult GetLookupId(CatalogueSession &s, const QString &value, LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    return GetLookupId(s, value, QLatin1String(k.table), QLatin1String(k.keyColumn));
}

namespace {

// The list is cleared first, so a closed connection leaves it empty. Columns are found by name
// because the select takes every column, and entries arrive in value order.
void loadList(Query &q, LookupList &list, const QString &table, const QString &keyColumn)
{
    list.clear();
    if (!q.transaction().connection().isConnected())
        return;
    q.setSql(QStringLiteral(R"(SELECT * FROM %1 ORDER BY "value")").arg(table));
    q.open();
    const int valueColumn = q.columnIndex(QStringLiteral("value"));
    const int keyIndex = q.columnIndex(keyColumn);
    for (; !q.eof(); q.next())
        list.push_back({q.asString(valueColumn), qint32(q.asInteger(keyIndex))});
    q.close();
}

} // namespace

void LoadLookupList(CatalogueSession &s, LookupList &list, const QString &table,
                    const QString &keyColumn)
{
    // Uses MainQuery, replacing whatever SQL it held.
    loadList(s.MainQuery, list, table, keyColumn);
}

void LoadLookupList(Query &query, LookupList &list, LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    loadList(query, list, QLatin1String(k.table), QLatin1String(k.keyColumn));
}

void LoadLookupList(CatalogueSession &s, LookupList &list, LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    LoadLookupList(s, list, QLatin1String(k.table), QLatin1String(k.keyColumn));
}

void DeleteLookupValue(CatalogueSession &s, qint32 id, const QString &table,
                       const QString &keyColumn)
{
    if (!s.CatalogueDb.isConnected())
        return;
    // The id is written into the SQL text rather than bound as a parameter.
    s.MainQuery.setSql(QStringLiteral(R"(DELETE FROM %1 WHERE "%2" = %3)")
                           .arg(table, keyColumn, QString::number(id)));
    s.MainQuery.execute();
}

void RenameLookupValue(CatalogueSession &s, LookupKind kind, qint32 id, const QString &newValue)
{
    if (!s.CatalogueDb.isConnected())
        return;
    // Renames through the stored procedure that lookupInfo gives for the kind, with the new value
    // passed through QuoteValue inside single quotes.
    s.MainQuery.setSql(QStringLiteral("EXECUTE PROCEDURE %1(%2, '%3');")
                           .arg(QLatin1String(lookupInfo(kind).renameProcedure),
                                QString::number(id), QuoteValue(newValue)));
    s.MainQuery.execute();
}

qint32 StorePicture(CatalogueSession &s, const QByteArray &data, bool transparent, qint32 imageId)
{
    // An imageId above 0 updates that row. An imageId of 0 or less inserts a row under a new id
    // from gen_imgid, and that id is returned.
    const bool update = imageId > 0;
    const qint32 result = update ? imageId : NextId(s, QStringLiteral("imgid"));
    Query &q = s.Statements(
        update
            ? QStringLiteral(
                  R"(UPDATE images SET "transparent" = :TRANSPARENT, "imgdata" = :IMGDATA WHERE "imgid" = :IMGID)")
            : QStringLiteral(
                  R"(INSERT INTO images ("imgid", "transparent", "imgdata") VALUES(:IMGID, :TRANSPARENT, :IMGDATA))"));
    q.setParam(QStringLiteral("IMGID"), result);
    q.setParam(QStringLiteral("TRANSPARENT"), BoolToSql(transparent));
    q.setParam(QStringLiteral("IMGDATA"), data);
    q.execute();
    return result;
}

void DeletePicture(CatalogueSession &s, qint32 imageId)
{
    s.MainQuery.setSql(QStringLiteral(R"(DELETE FROM images WHERE "imgid" = %1)").arg(imageId));
    s.MainQuery.execute();
}

QByteArray LoadPicture(CatalogueSession &s, qint32 imageId)
{
    // Reads through ReadQuery, leaving MainQuery's SQL as it was.
    return LoadPicture(s.ReadQuery, imageId);
}

QByteArray LoadPicture(Query &q, qint32 imageId)
{
    q.setSql(QStringLiteral(R"(SELECT "imgdata" FROM images WHERE "imgid" = %1)").arg(imageId));
    q.open();
    QByteArray data;
    // When no row has the id, an empty array is returned.
    if (!q.eof())
        data = q.asBytes(0);
    q.close();
    return data;
}

qint32 FindOrCreateRecord(CatalogueSession &s, const QString &name, const QString &age,
                          const QString &strength, RecordValues &values)
{
    // A given age or strength must parse, or DbError is thrown before any query runs. Each one
    // then matches records holding that value or 0: age 12 with strength 43 keeps a record of age
    // 0 and strength 43, but not one of age 10.
    const QString q = QuoteValue(name);
    QString condition = QStringLiteral(R"("name" = '%1')").arg(q);
    if (!age.isEmpty()) {
        qint32 a = 0;
        if (!ReadInt32(age.trimmed(), a))
            throw DbError(QStringLiteral("The age \"%1\" is not a whole number").arg(age));
        condition += QStringLiteral(R"(AND (("age" = %1) OR ("age" = 0)))").arg(a);
    }
    if (!strength.isEmpty()) {
        double v = 0;
        if (!ReadUserFloat(strength, v))
            throw DbError(QStringLiteral("The strength \"%1\" is not a number").arg(strength));
        condition +=
            QStringLiteral(R"(AND (("strength" = %1) OR ("strength" = 0)))").arg(formatShortest(v));
    }
    QString select = QStringLiteral(R"(SELECT "wid")");
    // The column at position i of recordValueInfo comes back as result column i + 1, after wid,
    // and fills values[i].
    for (int i = 0; i < RecordValueCount; ++i)
        select += QStringLiteral(R"(, "%1")").arg(QLatin1String(recordValueInfo(i).recordColumn));
    s.MainQuery.setSql(select + QStringLiteral(" FROM whisky WHERE %1").arg(condition));
    s.MainQuery.open();
    qint32 id = -1;
    // Only the first matching row is read.
    if (!s.MainQuery.eof()) {
        id = qint32(s.MainQuery.asInteger(0));
        for (int i = 0; i < RecordValueCount; ++i)
            values[size_t(i)] = s.MainQuery.asString(i + 1);
    }
    s.MainQuery.close();
    // With no match, a record holding only wid and name is inserted, and values are cleared to
    // empty strings.
    if (id <= 0) {
        id = NextId(s, QStringLiteral("wid"));
        s.MainQuery.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, '%2'))")
                               .arg(QString::number(id), q));
        s.MainQuery.execute();
        values.fill(QString());
    }
    return id;
}

} // namespace db
