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

namespace exchange {

namespace {

// A value for the UPDATE: the text of a checked literal, or a note; bound either way, so that one
// prepared statement serves every record with the same fields.
struct Assignment {
    QString column;
    QString literal;
    bool bound = false;
    QString text;
};

void Update(db::CatalogueSession &s, qint32 id, const std::vector<Assignment> &list)
{
    QStringList parts;
    for (const Assignment &a : list)
        parts << QStringLiteral(R"("%1" = ?)").arg(a.column);
    db::Query &update = s.Statements(QStringLiteral(R"(UPDATE whisky SET %1 WHERE "wid" = ?)")
                                         .arg(parts.join(QLatin1String(", "))));
    int position = 0;
    for (const Assignment &a : list)
        update.setParam(position++, a.bound ? a.text : a.literal);
    update.setParam(position, id);
    update.execute();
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

    std::vector<Assignment> list;
    for (const XmlValue &v : plan.values) {
        const db::FieldInfo &field = db::recordValueInfo(v.position);
        Assignment a{QLatin1String(field.recordColumn), v.literal, false, {}};
        switch (field.kind) {
        case db::FieldKind::Note:
            a.bound = true;
            a.text = v.text;
            break;
        case db::FieldKind::Lookup:
            a.literal = QString::number(lookupId(int(*field.lookup), v.text));
            break;
        case db::FieldKind::Picture:
            a.literal = QString::number(db::StorePicture(s, v.picture, false, 0));
            break;
        default: break;
        }
        m_matcher.written(id, v.position, a.bound ? a.text : a.literal);
        list.push_back(std::move(a));
    }
    if (!list.empty())
        Update(s, id, list);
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
