/*
 * Reads the records a report prints, in one read transaction that is rolled back at the end.
 * Without grouping, every record goes into one group. With a group field, the group list is read
 * first and then each group's records by the group's id, each group keeping its own sum. Progress
 * counts records across all groups. A cancel stops the reading and is reported by a false return.
 */
#include "ReportData.h"

#include <CatalogueFill.h>
#include <ProgressReporter.h>
#include <Query.h>
#include <QueryBuilder.h>
#include <Transaction.h>

#include <QFileInfo>
#include <QObject>

namespace report {

void ReportSum::add(const CatalogueNodeData &record)
{
    ++records;
    // A record without a positive price counts in records but not in priced or value. So value
    // divided by priced is the mean price of the priced records.
    if (record.price > 0) {
        ++priced;
        value += record.price;
    }
}

ReportSum ReportData::total() const
{
    ReportSum sum;
    for (const ReportGroup &g : groups) {
        sum.records += g.sum.records;
        sum.priced += g.sum.priced;
        sum.value += g.sum.value;
    }
    return sum;
}

QString CatalogueTitle(const QString &path) { return QFileInfo(path).completeBaseName(); }

namespace {

struct GroupHead {
    QString label;
    int id = -1;
};

// Reads one statement's records into `group`; false when cancelled.
bool readRecords(db::Query &query, const QString &sql, bool withNotes,
                 exchange::ProgressReporter *progress, qint64 &done, ReportGroup &group)
{
    // Blob columns are fetched only when notes are wanted.
    query.setFetchBlobs(withNotes);
    query.setSql(sql);
    query.open();
    const CatalogueColumns columns = CatalogueColumns::ofRecords(query);
    TextPool pool;
    for (; !query.eof(); query.next()) {
        CatalogueNodeData &record = group.records.emplace_back();
        if (withNotes) {
            FillRecordNode(record, query, columns, pool);
        } else {
            CatalogueNode node;
            FillRecordNodeDeferred(node, query, columns, pool);
            // The deferred fill works on a whole node, so the node's data is moved into the
            // group's record afterwards.
            record = std::move(node.data);
        }
        group.sum.add(record);
        // done runs across all groups, so progress covers the whole report. A false from advance
        // means cancel, and the record just read stays in the group.
        if (progress && !progress->advance(++done))
            return false;
    }
    query.close();
    return true;
}

} // namespace

bool ReadReportData(db::Connection &connection, const ViewChoices &choices, bool withNotes,
                    exchange::ProgressReporter *progress, ReportData &data)
{
    ViewChoices c = choices;
    // The choices are copied, so sanitising them leaves the caller's choices unchanged.
    sanitizeViewChoices(c);
    db::Transaction read(connection);
    db::Query query(read);
    exchange::ProgressEnd ending(progress);
    if (progress)
        progress->begin(QObject::tr("Reading the records..."), 0, true);
    read.start();
    // data is reset first, so after a cancel it holds only the groups read so far.
    data.groups.clear();
    data.grouped = c.GroupField >= 0;
    qint64 done = 0;
    bool complete = true;
    if (!data.grouped) {
        complete = readRecords(query, BuildCatalogueQuery(c, -1, false, -1), withNotes, progress,
                               done, data.groups.emplace_back());
    } else {
        // The group list first, as the tree shows it; its statement is closed before the
        // records of each group are read on the same transaction.
        std::vector<GroupHead> heads;
        query.setSql(BuildCatalogueQuery(c, c.GroupField, false, -1));
        query.open();
        const CatalogueColumns columns = CatalogueColumns::ofGroups(query);
        for (; !query.eof(); query.next()) {
            CatalogueNodeData node;
            FillGroupNode(node, query, columns, c.GroupField);
            heads.push_back({node.groupText, node.groupId});
        }
        query.close();
        for (const GroupHead &head : heads) {
            ReportGroup &group = data.groups.emplace_back();
            group.label = head.label;
            complete = readRecords(query, BuildCatalogueQuery(c, c.GroupField, true, head.id),
                                   withNotes, progress, done, group);
            // On cancel, the group being read stays partly filled at the end of groups.
            if (!complete)
                break;
        }
    }
    // This closes the statement that readRecords leaves open when it returns early on cancel.
    query.close();
    // Nothing was written, so the read transaction is rolled back rather than committed.
    read.rollback();
    return complete;
}

} // namespace report
