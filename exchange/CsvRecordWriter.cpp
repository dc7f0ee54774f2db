/*
 * Turns split CSV rows into records and writes them. ConvertCsvRow maps each value to its field,
 * converts it by field kind, notes numbers stored as their fallback, and reads bottle values
 * apart, keeping the first refusal. CsvRecordWriter::insert then resolves lookup texts to ids,
 * takes a new id from the generator, and binds everything to a cached INSERT keyed by its column
 * list, followed by the bottle state.
 */
#include "CsvRecordWriter.h"

#include "CatalogueSession.h"
#include "CsvError.h"
#include "CsvRowReader.h"
#include "DataAccess.h"
#include "FieldTable.h"
#include "ImportTally.h"
#include "SqlText.h"
#include "UserLocale.h"

#include <algorithm>

namespace exchange {

namespace {

// The cap on cached prepared INSERT statements; reaching it empties the cache.
constexpr std::size_t MaxPreparedInserts = 64;

// A number as stored; `unread` when the text is none (or no volume above 0) and the fallback is
// stored in its place.
QString number(db::Field field, const QString &text, bool &unread)
{
    using db::Field;
    // The rating is read as a decimal, as every version of the import has read it.
    if (field == Field::Rating || db::fieldInfo(field).kind == db::FieldKind::Decimal) {
        // A volume of 0 would break every read of the computed price per litre.
        const bool volume = field == Field::Volume;
        // Volume has its own conversion; any other decimal falls back to "0".
        const QString stored =
            volume ? db::VolumeToSql(text) : db::FloatToSql(text, QStringLiteral("0"));
        unread = db::DecimalFallbackStored(text, stored, volume);
        return stored;
    }
    const QString stored = db::IntToSql(text);
    qint32 v = 0;
    // An integer is marked unread only when its stored text is "0" and the file's text does not
    // read as an int32, so a written "0" is not flagged.
    unread = stored == u"0" && !db::ReadInt32(text, v);
    return stored;
}

QVariant convert(db::Field field, const QString &value, bool &unread)
{
    const db::FieldInfo &info = db::fieldInfo(field);
    switch (info.kind) {
    case db::FieldKind::Text:
    // Texts and lookup values are cut to LookupValueLength characters.
    case db::FieldKind::Lookup: return value.left(db::LookupValueLength);
    case db::FieldKind::Number:
    case db::FieldKind::Decimal: return number(field, value, unread);
    case db::FieldKind::Date: {
        // The user's notation; any other text goes to the engine as a date literal.
        const QDate date = db::parseUserDate(value);
        return date.isValid() ? QVariant(date) : QVariant(value);
    }
    default: return value; // the notes and the links, whole
    }
}

std::optional<QDate> csvDate(const QString &text, bool &ok)
{
    // Tried in the user's notation first, then as yyyy-MM-dd; ok, not the returned optional, tells
    // whether either worked.
    QDate date = db::parseUserDate(text);
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    ok = date.isValid();
    return date;
}

QString column(int field)
{
    return QStringLiteral("\"%1\"").arg(
        QLatin1String(db::fieldInfo(db::Field(field)).recordColumn));
}

} // namespace

CsvRecord ConvertCsvRow(const CsvRow &row, const QList<int> &fields, QDate today)
{
    CsvRecord record;
    record.line = row.line;
    // Values beyond the field list, and fields beyond the line's values, are ignored.
    const qsizetype known = std::min(row.values.size(), fields.size());
    for (qsizetype k = 0; k < known; ++k) {
        QString value = row.values[k];
        record.droppedControls += db::DropControlCharacters(value);
        if (const auto bottle = db::bottleValueOfCsvField(fields[k])) {
            // An empty bottle value is skipped, and once one is refused the rest are not read, so
            // bottleProblem names the first refusal.
            if (!value.isEmpty() && record.bottleProblem.isEmpty())
                record.bottleProblem = ReadBottleValue(record.bottle, *bottle, value, csvDate);
            continue;
        }
        const auto field = db::fieldOf(fields[k]);
        if (!field || !db::fieldInfo(*field).csvImport || value.isEmpty())
            continue;
        bool unread = false;
        CsvValue converted{int(*field), convert(*field, value, unread)};
        const auto sameField = [&](const CsvValue &v) { return v.field == converted.field; };
        // Any earlier unread note for this field is removed, so only the last occurrence of a
        // field decides whether it is reported.
        std::erase_if(record.unread, sameField);
        if (unread)
            record.unread.push_back({converted.field, value});
        const auto same = std::find_if(record.values.begin(), record.values.end(), sameField);
        if (same != record.values.end())
            *same = std::move(converted);
        else
            record.values.push_back(std::move(converted));
    }
    // The CSV import cannot set the wish flag: a new record is one owned.
    if (record.bottleProblem.isEmpty() && record.bottle.any())
        record.bottleProblem =
            db::BottleStateProblem(record.bottle.over(db::DefaultBottleState(false)), today);
    return record;
}

QString CsvBottleRefusal(const CsvRecord &record)
{
    return QStringLiteral("Line %1: %2 Nothing was imported.")
        .arg(QString::number(record.line), record.bottleProblem);
}

CsvRecordWriter::CsvRecordWriter(db::CatalogueSession &s, ImportTally &tally)
    : m_session(s), m_tally(tally), m_nextId(std::make_unique<db::Query>(s.MainTransaction))
{
    // Prepared once; each insert opens it to take the next id.
    m_nextId->setSql(QStringLiteral("SELECT gen_id(gen_wid, 1) from rdb$database"));
}

CsvRecordWriter::~CsvRecordWriter() = default;

qint32 CsvRecordWriter::lookupId(int field, const QString &text)
{
    const auto kind = *db::fieldInfo(db::Field(field)).lookup;
    // One cache per lookup kind, keyed by the exact text, so each distinct text costs one
    // GetLookupId call per import.
    auto &known = m_lookups[std::size_t(kind)];
    const auto it = known.constFind(text);
    if (it != known.constEnd())
        return *it;
    const db::LookupResult found = db::GetLookupId(m_session, text, kind);
    // Counts only texts the search did not find, each once.
    m_tally.newLookups[std::size_t(kind)] += found.found ? 0 : 1;
    known.insert(text, found.id);
    return found.id;
}

db::Query &CsvRecordWriter::insertStatement(const QString &columns, qsizetype count)
{
    const auto it = m_inserts.find(columns);
    if (it != m_inserts.end())
        return *it->second;
    if (m_inserts.size() >= MaxPreparedInserts)
        m_inserts.clear(); // a file of very mixed lines: start over rather than grow
    auto insert = std::make_unique<db::Query>(m_session.MainTransaction);
    // For columns "name", "age" and count 2 this gives VALUES(?, ?, ?), the first placeholder
    // being wid.
    insert->setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", %1) VALUES(?%2))")
                       .arg(columns, QStringLiteral(", ?").repeated(count)));
    return *m_inserts.emplace(columns, std::move(insert)).first->second;
}

