#include "TestCatalogue.h"

#include "CatalogueFill.h"
#include "CatalogueModel.h"
#include "DbError.h"
#include "LayoutMetrics.h"
#include "QueryBuilder.h"
#include "RowCard.h"
#include "WhiskyTree.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// More records than the first batch of a refill takes, so the rest stream in from the event loop.
constexpr int Records = 700;
constexpr int DistilleryField = 16;
constexpr int WaitMs = 30000;

QString noteOf(int wid, int which)
{
    if ((wid + which) % 3 == 0)
        return {};
    QString text =
        QStringLiteral("Note %1 of record %2: peat, smoke and dried fruit").arg(which).arg(wid);
    for (int i = 0; i < wid % 5; ++i)
        text += QStringLiteral(", then a long finish of malt, oak and sea salt");
    return text;
}

// Records 1..700 named "Whisky 001 Alpha", "Whisky 002 Bravo", ... with notes on most, spread
// over three distilleries (every seventh has none). Prices differ for every record.
void fill(TestCatalogue &c)
{
    auto &s = c.session();
    for (int d = 0; d < 3; ++d) {
        s.MainQuery.setSql(
            QStringLiteral(
                R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (%1, 'Distillery %1'))")
                .arg(100 + d));
        s.MainQuery.execute();
    }
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "distillery", "nose", "taste", "finish", "comment", "url") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))"));
    for (int w = 1; w <= Records; ++w) {
        int p = 0;
        s.MainQuery.setParam(p++, w);
        s.MainQuery.setParam(p++,
                             QStringLiteral("Whisky %1 %2")
                                 .arg(w, 3, 10, QLatin1Char('0'))
                                 .arg(w % 2 ? QStringLiteral("Alpha") : QStringLiteral("Bravo")));
        s.MainQuery.setParam(
            p++,
            QStringLiteral("%1.%2").arg(10 + (w * 37) % 900).arg(w % 100, 2, 10, QLatin1Char('0')));
        s.MainQuery.setParam(p++, w % 7 == 0 ? QVariant() : QVariant(100 + w % 3));
        for (int n = 0; n < 4; ++n) {
            const QString note = noteOf(w, n);
            s.MainQuery.setParam(p++, note.isEmpty() ? QVariant() : QVariant(note));
        }
        s.MainQuery.setParam(p++,
                             w % 2 ? QVariant(QStringLiteral("https://www.example.com/%1").arg(w))
                                   : QVariant());
        s.MainQuery.execute();
    }
    s.MainTransaction.commit();
}

// The wids of a statement in its order, read the plain way.
std::vector<int> widsOf(TestCatalogue &c, const QString &sql)
{
    auto &q = c.session().MainQuery;
    q.setSql(sql);
    q.open();
    std::vector<int> wids;
    for (; !q.eof(); q.next())
        wids.push_back(int(q.asInteger(QStringLiteral("wid"))));
    q.close();
    return wids;
}

std::vector<int> childWids(const CatalogueModel &m, const QModelIndex &parent = {})
{
    std::vector<int> wids;
    for (int r = 0; r < m.rowCount(parent); ++r)
        wids.push_back(m.nodeData(m.index(r, 0, parent)).wid);
    return wids;
}

ViewChoices searchFor(const QString &text)
{
    ViewChoices v;
    v.findText = text;
    return v;
}

// Everything a user sees of the tree: group labels with counts and, for loaded groups, their
// records in order; records by id.
QStringList picture(const CatalogueModel &m)
{
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r, 0);
        const CatalogueNodeData &d = m.nodeData(i);
        if (d.isRecord()) {
            rows << QString::number(d.wid);
            continue;
        }
        QString row = m.data(i).toString();
        if (!m.canFetchMore(i)) {
            QStringList children;
            for (int w : childWids(m, i))
                children << QString::number(w);
            row += QStringLiteral(": ") + children.join(u' ');
        }
        rows << row;
    }
    rows << QStringLiteral("VisCount %1").arg(m.VisCount());
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(ViewChoices)

