#pragma once

#include "FieldTable.h"
#include "LookupKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace db {

struct CatalogueSession;

// A lookup list in memory: values in order, each with the key of its row.
struct LookupEntry {
    QString value;
    qint32 id = 0;
};
using LookupList = std::vector<LookupEntry>;

struct LookupResult {
    qint32 id = 0;
    bool found = false;
};

class Query;

// Every operation goes through MainTransaction (MainQuery, or the session's kept statements for the
// writes repeated per record) and leaves its statement closed; none of them starts, commits or
// rolls back on its own. The exceptions are the pure reads that take a
// query, and LoadPicture, which read through ReadQuery.
LookupResult GetLookupId(CatalogueSession &s, const QString &value, const QString &table,
                         const QString &keyColumn);
LookupResult GetLookupId(CatalogueSession &s, const QString &value, LookupKind kind);
void LoadLookupList(CatalogueSession &s, LookupList &list, const QString &table,
                    const QString &keyColumn);
void LoadLookupList(CatalogueSession &s, LookupList &list, LookupKind kind);
// The same through `query`, for readers that must not touch MainTransaction (ReadQuery).
void LoadLookupList(Query &query, LookupList &list, LookupKind kind);
void DeleteLookupValue(CatalogueSession &s, qint32 id, const QString &table,
                       const QString &keyColumn);
void RenameLookupValue(CatalogueSession &s, LookupKind kind, qint32 id, const QString &newValue);

qint32 StorePicture(CatalogueSession &s, const QByteArray &data, bool transparent, qint32 imageId);
void DeletePicture(CatalogueSession &s, qint32 imageId);
QByteArray LoadPicture(CatalogueSession &s, qint32 imageId);
// The same through `query`, for readers with a transaction of their own.
QByteArray LoadPicture(Query &query, qint32 imageId);

// A record's stored values in the order of recordValueInfo (FieldTable.h): fields 0 to 21, then
// bookmark, wish and img.
using RecordValues = std::array<QString, RecordValueCount>;

// Age and strength, when given, must be numbers (DbError otherwise): they are never put into SQL
// as they were typed.
qint32 FindOrCreateRecord(CatalogueSession &s, const QString &name, const QString &age,
                          const QString &strength, RecordValues &values);

qint32 NextId(CatalogueSession &s, const QString &keyColumn);

} // namespace db
