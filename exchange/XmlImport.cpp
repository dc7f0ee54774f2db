/*
 * Carries an exchange file into the catalogue inside one transaction. ImportXmlFile commits
 * pending work, then ImportOnce reads one whisky element at a time, has PlanXmlRecord choose its
 * target and values through an XmlRecordMatcher, and hands the plan to XmlMerger::write. The
 * merger writes a new record by one INSERT filled with the columns' defaults when these are plain
 * literals, else by an INSERT of id and name plus an UPDATE. It then tells the matcher what it
 * wrote, so later elements of the same file are matched against it. The import commits at the end
 * or rolls back on Cancel.
 */
#include "XmlImport.h"

#include "BottleExchange.h"
#include "CatalogueSession.h"
#include "DataAccess.h"
#include "DbError.h"
#include "FieldTable.h"
#include "ProgressReporter.h"
#include "SqlText.h"
#include "XmlError.h"
#include "XmlMatch.h"
#include "XmlPlan.h"
#include "XmlReader.h"

#include <QFile>
#include <QRegularExpression>

#include <array>
#include <utility>
#include <vector>

namespace exchange {

namespace {

// The record values an element can set: every one but the name.
bool Writable(int position)
{
    // Position 0 is the name, which the statements bind on their own.
    const db::FieldKind kind = db::recordValueInfo(position).kind;
    return position > 0 && kind != db::FieldKind::Text && kind != db::FieldKind::Computed;
}

// The two statements that write a record's values, each one text for every record whichever
// values it carries, so that both stay prepared for the whole import: the UPDATE leaves a value
// bound as NULL as the column holds it (the import never stores NULL); the INSERT of a new record
// is given the column's default for every value the file does not set.
struct RecordStatement {
    QString sql;
    std::array<int, db::RecordValueCount> param{}; // per record value position; -1 when not set
    int key = 0;                                   // the parameter of the record's id
};

QLatin1String ColumnOf(int position)
{
    return QLatin1String(db::recordValueInfo(position).recordColumn);
}

const RecordStatement &Update()
{
    // Built once: parameters are numbered in position order over the writable values, and the
    // record id comes last. With only positions 1 and 2 writable, param[1] is 0, param[2] is 1 and
    // key is 2.
    static const RecordStatement update = [] {
        RecordStatement u;
        QStringList parts;
        for (int p = 0; p < db::RecordValueCount; ++p) {
            u.param[size_t(p)] = Writable(p) ? u.key++ : -1;
            if (Writable(p))
                parts << QStringLiteral(R"("%1" = COALESCE(?, "%1"))").arg(ColumnOf(p));
        }
        u.sql = QStringLiteral(R"(UPDATE whisky SET %1 WHERE "wid" = ?)")
                    .arg(parts.join(QLatin1String(", ")));
        return u;
    }();
    return update;
}

const RecordStatement &Insert()
{
    static const RecordStatement insert = [] {
        RecordStatement i;
        QStringList columns{QStringLiteral(R"("wid")")};
        for (int p = 0; p < db::RecordValueCount; ++p) {
            // The id is parameter 0 (key keeps its default) and the name parameter 1; each
            // writable value follows in position order, as its column does.
            i.param[size_t(p)] = p == 0 || Writable(p) ? int(columns.size()) : -1;
            if (i.param[size_t(p)] >= 0)
                columns << QStringLiteral(R"("%1")").arg(ColumnOf(p));
        }
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns.size());
        i.sql = QStringLiteral("INSERT INTO whisky (%1) VALUES (%2)")
                    .arg(columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        return i;
    }();
    return insert;
}

// A column's default as its definition gives it ("DEFAULT 0.7"): the literal as a value to bind
// (the engine reads it as it reads the definition), NULL for none; nothing for any other default.
std::optional<QVariant> DefaultValue(QString source)
{
    // Example: "DEFAULT 0.7" gives the text "0.7", "DEFAULT NULL" or no source gives a null value,
    // and a quoted text or an expression gives nothing, which sends the caller to the INSERT and
    // UPDATE path.
    source = source.trimmed();
    if (source.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        source = source.mid(7).trimmed();
    if (source.isEmpty() || source.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d+(\.\d*)?$)"));
    if (number.match(source).hasMatch())
        return QVariant(source);
    return std::nullopt;
}

} // namespace

std::optional<XmlMerger::Defaults> XmlMerger::ReadDefaults(db::CatalogueSession &s)
{
    db::Query q(s.ReadTransaction);
    q.setSql(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = 'WHISKY'"));
    QHash<QString, QString> sources;
    for (q.open(); !q.eof(); q.next())
        sources.insert(q.asString(0), q.asString(1));
    q.close();
    Defaults defaults;
    for (int p = 0; p < db::RecordValueCount; ++p) {
        if (!Writable(p))
            continue;
        const auto it = sources.constFind(ColumnOf(p));
        // One writable column absent, or with a default that is no plain literal, gives up the
        // one-statement INSERT for the whole import.
        if (it == sources.constEnd())
            return std::nullopt;
        const std::optional<QVariant> value = DefaultValue(it.value());
        if (!value)
            return std::nullopt;
        defaults[size_t(p)] = *value;
    }
    return defaults;
}

namespace {

QString RecordLabel(const XmlWhisky &w)
{
    const QString name = w.first(QLatin1StringView("name"));
    return name.isEmpty()
               ? QStringLiteral("the record in line %1").arg(w.line)
               : QStringLiteral("the record \"%1\" (line %2)").arg(name, QString::number(w.line));
}

} // namespace

qint32 XmlMerger::lookupId(int kind, const QString &text)
{
    // The list compares the value as it stores it, cut to its column.
    const QString key = text.left(db::LookupValueLength);
    auto &ids = m_lookupIds[kind];
    const auto it = ids.constFind(key);
    if (it != ids.constEnd())
        return it.value();
    // Only a miss asks the catalogue; a value it did not hold counts as one new lookup, since its
    // id is cached afterwards.
    const db::LookupResult found = db::GetLookupId(m_session, text, db::LookupKind(kind));
    m_tally.newLookups[size_t(kind)] += found.found ? 0 : 1;
    ids.insert(key, found.id);
    return found.id;
}

void XmlMerger::write(const XmlRecordPlan &plan)
{
    // A plan with failures writes nothing; its first message ends the import.
    if (!plan.failures.empty())
        throw XmlError(plan.failures.front().message);
    db::CatalogueSession &s = m_session;
    // Counted before the skip, so a skipped duplicate still counts as matched.
    m_tally.matchedExisting += plan.matchedExisting ? 1 : 0;
    if (plan.action == XmlRecordPlan::Action::Skip) {
        ++m_tally.skipped;
        return;
    }
    const bool create = plan.action == XmlRecordPlan::Action::Create;
    ++(create ? m_tally.created : m_tally.merged);
    const qint32 id = create ? db::NextId(s, QStringLiteral("wid")) : plan.target;

    // Lookups and pictures first: they run statements of their own.
    std::vector<std::pair<int, QVariant>> values;
    for (const XmlValue &v : plan.values) {
        const db::FieldInfo &field = db::recordValueInfo(v.position);
        QVariant value = v.literal;
        switch (field.kind) {
        case db::FieldKind::Note: value = v.text; break;
        case db::FieldKind::Lookup: value = lookupId(int(*field.lookup), v.text); break;
        case db::FieldKind::Picture: value = db::StorePicture(s, v.picture, false, 0); break;
        default: break;
        }
        values.emplace_back(v.position, std::move(value));
    }
    // An empty name is stored as NULL; any other is cut as the catalogue stores it.
    const QVariant name = plan.name.isEmpty() ? QVariant() : QVariant(StoredName(plan.name));
    // Defaults are read at the first created record only; m_defaultsRead keeps a failed read
    // (nullopt) from being tried again.
    if (create && !m_defaultsRead) {
        m_defaults = ReadDefaults(s);
        m_defaultsRead = true;
    }
    if (create && m_defaults) {
        const RecordStatement &c = Insert();
        db::Query &insert = s.Statements(c.sql);
        // Every writable column is first given its default, then the values the file sets override
        // theirs, so the one INSERT yields the record an insert plus update would.
        for (int p = 1; p < db::RecordValueCount; ++p)
            if (c.param[size_t(p)] >= 0)
                insert.setParam(c.param[size_t(p)], (*m_defaults)[size_t(p)]);
        insert.setParam(c.key, id);
        insert.setParam(c.param[0], name);
        for (const auto &[position, value] : values)
            insert.setParam(c.param[size_t(position)], value);
        insert.execute();
    } else {
        if (create) {
            db::Query &insert =
                s.Statements(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(?, ?))"));
            insert.setParam(0, id);
            insert.setParam(1, name);
            insert.execute();
        }
        // With no values, a merged record is left untouched and a created one keeps only id and
        // name.
        if (!values.empty()) {
            const RecordStatement &u = Update();
            db::Query &update = s.Statements(u.sql);
            for (const auto &[position, value] : values)
                update.setParam(u.param[size_t(position)], value);
            update.setParam(u.key, id);
            update.execute();
        }
    }
    // A record without a name has nothing to be matched by.
    if (create && !plan.name.isEmpty())
        m_matcher.created(id, plan.name);
    // The matcher gets each value as text: strings as they are, anything else through toInt.
    for (const auto &[position, value] : values)
        m_matcher.written(id, position,
                          value.typeId() == QMetaType::QString ? value.toString()
                                                               : QString::number(value.toInt()));
    // A record merged by several elements is listed once in the tally.
    if (!m_written.contains(id)) {
        m_written.insert(id, true);
        m_tally.ids << id;
    }
    if (plan.bottle) {
        // The bottle table is required only once an element carries a state.
        RequireBottleTable(s);
        db::WriteBottleState(s.MainQuery, id, *plan.bottle);
        m_matcher.wroteBottle(id, *plan.bottle);
    }
}

namespace {

XmlImportResult ImportOnce(db::CatalogueSession &s, const XmlImportModes &modes,
                           const QString &path, ProgressReporter *progress,
                           DuplicateChoice duplicates)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw XmlError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    XmlImportResult result;
    // Everything below is written in MainTransaction, held by the ScopedTransaction until the
    // commit at the end or the rollback on Cancel.
    db::ScopedTransaction transaction(s.MainTransaction);
    const ProgressEnd progressEnd(progress);
    XmlWhiskyReader reader(file);
    XmlRecordMatcher matcher(s);
    XmlMerger merger(s, matcher, result.tally);
    if (progress)
        progress->begin(QStringLiteral("Importing records..."), file.size(), true);
    XmlWhisky w;
    while (reader.next(w)) {
        const XmlRecordPlan plan = PlanXmlRecord(w, modes, duplicates, matcher);
        result.droppedControls += plan.droppedControls;
        try {
            merger.write(plan);
        } catch (const db::DbError &e) {
            // Engine errors are reported with the element's name or line from RecordLabel.
            throw XmlError(QStringLiteral("In %1: %2").arg(RecordLabel(w), e.message()));
        }
        // Progress is measured in bytes of the file read, against the size passed to begin; a
        // false return means Cancel.
        if (progress && !progress->advance(reader.bytesRead())) {
            transaction.rollback();
            result.cancelled = true;
            return result;
        }
    }
    transaction.commit();
    result.records = int(result.tally.records());
    result.created = int(result.tally.created);
    return result;
}

} // namespace

XmlImportResult ImportXmlFile(db::CatalogueSession &s, const XmlImportModes &modes,
                              const QString &path, ProgressReporter *progress,
                              DuplicateChoice duplicates)
{
    // Committed first so the import's rollback cannot take earlier pending work with it.
    s.MainTransaction.commit();
    return WithBottleTable(s, [&] { return ImportOnce(s, modes, path, progress, duplicates); });
}

} // namespace exchange