class TestCatalogueStream : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refillStreamsInBatches_data();
    void refillStreamsInBatches();
    void cancelledRefillNeverMixes_data();
    void cancelledRefillNeverMixes();
    void expansionStreamsToo();
    void notesReadOnDemand();
    void notesKeptAreBounded();
    void widthChangeReadsNoNotes();
    void inPlaceChangesMatchRefill_data();
    void inPlaceChangesMatchRefill();
    void commitsWhileStreaming_data();
    void commitsWhileStreaming();
    void failedReadElsewhereIsReported();

private:
    std::unique_ptr<TestCatalogue> m_catalogue;
};

void TestCatalogueStream::initTestCase()
{
    m_catalogue = std::make_unique<TestCatalogue>();
    fill(*m_catalogue);
}

void TestCatalogueStream::refillStreamsInBatches_data()
{
    QTest::addColumn<ViewChoices>("choices");
    QTest::newRow("whole list") << ViewChoices{};
    ViewChoices byPrice;
    byPrice.SortField = 4;
    byPrice.sortDescending = true;
    QTest::newRow("by price, descending") << byPrice;
    QTest::newRow("search") << searchFor(QStringLiteral("Alpha"));
}

void TestCatalogueStream::refillStreamsInBatches()
{
    QFETCH(ViewChoices, choices);
    TestCatalogue &c = *m_catalogue;
    const std::vector<int> expected = widsOf(c, BuildCatalogueQuery(choices, -1, false, -1));
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&m, &CatalogueModel::loadFinished);
    QSignalSpy inserted(&m, &CatalogueModel::rowsInserted);
    m.setViewChoices(choices);
    m.setSelWID(expected.back()); // the last row read
    QSignalSpy selected(&m, &CatalogueModel::recordSelectionRequested);
    m.RefreshCatalogue();
    QVERIFY(m.isLoading());
    QVERIFY(m.rowCount() > 0);
    QVERIFY(m.rowCount() < int(expected.size()));
    QCOMPARE(selected.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m.isLoading(), WaitMs);
    QCOMPARE(finished.count(), 1);
    QVERIFY(inserted.count() >= 1);
    QCOMPARE(childWids(m), expected);
    QCOMPARE(m.VisCount(), int(expected.size()));
    for (int r : {0, 1, int(expected.size()) - 1}) // from the first batch and a later one
        QCOMPARE(m.indexOfRecord(expected[std::size_t(r)]), m.index(r, 0));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<QModelIndex>(), m.index(int(expected.size()) - 1, 0));
    QCOMPARE(m.selWID(), -1);
}

void TestCatalogueStream::cancelledRefillNeverMixes_data()
{
    QTest::addColumn<bool>("cancelFirst");
    QTest::newRow("a new search replaces the running one") << false;
    QTest::newRow("a key press stops it, the search follows") << true;
}

void TestCatalogueStream::cancelledRefillNeverMixes()
{
    QFETCH(bool, cancelFirst);
    TestCatalogue &c = *m_catalogue;
    const ViewChoices alpha = searchFor(QStringLiteral("Alpha"));
    const ViewChoices bravo = searchFor(QStringLiteral("Bravo"));
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&m, &CatalogueModel::loadFinished);
    m.setViewChoices(alpha);
    m.setSelWID(2); // a Bravo record: wanted, not yet shown
    m.RefreshCatalogue();
    QVERIFY(m.isLoading());
    if (cancelFirst) {
        m.cancelLoading();
        QVERIFY(!m.isLoading());
        const int rows = m.rowCount();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), rows); // nothing more arrives
        QCOMPARE(finished.count(), 0);
    }
    m.setViewChoices(bravo);
    m.RefreshCatalogue();
    QTRY_VERIFY_WITH_TIMEOUT(!m.isLoading(), WaitMs);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(childWids(m), widsOf(c, BuildCatalogueQuery(bravo, -1, false, -1)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m.VisCount(), Records / 2);
    QCOMPARE(m.selWID(), -1);
}

