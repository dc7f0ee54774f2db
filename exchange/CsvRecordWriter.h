#pragma once

#include "LookupKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <unordered_map>

namespace db {
struct CatalogueSession;
class Query;
} // namespace db

namespace exchange {

// Number of catalogue fields a CSV import can fill: 0 "Name" to 21 "Color". The computed fields
// after them are written by the export only.
constexpr int CsvImportFieldCount = 22;

// Turns the values of one imported line into a new record. Each value is converted by its field
// (texts cut or kept, whole numbers and decimals by their reading rules, dates read in the user's
// notation, lookup values found or added to their lists) and bound as a parameter, so nothing of
// the file becomes SQL text. Works in MainTransaction and neither commits nor rolls back.
class CsvRecordWriter {
public:
    explicit CsvRecordWriter(db::CatalogueSession &s);
    ~CsvRecordWriter();
    CsvRecordWriter(const CsvRecordWriter &) = delete;
    CsvRecordWriter &operator=(const CsvRecordWriter &) = delete;

    // Adds the value of catalogue field `field` to the pending record; an empty value, or a field
    // the import does not fill, adds nothing.
    void addValue(int field, const QString &value);
    // Inserts the pending record under a new id when it holds a value; true when it did.
    bool insert();
    // Control characters left out of the values so far (see db::DropControlCharacters).
    qint64 droppedControls() const { return m_droppedControls; }

private:
    QVariant convert(int field, const QString &value);
    qint32 lookupId(int field, const QString &value);
    db::Query &insertStatement(const QString &columns, qsizetype count);

    db::CatalogueSession &m_session;
    std::unique_ptr<db::Query> m_nextId;
    // Prepared inserts by column list: lines leave different fields empty, and preparing a
    // statement costs more than running it.
    std::unordered_map<QString, std::unique_ptr<db::Query>> m_inserts;
    QStringList m_columns;
    QVariantList m_values;
    // Lookup values met during this import, so each is searched (and added) once.
    std::array<QHash<QString, qint32>, db::LookupKindCount> m_lookups;
    qint64 m_droppedControls = 0;
};

} // namespace exchange
