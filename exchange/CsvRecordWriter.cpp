#include "CsvRecordWriter.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "FieldTable.h"
#include "SqlText.h"
#include "UserLocale.h"

namespace exchange {

namespace {
constexpr std::size_t MaxPreparedInserts = 64;
}

CsvRecordWriter::CsvRecordWriter(db::CatalogueSession &s)
    : m_session(s), m_nextId(std::make_unique<db::Query>(s.MainTransaction))
{
    m_nextId->setSql(QStringLiteral("SELECT gen_id(gen_wid, 1) from rdb$database"));
}

CsvRecordWriter::~CsvRecordWriter() = default;

qint32 CsvRecordWriter::lookupId(int field, const QString &value)
{
    const auto kind = *db::fieldInfo(db::Field(field)).lookup;
    auto &known = m_lookups[std::size_t(kind)];
    const QString text = value.left(db::LookupValueLength);
    const auto it = known.constFind(text);
    if (it != known.constEnd())
        return *it;
    const qint32 id = db::GetLookupId(m_session, text, kind).id;
    known.insert(text, id);
    return id;
}

QVariant CsvRecordWriter::convert(int field, const QString &value)
{
    using db::Field;
    const db::FieldInfo &info = db::fieldInfo(Field(field));
    switch (info.kind) {
    case db::FieldKind::Text: return value.left(db::LookupValueLength);
    case db::FieldKind::Number:
        // The rating is read as a decimal, as every version of the import has read it.
        if (Field(field) == Field::Rating)
            return db::FloatToSql(value, QStringLiteral("0"));
        return db::IntToSql(value);
    case db::FieldKind::Decimal:
        // A volume of 0 would break every read of the computed price per litre.
        if (Field(field) == Field::Volume)
            return db::VolumeToSql(value);
        return db::FloatToSql(value, QStringLiteral("0"));
    case db::FieldKind::Date: {
        // The user's notation; any other text goes to the engine as a date literal.
        const QDate date = db::parseUserDate(value);
        return date.isValid() ? QVariant(date) : QVariant(value);
    }
    case db::FieldKind::Lookup: return lookupId(field, value);
    default: return value; // the notes and the links, whole
    }
}

void CsvRecordWriter::addValue(int field, const QString &text)
{
    QString value = text;
    m_droppedControls += db::DropControlCharacters(value);
    const auto known = db::fieldOf(field);
    if (!known || !db::fieldInfo(*known).csvImport || value.isEmpty())
        return;
    const QString column =
        QStringLiteral("\"%1\"").arg(QLatin1String(db::fieldInfo(*known).recordColumn));
    const QVariant converted = convert(field, value);
    // A field chosen twice (only an edited settings file can do that) keeps its last value.
    const qsizetype at = m_columns.indexOf(column);
    if (at >= 0) {
        m_values[at] = converted;
        return;
    }
    m_columns << column;
    m_values << converted;
}

db::Query &CsvRecordWriter::insertStatement(const QString &columns, qsizetype count)
{
    const auto it = m_inserts.find(columns);
    if (it != m_inserts.end())
        return *it->second;
    if (m_inserts.size() >= MaxPreparedInserts)
        m_inserts.clear(); // a file of very mixed lines: start over rather than grow
    auto insert = std::make_unique<db::Query>(m_session.MainTransaction);
    insert->setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", %1) VALUES(?%2))")
                       .arg(columns, QStringLiteral(", ?").repeated(count)));
    return *m_inserts.emplace(columns, std::move(insert)).first->second;
}

bool CsvRecordWriter::insert()
{
    if (m_columns.isEmpty())
        return false;
    m_nextId->open();
    const qint32 id = qint32(m_nextId->asInteger(0));
    m_nextId->close();
    db::Query &insert = insertStatement(m_columns.join(QLatin1String(", ")), m_columns.size());
    insert.setParam(0, id);
    for (qsizetype i = 0; i < m_values.size(); ++i)
        insert.setParam(int(i + 1), m_values[i]);
    m_columns.clear();
    m_values.clear();
    insert.execute();
    return true;
}

} // namespace exchange