void TestCatalogueStream::expansionStreamsToo()
{
    TestCatalogue &c = *m_catalogue;
    ViewChoices grouped;
    grouped.GroupField = DistilleryField;
    CatalogueModel m(c.session());
    m.setViewChoices(grouped);
    m.RefreshCatalogue();
    QTRY_VERIFY_WITH_TIMEOUT(!m.isLoading(), WaitMs);
    QCOMPARE(m.rowCount(), 4); // no distillery, then the three
    QSignalSpy loaded(&m, &CatalogueModel::groupLoaded);
    const QModelIndex group = m.index(1, 0);
    const int count = m.nodeData(group).vcount;
    QVERIFY(count > 100);
    m.fetchMore(group); // as the view asks when the group opens
    QVERIFY(m.rowCount(group) > 0);
    QVERIFY(m.rowCount(group) < count);
    QVERIFY(!m.canFetchMore(group));
    // The tester opens every other group as it starts, so the first one is read to its end.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Another group opened meanwhile: the first one is read to its end first.
    m.WhiskyTreeInitChildren(m.index(2, 0));
    QCOMPARE(m.rowCount(group), count);
    QCOMPARE(m.rowCount(m.index(2, 0)), m.nodeData(m.index(2, 0)).vcount);
    int loadedFirst = 0;
    for (const QList<QVariant> &signal : loaded)
        loadedFirst += signal.at(0).value<QModelIndex>() == group;
    QCOMPARE(loadedFirst, 1); // when its last row joined
    QCOMPARE(childWids(m, group), widsOf(c, BuildCatalogueQuery(grouped, DistilleryField, true,
                                                                m.nodeData(group).groupId)));
}

void TestCatalogueStream::notesReadOnDemand()
{
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    m.RefreshCatalogue();
    m.finishLoading();
    QCOMPARE(m.rowCount(), Records);

    // The same rows read the plain way, every note with its row.
    auto &q = c.session().MainQuery;
    q.setSql(BuildCatalogueQuery(ViewChoices{}, -1, false, -1));
    q.open();
    const CatalogueColumns columns = CatalogueColumns::ofRecords(q);
    const LayoutMetrics metrics = InitLayoutMetrics();
    TextPool pool;
    int withNotes = 0;
    for (int r = 0; !q.eof(); q.next(), ++r) {
        CatalogueNodeData upFront;
        FillRecordNode(upFront, q, columns, pool);
        const QModelIndex i = m.index(r, 0);
        const CatalogueNodeData &shown = m.nodeData(i);
        QCOMPARE(shown.wid, upFront.wid);
        const bool hasAny =
            !(upFront.nose + upFront.taste + upFront.finish + upFront.comment + upFront.url)
                 .isEmpty();
        QCOMPARE(m.hasNotes(i), !hasAny); // nothing read yet where there is something to read
        withNotes += hasAny;
        m.ensureNotes({}, r, r);
        QVERIFY(m.hasNotes(i));
        QCOMPARE(shown.nose, upFront.nose);
        QCOMPARE(shown.taste, upFront.taste);
        QCOMPARE(shown.finish, upFront.finish);
        QCOMPARE(shown.comment, upFront.comment);
        QCOMPARE(shown.url, upFront.url);
        for (int width : {500, 900})
            for (int level : {0, 1})
                QCOMPARE(WhiskyTreeMeasureItem(metrics, shown, width, level),
                         WhiskyTreeMeasureItem(metrics, upFront, width, level));
    }
    q.close();
    QVERIFY(withNotes > Records / 2);
}

void TestCatalogueStream::notesKeptAreBounded()
{
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    m.RefreshCatalogue();
    m.finishLoading();
    int measured = 0;
    // Measuring every row reads every note, yet only the most recent stay.
    m.measureRows({}, 0, m.rowCount() - 1, [&](const CatalogueNodeData &d, int, RowShape &) {
        ++measured;
        return 220 + d.nose.size() + d.url.size();
    });
    QCOMPARE(measured, Records);
    int held = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        held += m.hasNotes(m.index(r, 0)) && !m.nodeData(m.index(r, 0)).nose.isEmpty();
    QVERIFY2(held <= CatalogueModel::NotesKept, qPrintable(QString::number(held)));
    QVERIFY(held > 0);
    // The heights stay as measured with the notes; the first row reads its notes again when wanted.
    const QModelIndex first = m.index(0, 0);
    const int height = m.rowHeight(first);
    QVERIFY(!m.hasNotes(first));
    m.loadNotes(first);
    QVERIFY(m.hasNotes(first));
    QCOMPARE(220 + m.nodeData(first).nose.size() + m.nodeData(first).url.size(), height);
}

