#pragma once

#include "BottleExchange.h"
#include "LookupKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {
struct CatalogueSession;
class Query;
} // namespace db

namespace exchange {

struct CsvRow;
struct ImportTally;

// Number of catalogue fields a CSV import can fill: 0 "Name" to 21 "Color". The computed fields
// after them are written by the export only.
constexpr int CsvImportFieldCount = 22;

// One value of a CSV record as the import stores it: texts cut or kept, whole numbers and
// decimals by their reading rules, dates in the user's notation as dates (any other date text is
// left for the engine to read), a lookup value as its text (its id is found or added when the
// record is written).
struct CsvValue {
    int field = 0;
    QVariant value;
};

// A line's values converted by the fields they belong to. Values without a field, empty values
// and fields the import does not fill are left out; a field chosen twice (only an edited
// settings file can do that) keeps its first place and its last value. The bottle values are
// read apart from them, dates in the user's notation or as yyyy-MM-dd.
struct CsvRecord {
    qint64 line = 0;
    std::vector<CsvValue> values;
    // The file's text of numbers that read as none (or as no volume above 0): their fallback, 0
    // (0.7 for a volume), is what the record stores.
    std::vector<CsvValue> unread;
    qint64 droppedControls = 0; // control characters left out (see db::DropControlCharacters)
    BottleInput bottle;
    QString bottleProblem; // "Field: reason" for the first bottle value that is refused
};
CsvRecord ConvertCsvRow(const CsvRow &row, const QList<int> &fields,
                        QDate today = QDate::currentDate());
// The refusal of a record's bottle values as the import reports it, naming the line and field.
QString CsvBottleRefusal(const CsvRecord &record);

// Turns converted records into new records, each value bound as a parameter, so nothing of the
// file becomes SQL text. Works in MainTransaction and neither commits nor rolls back.
class CsvRecordWriter {
public:
    CsvRecordWriter(db::CatalogueSession &s, ImportTally &tally);
    ~CsvRecordWriter();
    CsvRecordWriter(const CsvRecordWriter &) = delete;
    CsvRecordWriter &operator=(const CsvRecordWriter &) = delete;

    // Inserts the record under a new id when it holds a value; true when it did. Its bottle
    // values are stored with it. Throws CsvError for refused bottle values and
    // BottleTableMissing for the first state of a catalogue without the table.
    bool insert(const CsvRecord &record);

private:
    qint32 lookupId(int field, const QString &value);
    db::Query &insertStatement(const QString &columns, qsizetype count);

    db::CatalogueSession &m_session;
    ImportTally &m_tally;
    std::unique_ptr<db::Query> m_nextId;
    // Prepared inserts by column list: lines leave different fields empty, and preparing a
    // statement costs more than running it.
    std::unordered_map<QString, std::unique_ptr<db::Query>> m_inserts;
    // Lookup values met during this import, so each is searched (and added) once.
    std::array<QHash<QString, qint32>, db::LookupKindCount> m_lookups;
};

} // namespace exchange