bool CsvRecordWriter::insert(const CsvRecord &record)
{
    // A refused bottle value throws before anything of this record is written.
    if (!record.bottleProblem.isEmpty())
        throw CsvError(CsvBottleRefusal(record));
    // A line holding only bottle values has no record to attach them to and adds nothing.
    if (record.values.empty())
        return false;
    if (record.bottle.any())
        RequireBottleTable(m_session);
    QStringList columns;
    QVariantList values;
    // A lookup met on a line is found (or added) before the record's own INSERT.
    for (const CsvValue &v : record.values) {
        columns << column(v.field);
        values << (db::fieldInfo(db::Field(v.field)).kind == db::FieldKind::Lookup
                       ? QVariant(lookupId(v.field, v.value.toString()))
                       : v.value);
    }
    m_nextId->open();
    const qint32 id = qint32(m_nextId->asInteger(0));
    m_nextId->close();
    db::Query &insert = insertStatement(columns.join(QLatin1String(", ")), columns.size());
    // Parameter 0 is the new id; the values follow in column order.
    insert.setParam(0, id);
    for (qsizetype i = 0; i < values.size(); ++i)
        insert.setParam(int(i + 1), values[i]);
    insert.execute();
    // The state is written under the id just inserted.
    if (record.bottle.any())
        db::WriteBottleState(m_session.MainQuery, id,
                             record.bottle.over(db::DefaultBottleState(false)));
    ++m_tally.created;
    m_tally.ids << id;
    return true;
}

} // namespace exchange