// Once measured with their notes, rows are measured at a new width from their shapes: the notes
// dropped since are not read again, and every height is what the texts give at that width.
void TestCatalogueStream::widthChangeReadsNoNotes()
{
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    m.RefreshCatalogue();
    m.finishLoading();
    const LayoutMetrics metrics = InitLayoutMetrics();
    int width = 900;
    const CatalogueModel::RowMeasure measure = [&](const CatalogueNodeData &d, int level,
                                                   RowShape &shape) {
        return WhiskyTreeMeasureItem(metrics, d, width, level, shape);
    };
    QCOMPARE(m.measureRows({}, 0, m.rowCount() - 1, measure), Records);
    QVERIFY(!m.hasNotes(m.index(0, 0))); // dropped: only the last NotesKept are held
    std::vector<bool> held;
    for (int r = 0; r < m.rowCount(); ++r)
        held.push_back(m.hasNotes(m.index(r, 0)));

    width = 520;
    m.invalidateHeights();
    // The first rows first: reading their notes would show there, where none are held.
    QCOMPARE(m.measureRows({}, 0, 99, measure), 100);
    for (int r = 0; r < m.rowCount(); ++r)
        QCOMPARE(m.hasNotes(m.index(r, 0)), held[std::size_t(r)]);
    QCOMPARE(m.measureRows({}, 100, m.rowCount() - 1, measure), Records - 100);
    for (int r = 0; r < m.rowCount(); r += 7) {
        const QModelIndex i = m.index(r, 0);
        const int height = m.rowHeight(i);
        m.loadNotes(i);
        QCOMPARE(height, WhiskyTreeMeasureItem(metrics, m.nodeData(i), width, 0));
    }
}

// Adds, edits and deletes one record, shown in place, against a full refill of the same
// catalogue with the same groups open.
void TestCatalogueStream::inPlaceChangesMatchRefill_data()
{
    QTest::addColumn<int>("sortField");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("groupField");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("change"); // SQL run and committed; %1 is the record
    QTest::addColumn<int>("wid");
    QTest::addColumn<bool>("removed");  // the delete command's way
    QTest::addColumn<bool>("keepsRow"); // the node stays where it is and only changes

    const QString add = QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "distillery") VALUES (%1, 'Whisky 350 Bravo b', 123.45, 101))");
    const QString rename = QStringLiteral(
        R"(UPDATE whisky SET "name" = 'Whisky 000 first', "price" = 999.99 WHERE "wid" = %1)");
    const QString regroup =
        QStringLiteral(R"(UPDATE whisky SET "distillery" = 102, "price" = 5.5 WHERE "wid" = %1)");
    const QString ungroup =
        QStringLiteral(R"(UPDATE whisky SET "distillery" = NULL WHERE "wid" = %1)");
    const QString outOfSearch =
        QStringLiteral(R"(UPDATE whisky SET "name" = 'Whisky 301 Charlie' WHERE "wid" = %1)");
    const QString newGroup =
        QStringLiteral(R"(UPDATE whisky SET "distillery" = 0 WHERE "wid" = %1)");
    const QString remove = QStringLiteral(R"(DELETE FROM whisky WHERE "wid" = %1)");

    QTest::newRow("flat, add") << 0 << false << -1 << QString() << add << 5001 << false << false;
    QTest::newRow("flat, rename to the top")
        << 0 << false << -1 << QString() << rename << 301 << false << false;
    QTest::newRow("flat by price descending, new price")
        << 4 << true << -1 << QString() << rename << 301 << false << false;
    QTest::newRow("flat search, out of it")
        << 0 << false << -1 << QStringLiteral("Alpha") << outOfSearch << 301 << false << false;
    QTest::newRow("flat, delete") << 0 << false << -1 << QString() << remove << 301 << true
                                  << false;
    QTest::newRow("grouped, add") << 0 << false << DistilleryField << QString() << add << 5001
                                  << false << false;
    QTest::newRow("grouped, renamed within its group")
        << 0 << false << DistilleryField << QString() << rename << 301 << false << false;
    QTest::newRow("grouped, to another group")
        << 4 << false << DistilleryField << QString() << regroup << 301 << false << false;
    QTest::newRow("grouped, to no distillery")
        << 0 << true << DistilleryField << QString() << ungroup << 301 << false << false;
    QTest::newRow("grouped, to a group not shown before")
        << 0 << false << DistilleryField << QString() << newGroup << 301 << false << false;
    QTest::newRow("grouped search, out of it")
        << 0 << false << DistilleryField << QStringLiteral("Alpha") << outOfSearch << 301 << false
        << false;
    const QString notes =
        QStringLiteral(R"(UPDATE whisky SET "nose" = 'Smoke', "price" = 42.42 WHERE "wid" = %1)");
    QTest::newRow("flat, keeps its place")
        << 0 << false << -1 << QString() << notes << 301 << false << true;
    QTest::newRow("grouped, keeps its place")
        << 0 << true << DistilleryField << QString() << notes << 302 << false << true;
    // Every record is of age 0: the edited one stays among its equals.
    QTest::newRow("flat by age, keeps its place among equals")
        << 1 << false << -1 << QString() << notes << 301 << false << true;
    QTest::newRow("grouped by age descending, keeps its place among equals")
        << 1 << true << DistilleryField << QString() << notes << 302 << false << true;
    QTest::newRow("grouped, delete")
        << 0 << false << DistilleryField << QString() << remove << 301 << true << false;
}

