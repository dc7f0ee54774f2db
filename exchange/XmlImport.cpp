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

#include <array>
#include <utility>
#include <vector>

namespace exchange {

namespace {

// The record values an element can set: every one but the name.
bool Writable(int position)
{
    const db::FieldKind kind = db::recordValueInfo(position).kind;
    return position > 0 && kind != db::FieldKind::Text && kind != db::FieldKind::Computed;
}

// One UPDATE for every record, whichever values it carries: a value left NULL keeps what the
// column holds (the import never stores NULL), so the statement stays prepared for the whole
// import instead of one text per combination of values.
struct UpdateStatement {
    QString sql;
    std::array<int, db::RecordValueCount> param{}; // per record value position; -1 when not set
    int key = 0;                                   // the parameter of the record's id
};

const UpdateStatement &Update()
{
    static const UpdateStatement update = [] {
        UpdateStatement u;
        QStringList parts;
        for (int p = 0; p < db::RecordValueCount; ++p) {
            u.param[size_t(p)] = Writable(p) ? u.key++ : -1;
            if (Writable(p))
                parts << QStringLiteral(R"("%1" = COALESCE(?, "%1"))")
                             .arg(QLatin1String(db::recordValueInfo(p).recordColumn));
        }
        u.sql = QStringLiteral(R"(UPDATE whisky SET %1 WHERE "wid" = ?)")
                    .arg(parts.join(QLatin1String(", ")));
        return u;
    }();
    return update;
}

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
    const db::LookupResult found = db::GetLookupId(m_session, text, db::LookupKind(kind));
    m_tally.newLookups[size_t(kind)] += found.found ? 0 : 1;
    ids.insert(key, found.id);
    return found.id;
}

void XmlMerger::write(const XmlRecordPlan &plan)
{
    if (!plan.failures.empty())
        throw XmlError(plan.failures.front().message);
    db::CatalogueSession &s = m_session;
    m_tally.matchedExisting += plan.matchedExisting ? 1 : 0;
    qint32 id = plan.target;
    switch (plan.action) {
    case XmlRecordPlan::Action::Skip: ++m_tally.skipped; return;
    case XmlRecordPlan::Action::Merge: ++m_tally.merged; break;
    case XmlRecordPlan::Action::Create:
        ++m_tally.created;
        id = db::NextId(s, QStringLiteral("wid"));
        db::Query &insert =
            s.Statements(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(?, ?))"));
        insert.setParam(0, id);
        insert.setParam(1, plan.name.isEmpty() ? QVariant() : QVariant(StoredName(plan.name)));
        insert.execute();
        // A record without a name has nothing to be matched by.
        if (!plan.name.isEmpty())
            m_matcher.created(id, plan.name);
        break;
    }
    if (!m_written.contains(id)) {
        m_written.insert(id, true);
        m_tally.ids << id;
    }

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
        m_matcher.written(id, v.position,
                          value.typeId() == QMetaType::QString ? value.toString()
                                                               : QString::number(value.toInt()));
        values.emplace_back(v.position, std::move(value));
    }
    if (!values.empty()) {
        const UpdateStatement &u = Update();
        db::Query &update = s.Statements(u.sql);
        for (const auto &[position, value] : values)
            update.setParam(u.param[size_t(position)], value);
        update.setParam(u.key, id);
        update.execute();
    }
    if (plan.bottle) {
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
            throw XmlError(QStringLiteral("In %1: %2").arg(RecordLabel(w), e.message()));
        }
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
    s.MainTransaction.commit();
    return WithBottleTable(s, [&] { return ImportOnce(s, modes, path, progress, duplicates); });
}

} // namespace exchange