void TestCatalogueStream::inPlaceChangesMatchRefill()
{
    QFETCH(int, sortField);
    QFETCH(bool, descending);
    QFETCH(int, groupField);
    QFETCH(QString, find);
    QFETCH(QString, change);
    QFETCH(int, wid);
    QFETCH(bool, removed);
    QFETCH(bool, keepsRow);
    TestCatalogue c; // its own: the change is written
    fill(c);
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (0, 'Aberlour'))"));
    ViewChoices v = searchFor(find);
    v.SortField = sortField;
    v.sortDescending = descending;
    v.GroupField = groupField;

    CatalogueModel m(c.session());
    WhiskyTree tree;
    tree.setCatalogueModel(&m);
    tree.resize(600, 800);
    m.setViewChoices(v);
    m.RefreshCatalogue();
    m.finishLoading();
    // Every group open, as the user left them.
    for (int r = 0; r < m.rowCount(); ++r) {
        m.WhiskyTreeInitChildren(m.index(r, 0));
        tree.expand(m.index(r, 0));
    }
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const CatalogueNodeData *before = m.nodeDataPtr(m.indexOfRecord(wid));
    c.exec(change.arg(wid));
    QSignalSpy selected(&m, &CatalogueModel::recordSelectionRequested);
    QSignalSpy removedRows(&m, &CatalogueModel::rowsRemoved);
    if (removed) {
        m.removeRecord(wid);
    } else {
        m.setSelWID(wid);
        QVERIFY(m.refreshRecord(wid));
    }

    CatalogueModel full(c.session());
    full.setViewChoices(v);
    full.RefreshCatalogue();
    full.finishLoading();
    for (int r = 0; r < full.rowCount(); ++r) {
        // Open the groups the in-place tree shows open (a new group is not loaded there either).
        const int id = full.nodeData(full.index(r, 0)).groupId;
        for (int o = 0; o < m.rowCount(); ++o)
            if (m.nodeData(m.index(o, 0)).groupId == id && !m.canFetchMore(m.index(o, 0)))
                full.WhiskyTreeInitChildren(full.index(r, 0));
    }
    QCOMPARE(picture(m), picture(full));
    if (keepsRow) {
        QCOMPARE(removedRows.count(), 0);
        QCOMPARE(m.nodeDataPtr(m.indexOfRecord(wid)), before);
        m.loadNotes(m.indexOfRecord(wid));
        QCOMPARE(before->nose, QStringLiteral("Smoke"));
        QCOMPARE(before->price, 42.42);
    }

    const QModelIndex shown = m.indexOfRecord(wid);
    if (removed || !shown.isValid()) {
        QCOMPARE(selected.count(), 0);
        QCOMPARE(m.selWID(), removed ? -1 : wid); // wanted until a refill shows it
    } else {
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<QModelIndex>(), shown);
        QCOMPARE(tree.currentIndex(), shown);
        QCOMPARE(m.selWID(), -1);
    }
    for (int r = 0; r < m.rowCount(); ++r)
        if (!m.canFetchMore(m.index(r, 0)) && m.rowCount(m.index(r, 0)) > 0)
            QVERIFY2(tree.isExpanded(m.index(r, 0)), qPrintable(m.data(m.index(r, 0)).toString()));
}

// The list streams in the shared read committed transaction, which sees commits made while it
// runs: what the tree ends with is what a refill afterwards shows, each record once.
void TestCatalogueStream::commitsWhileStreaming_data()
{
    QTest::addColumn<QString>("change"); // SQL run and committed; %1 is the record
    QTest::addColumn<int>("wid");
    QTest::addColumn<QString>("followUp"); // what the command does next: refresh, remove, none

    const QString toEnd =
        QStringLiteral(R"(UPDATE whisky SET "name" = 'Whisky 999 Zulu' WHERE "wid" = %1)");
    const QString toTop =
        QStringLiteral(R"(UPDATE whisky SET "name" = 'Whisky 000 first' WHERE "wid" = %1)");
    const QString remove = QStringLiteral(R"(DELETE FROM whisky WHERE "wid" = %1)");
    QTest::newRow("a read record moves ahead") << toEnd << 1 << QStringLiteral("refresh");
    QTest::newRow("an unread record moves behind") << toTop << 650 << QStringLiteral("refresh");
    QTest::newRow("an unread record is deleted") << remove << 650 << QStringLiteral("remove");
    QTest::newRow("a read record moves ahead, nothing told")
        << toEnd << 1 << QStringLiteral("none");
}

void TestCatalogueStream::commitsWhileStreaming()
{
    QFETCH(QString, change);
    QFETCH(int, wid);
    QFETCH(QString, followUp);
    TestCatalogue c; // its own: the change is written
    fill(c);
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.RefreshCatalogue();
    QVERIFY(m.isLoading());
    QVERIFY(m.rowCount() < Records);
    c.exec(change.arg(wid));
    if (followUp == u"refresh")
        QVERIFY(m.refreshRecord(wid));
    else if (followUp == u"remove")
        m.removeRecord(wid);
    m.finishLoading();
    QVERIFY(!m.isLoading());

    std::vector<int> wids = childWids(m);
    QCOMPARE(m.VisCount(), int(wids.size()));
    QCOMPARE(std::count(wids.begin(), wids.end(), wid), followUp == u"remove" ? 0 : 1);
    std::sort(wids.begin(), wids.end());
    QVERIFY(std::adjacent_find(wids.begin(), wids.end()) == wids.end());
    if (followUp == u"none")
        return; // the row keeps what was read until the record is shown again
    CatalogueModel full(c.session());
    full.RefreshCatalogue();
    full.finishLoading();
    QCOMPARE(picture(m), picture(full));
}

// A read that fails elsewhere in the shared transaction ends it, and with it the list being read:
// the list is said to be cut short, never shown as if it were whole.
void TestCatalogueStream::failedReadElsewhereIsReported()
{
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    QSignalSpy finished(&m, &CatalogueModel::loadFinished);
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    m.RefreshCatalogue();
    QVERIFY(m.isLoading());
    auto &q = c.session().ReadQuery;
    q.setSql(QStringLiteral("SELECT \"nothing\" FROM whisky"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.open());
    QTRY_VERIFY_WITH_TIMEOUT(!m.isLoading(), WaitMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(m.rowCount() < Records);
    // The next refill reads the whole list again.
    m.RefreshCatalogue();
    m.finishLoading();
    QCOMPARE(m.rowCount(), Records);
}

QTEST_MAIN(TestCatalogueStream)
#include "tst_cataloguestream.moc"
