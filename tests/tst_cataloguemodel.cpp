/*
 * Checks CatalogueModel against a seven-record catalogue written by fill(). Each slot makes its
 * own TestCatalogue, fills it, builds a model on its session, sets ViewChoices and calls
 * RefreshCatalogue, then inspects rows through rowCount, index, nodeData and the model's signals.
 * In grouped views the refill lists only group nodes, and their records join only through
 * fetchMore or WhiskyTreeInitChildren. QAbstractItemModelTester checks the model's consistency
 * wherever it is attached, and it fetches every group it walks. Database failures reach the caller
 * as db::DbError from RefreshCatalogue, but fetchMore reports them through loadFailed.
 */
#include "TestCatalogue.h"

#include "CatalogueModel.h"
#include "DbError.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <set>

namespace {

// One whisky row to insert; every field except distillery is formatted as a number or a quoted
// text.
struct Row {
    int wid;
    const char *name;
    const char *distillery; // lookup id as SQL text, or NULL
    int rating;
    double price;
    double strength;
    double volume;
};

// Distilleries: a row with id 0, rows whose texts are "0" and "-1", one without records; two
// records have no distillery.
const Row Rows[] = {
    {1, "Alpha", "100", 80, 50, 46, 0.7},  {2, "Bravo", "100", 0, 50, 46, 0.7},
    {3, "Charlie", "101", 85, 0, 43, 0.7}, {4, "Delta", "NULL", 90, 40, 0, 0.7},
    {5, "Echo", "102", 70, 30, 40, 1},     {6, "Foxtrot", "0", 0, 0, 0, 0.7},
    {7, "Golf", "NULL", 75, 60, 57, 0.5},
};

// Inserts distilleries 0, 100, 101, 102 and 103 and one colour, then the seven Rows. Values are
// spliced with arg(), so names must not hold quotes. The two-string arg() fills %2 and %3 in one
// call, and each later arg() takes the lowest number left. The distillery text goes in unquoted,
// so "NULL" stores an SQL NULL. Distillery 103 has no records, so no group for it appears in
// grouped views.
void fill(TestCatalogue &c)
{
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (0, 'Aberlour'))"));
    c.exec(
        QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (100, 'Glenlivet'))"));
    // Distillery labels that read as numbers; groupedRefillAndExpansion expects both to be
    // labelled "Undefined" and ordered before the named distilleries.
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (101, '0'))"));
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (102, '-1'))"));
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (103, 'Ardbeg'))"));
    c.exec(QStringLiteral(R"(INSERT INTO COLORS ("clid", "value") VALUES (100, 'Amber'))"));
    for (const Row &r : Rows)
        c.exec(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "distillery", "rating", "price", "strength", "volume") VALUES (%1, '%2', %3, %4, %5, %6, %7))")
                .arg(r.wid)
                .arg(QLatin1String(r.name), QLatin1String(r.distillery))
                .arg(r.rating)
                .arg(r.price)
                .arg(r.strength)
                .arg(r.volume));
}

// A default ViewChoices with only the group field set; the tests use 16 for distillery and 21 for
// colour.
ViewChoices groupedBy(int field)
{
    ViewChoices v;
    v.GroupField = field;
    return v;
}

// Gathers the wids of the direct children of parent into a set, so order is ignored; pass {} for
// the top level.
std::set<int> childWids(const CatalogueModel &m, const QModelIndex &parent)
{
    std::set<int> wids;
    for (int r = 0; r < m.rowCount(parent); ++r)
        wids.insert(m.nodeData(m.index(r, 0, parent)).wid);
    return wids;
}

} // namespace

class TestCatalogueModel : public QObject {
    Q_OBJECT
private slots:
    void ungroupedRefill();
    void recordNodeFields();
    void bfybAndPpl_data();
    void bfybAndPpl();
    void emptyResult();
    void groupedRefillAndExpansion();
    void refillCollapsesAndFollowsNewChoices();
    void selectionOfARecord();
    void refreshCommitsPendingEdits();
    void failingRefillKeepsModelSound();
    void failingExpansionKeepsRecordsRead();
    void cachedHeights();
};

void TestCatalogueModel::ungroupedRefill()
{
    TestCatalogue c;
    fill(c);
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ViewChoices v;
    v.sortDescending = true;
    m.setViewChoices(v);
    // Descending on the default sort field reverses the names, so that field orders by name.
    m.RefreshCatalogue();
    QCOMPARE(m.rowCount(), 7);
    QCOMPARE(m.VisCount(), 7);
    QStringList names;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r, 0);
        // In an ungrouped view every top-level node is a record with nothing below it and nothing
        // to fetch.
        QVERIFY(m.nodeData(i).isRecord());
        QVERIFY(!m.hasChildren(i));
        QVERIFY(!m.canFetchMore(i));
        names << m.data(i).toString();
    }
    QCOMPARE(names, QStringList({"Golf", "Foxtrot", "Echo", "Delta", "Charlie", "Bravo", "Alpha"}));

    // Of the seven names, only Bravo, Echo, Foxtrot and Golf contain "o", giving wids 2, 5, 6 and
    // 7.
    v.findText = QStringLiteral("o");
    m.setViewChoices(v);
    m.RefreshCatalogue();
    QCOMPARE(childWids(m, {}), std::set<int>({2, 5, 6, 7}));
    QCOMPARE(m.VisCount(), 4);
}

void TestCatalogueModel::recordNodeFields()
{
    TestCatalogue c;
    fill(c);
    auto &s = c.session();
    // Sets the remaining columns of Alpha through the session's own query and commits, so the
    // model's next read sees them. A bookmark of -1 reads back as true and a wish of 0 as false.
    s.MainQuery.setSql(QStringLiteral(
        R"(UPDATE whisky SET "age" = 12, "color" = 100, "bookmark" = -1, "wish" = 0, "img" = NULL, "distilled" = 1990, "bottled" = 2002, "dateadded" = '2021-03-04', "datetasted" = NULL, "nose" = :NOSE, "url" = :URL WHERE "wid" = 1)"));
    const QString nose = QStringLiteral("Torf, Rauch – süß\r\nzweite Zeile");
    s.MainQuery.setParam(QStringLiteral("NOSE"), nose);
    s.MainQuery.setParam(QStringLiteral("URL"), QStringLiteral("http://example.org/a"));
    s.MainQuery.execute();
    s.MainTransaction.commit();
    CatalogueModel m(s);
    m.RefreshCatalogue();
    // A reference into the model's own node: ensureNotes fills this same node, which is why a.nose
    // is checked afterwards.
    const CatalogueNodeData &a = m.nodeData(m.index(0, 0)); // Alpha sorts first
    QVERIFY(!m.hasNotes(m.index(0, 0)));                    // read when the row is shown
    // Reads the notes for rows 0 to 0 under the root.
    m.ensureNotes({}, 0, 0);
    QVERIFY(m.hasNotes(m.index(0, 0)));
    QCOMPARE(a.wid, 1);
    QCOMPARE(a.name, QStringLiteral("Alpha"));
    QCOMPARE(a.distillery, QStringLiteral("Glenlivet"));
    QCOMPARE(a.color, QStringLiteral("Amber"));
    QVERIFY(a.location.isEmpty());
    QCOMPARE(a.nose, nose);
    QCOMPARE(a.url, QStringLiteral("http://example.org/a"));
    QVERIFY(a.taste.isNull() || a.taste.isEmpty());
    QCOMPARE(a.age, qint16(12));
    QCOMPARE(a.rating, qint16(80));
    QCOMPARE(a.strength, 46.0);
    QCOMPARE(a.price, 50.0);
    QCOMPARE(a.volume, 0.7);
    QCOMPARE(a.img, 0);
    QCOMPARE(a.distilled, qint16(1990));
    QCOMPARE(a.bottled, qint16(2002));
    QCOMPARE(a.dateadded, QDate(2021, 3, 4));
    QVERIFY(a.bookmark);
    QVERIFY(!a.wish);
    // Records carry -1 for both group fields and a vcount of 0.
    QCOMPARE(a.groupField, -1);
    QCOMPARE(a.groupId, -1);
    QCOMPARE(a.vcount, 0);
    QVERIFY(a.groupText.isEmpty());
    // A record added without a date gets today's date; Bravo was rated 0, so it is not tasted.
    const CatalogueNodeData &b = m.nodeData(m.index(1, 0));
    QCOMPARE(b.dateadded, QDate::currentDate());
    QVERIFY(b.datetasted.isNull());
    QVERIFY(!b.bookmark);
}

// Each row names a record and whether the model keeps its bfyb and its ppl. From the rows, bfyb
// needs rating, price and strength all nonzero, while ppl needs only a price: Bravo, rated 0,
// keeps a ppl but no bfyb.
void TestCatalogueModel::bfybAndPpl_data()
{
    QTest::addColumn<int>("wid");
    QTest::addColumn<bool>("hasBfyb");
    QTest::addColumn<bool>("hasPpl");
    QTest::newRow("all given") << 1 << true << true;
    QTest::newRow("rating 0") << 2 << false << true;
    QTest::newRow("price 0") << 3 << false << false;
    QTest::newRow("strength 0") << 4 << false << true;
    QTest::newRow("litre bottle") << 5 << true << true;
    QTest::newRow("nothing but a name") << 6 << false << false;
}

// Compares the model's values with the columns the database computes. bfyb is expected rounded to
// qint16, and ppl within 0.01.
void TestCatalogueModel::bfybAndPpl()
{
    QFETCH(int, wid);
    QFETCH(bool, hasBfyb);
    QFETCH(bool, hasPpl);
    TestCatalogue c;
    fill(c);
    CatalogueModel m(c.session());
    m.RefreshCatalogue();
    const QModelIndex i = m.indexOfRecord(wid);
    QVERIFY(i.isValid());
    const CatalogueNodeData &d = m.nodeData(i);
    const double bfyb =
        c.scalar(QStringLiteral(R"(SELECT "bfyb" FROM whisky WHERE "wid" = %1)").arg(wid))
            .toDouble();
    const double ppl =
        c.scalar(QStringLiteral(R"(SELECT "ppl" FROM whisky WHERE "wid" = %1)").arg(wid))
            .toDouble();
    // The database column is nonzero even where the model shows 0, so the zero is the model's
    // choice.
    QVERIFY(bfyb != 0); // the database computes one for every record
    QCOMPARE(d.bfyb, hasBfyb ? qint16(qRound(bfyb)) : qint16(0));
    if (hasPpl)
        QVERIFY(qAbs(d.ppl - ppl) < 0.01 && d.ppl > 0);
    else
        QCOMPARE(d.ppl, 0.0);
}

// An empty catalogue, a search matching nothing and a grouped search matching nothing must each
// leave no rows and a VisCount of 0.
void TestCatalogueModel::emptyResult()
{
    TestCatalogue c;
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.RefreshCatalogue();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.VisCount(), 0);
    // Written after the model exists; the next refill reads it.
    fill(c);
    ViewChoices v;
    v.findText = QStringLiteral("no such name");
    m.setViewChoices(v);
    m.RefreshCatalogue();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.VisCount(), 0);
    v.GroupField = 16;
    m.setViewChoices(v);
    m.RefreshCatalogue(); // grouped, still searching nothing
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.VisCount(), 0);
}

void TestCatalogueModel::groupedRefillAndExpansion()
{
    TestCatalogue c;
    fill(c);
    CatalogueModel m(c.session());
    m.setViewChoices(groupedBy(16));
    m.RefreshCatalogue();

    // What one group row should show: its label, its group id and the wids it should hold once
    // fetched.
    struct Group {
        QString label;
        int id;
        std::set<int> wids;
    };
    // Ordered by value: no value first, then "-1", "0", then the names.
    const std::vector<Group> expected{{"Undefined", -2, {4, 7}},
                                      {"Undefined", 102, {5}},
                                      {"Undefined", 101, {3}},
                                      {"Aberlour", 0, {6}},
                                      {"Glenlivet", 100, {1, 2}}};
    // Five groups: Delta and Golf have no distillery (id -2), then 102, 101, 0 and 100. Ardbeg,
    // with no records, gets none. VisCount counts the 7 records, not the groups.
    QCOMPARE(m.rowCount(), int(expected.size()));
    QCOMPARE(m.VisCount(), 7);
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex g = m.index(r, 0);
        const CatalogueNodeData &d = m.nodeData(g);
        QVERIFY(d.isGroup());
        QCOMPARE(d.groupField, 16);
        QCOMPARE(d.wid, -1);
        QCOMPARE(d.groupText, expected[r].label);
        QCOMPARE(d.groupId, expected[r].id);
        QCOMPARE(d.vcount, int(expected[r].wids.size()));
        QVERIFY(m.hasChildren(g));
        // Before any fetch, a group reports children but holds no rows.
        QVERIFY(m.canFetchMore(g));
        QCOMPARE(m.rowCount(g), 0);
    }

    // The spy comes before the tester, because constructing the tester fetches every group.
    QSignalSpy loaded(&m, &CatalogueModel::groupLoaded);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The tester has fetched every group; each holds exactly its records.
    QCOMPARE(loaded.count(), int(expected.size()));
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex g = m.index(r, 0);
        QVERIFY(!m.canFetchMore(g));
        QCOMPARE(childWids(m, g), expected[r].wids);
        for (int k = 0; k < m.rowCount(g); ++k)
            QVERIFY(m.nodeData(m.index(k, 0, g)).isRecord());
    }
    QCOMPARE(m.VisCount(), 7); // expanding adds no records to the count
    // Fetching a group already loaded must not append its records a second time.
    m.fetchMore(m.index(0, 0));
    QCOMPARE(m.rowCount(m.index(0, 0)), 2); // loaded once only
}

void TestCatalogueModel::refillCollapsesAndFollowsNewChoices()
{
    TestCatalogue c;
    fill(c);
    CatalogueModel m(c.session());
    // The tester loads every group it sees; each check below makes its own after the refill.
    const auto check = [&m] {
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    };
    ViewChoices v = groupedBy(16);
    v.tasteMode = 2; // tasted: the records rated on insert
    m.setViewChoices(v);
    m.RefreshCatalogue();
    // The rated records are Alpha 80, Charlie 85, Delta 90, Echo 70 and Golf 75, giving 5.
    // Glenlivet holds Alpha and Bravo, but only Alpha is rated, so its vcount is 1.
    QCOMPARE(m.VisCount(), 5);
    const QModelIndex glen = m.index(m.rowCount() - 1, 0);
    QCOMPARE(m.nodeData(glen).groupText, QStringLiteral("Glenlivet"));
    QCOMPARE(m.nodeData(glen).vcount, 1);
    m.fetchMore(glen);
    QCOMPARE(childWids(m, glen), std::set<int>({1}));
    check();

    // Choices set after the refill do not change what an expansion of it lists.
    m.RefreshCatalogue();
    // Changed after the refill: the expansion below still lists only {1}, so a group expands with
    // the choices its refill used.
    v.tasteMode = 0;
    m.setViewChoices(v);
    const QModelIndex again = m.index(m.rowCount() - 1, 0);
    QVERIFY(m.canFetchMore(again));
    m.fetchMore(again);
    QCOMPARE(childWids(m, again), std::set<int>({1}));

    // A refill collapses every group. With tasteMode 0 now applied, all 7 records count.
    m.RefreshCatalogue();
    for (int r = 0; r < m.rowCount(); ++r)
        QVERIFY(m.canFetchMore(m.index(r, 0)));
    QCOMPARE(m.VisCount(), 7);
    check();

    // Gives Charlie colour 100, so grouping by colour yields the no-colour group (id -2) first,
    // then Amber.
    c.exec(QStringLiteral(R"(UPDATE whisky SET "color" = 100 WHERE "wid" = 3)"));
    m.setViewChoices(groupedBy(21)); // colour: one record has one
    m.RefreshCatalogue();
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.nodeData(m.index(0, 0)).groupId, -2);
    QCOMPARE(m.nodeData(m.index(1, 0)).groupText, QStringLiteral("Amber"));
    check();
}

// A wanted wid set with setSelWID is emitted as recordSelectionRequested with the record's index
// once a refill shows it, and is then cleared to -1.
void TestCatalogueModel::selectionOfARecord()
{
    TestCatalogue c;
    fill(c);
    CatalogueModel m(c.session());
    QSignalSpy requested(&m, &CatalogueModel::recordSelectionRequested);
    m.setSelWID(5);
    m.RefreshCatalogue();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(m.nodeData(requested.at(0).at(0).value<QModelIndex>()).wid, 5);
    QCOMPARE(m.selWID(), -1);

    ViewChoices v;
    v.findText = QStringLiteral("Alpha");
    m.setViewChoices(v);
    m.setSelWID(5); // not matched by the search: stays set
    m.RefreshCatalogue();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(m.selWID(), 5);

    // Grouped: only found when its group is loaded.
    m.setViewChoices(groupedBy(16));
    m.RefreshCatalogue();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(m.selWID(), 5);
    // Glenlivet holds Alpha and Bravo, not Echo, so the wanted wid stays set.
    m.fetchMore(m.index(4, 0)); // Glenlivet
    QCOMPARE(m.selWID(), 5);
    // Row 1 is distillery 102, labelled "-1", which holds Echo; loading it makes the selection.
    m.fetchMore(m.index(1, 0)); // "-1": Echo
    QCOMPARE(requested.count(), 2);
    const QModelIndex echo = requested.at(1).at(0).value<QModelIndex>();
    QCOMPARE(m.nodeData(echo).wid, 5);
    QCOMPARE(echo.parent(), m.index(1, 0));
    QCOMPARE(m.selWID(), -1);
}

// Leaves an uncommitted update in the main transaction. readOther reads through the export
// transaction, which sees 0 (Bravo's stored rating) until RefreshCatalogue has committed the main
// transaction; afterwards it sees 42.
void TestCatalogueModel::refreshCommitsPendingEdits()
{
    TestCatalogue c;
    fill(c);
    auto &s = c.session();
    CatalogueModel m(s);
    m.RefreshCatalogue();
    // A quick edit left in the open transaction, as the rating keys do.
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "rating" = 42 WHERE "wid" = 2)"));
    s.MainQuery.execute();
    auto readOther = [&] {
        s.ExportTransaction.start();
        s.ExportQuery.setSql(QStringLiteral(R"(SELECT "rating" FROM whisky WHERE "wid" = 2)"));
        s.ExportQuery.open();
        const qint64 v = s.ExportQuery.asInteger(0);
        s.ExportQuery.close();
        s.ExportTransaction.commit();
        return v;
    };
    QCOMPARE(readOther(), 0);
    m.RefreshCatalogue();
    QCOMPARE(readOther(), 42);
    QCOMPARE(m.nodeData(m.indexOfRecord(2)).rating, qint16(42));
}

void TestCatalogueModel::failingRefillKeepsModelSound()
{
    TestCatalogue c;
    fill(c);
    // A stored volume of 0 makes the computed price per litre fail when its row is read.
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "volume") VALUES (8, 'Zulu', 10, 0))"));
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy requested(&m, &CatalogueModel::recordSelectionRequested);
    m.setSelWID(3); // read before the failure, but never shown selected
    try {
        m.RefreshCatalogue();
        // Reached only if the refill does not throw.
        QFAIL("no error");
    } catch (const db::DbError &e) {
        // The failure must be the division by zero of the computed price per litre; the message is
        // shown if the check fails.
        QVERIFY2(e.message().contains(QLatin1String("divide"), Qt::CaseInsensitive) ||
                     e.message().contains(QLatin1String("division"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
    }
    // The override cursor must be restored even though the refill threw.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // Zulu sorts last: the engine reads the seven records before it, and they stay.
    QCOMPARE(childWids(m, {}), std::set<int>({1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(requested.count(), 0);
    // The wanted record was read before the failure, yet it was never selected and is still
    // wanted.
    QCOMPARE(m.selWID(), 3);
    // The session is usable again once the record is mended.
    c.exec(QStringLiteral(R"(UPDATE whisky SET "volume" = 0.7 WHERE "wid" = 8)"));
    // Once Zulu has a volume, the refill reads all 8 rows and makes the pending selection.
    m.RefreshCatalogue();
    QCOMPARE(m.rowCount(), 8);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(m.selWID(), -1);
}

// Zulu, with volume 0, joins Glenlivet, so that group counts 3 and fails only when its records are
// read.
void TestCatalogueModel::failingExpansionKeepsRecordsRead()
{
    TestCatalogue c;
    fill(c);
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "volume", "distillery") VALUES (8, 'Zulu', 10, 0, 100))"));
    CatalogueModel m(c.session());
    ViewChoices v = groupedBy(16);
    v.SortField = 4; // price: the group list itself reads no price per litre
    m.setViewChoices(v);
    m.RefreshCatalogue();
    const QModelIndex glen = m.index(m.rowCount() - 1, 0);
    QCOMPARE(m.nodeData(glen).vcount, 3);
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    QSignalSpy loaded(&m, &CatalogueModel::groupLoaded);
    m.fetchMore(glen); // as the view asks: reported, not thrown
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QCOMPARE(loaded.count(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // Price 10 sorts first, so the failing record is the first row read: nothing joins the group.
    QCOMPARE(m.rowCount(glen), 0);
    // After the failure the group counts as fetched, so the view will not ask for it again.
    QVERIFY(!m.canFetchMore(glen));

    v.sortDescending = true; // now it is read last, after the two good records
    m.setViewChoices(v);
    m.RefreshCatalogue();
    const QModelIndex again = m.index(m.rowCount() - 1, 0);
    // Called directly, the expansion throws instead of emitting loadFailed, and it keeps the two
    // records read before Zulu.
    QVERIFY_THROWS_EXCEPTION(db::DbError, m.WhiskyTreeInitChildren(again));
    QCOMPARE(childWids(m, again), std::set<int>({1, 2}));
    // The half-loaded group must still leave the model consistent.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestCatalogueModel::cachedHeights()
{
    TestCatalogue c;
    fill(c);
    CatalogueModel m(c.session());
    m.setViewChoices(groupedBy(16));
    m.RefreshCatalogue();
    // From the checks that follow, records start at 220 and groups at 40, and neither is exact.
    m.setHeightEstimates(220, 40);
    const QModelIndex glen = m.index(4, 0);
    m.fetchMore(glen);
    QCOMPARE(m.rowHeight(glen), 40);
    QCOMPARE(m.data(m.index(0, 0, glen), Qt::SizeHintRole).toSize().height(), 220);
    QVERIFY(!m.isHeightExact(glen));

    int calls = 0;
    std::vector<int> levels;
    // Groups return 40; records return 200 plus their wid, so Alpha measures 201 and Bravo 202.
    const CatalogueModel::RowMeasure measure = [&](const CatalogueNodeData &d, int level,
                                                   RowShape &) {
        ++calls;
        levels.push_back(level);
        return d.isGroup() ? 40 : 200 + d.wid; // a group keeps its estimate
    };
    QSignalSpy changed(&m, &CatalogueModel::dataChanged);
    // The return value is the number of rows measured. All five groups are measured and reported
    // in one dataChanged covering rows 0 to 4.
    QCOMPARE(m.measureRows({}, 0, m.rowCount() - 1, measure), 5);
    // Measured at their estimate, the groups are told all the same: a view may hold an estimate
    // given out before the last setHeightEstimates().
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), m.index(0, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), m.index(4, 0));
    // Glenlivet's two records at level 1 give heights 201 and 202, in one dataChanged over both.
    QCOMPARE(m.measureRows(glen, 0, 1, measure), 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), m.index(0, 0, glen));
    QCOMPARE(changed.at(1).at(1).value<QModelIndex>(), m.index(1, 0, glen));
    QCOMPARE(m.rowHeight(m.index(0, 0, glen)), 201);
    QCOMPARE(m.data(m.index(1, 0, glen), CatalogueModel::RowHeightRole).toInt(), 202);
    QCOMPARE(levels, std::vector<int>({0, 0, 0, 0, 0, 1, 1}));
    // Rows with exact heights are skipped, so the measure still has 7 calls: five groups and two
    // records.
    QCOMPARE(m.measureRows(glen, 0, 1, measure), 0); // already exact
    QCOMPARE(calls, 7);

    // Every height becomes inexact, but the old values remain readable.
    m.invalidateHeights();
    QVERIFY(!m.isHeightExact(m.index(0, 0, glen)));
    QCOMPARE(m.rowHeight(m.index(0, 0, glen)), 201); // the old height stands in until measured
    QCOMPARE(m.measureRows(glen, 0, 1, measure), 2);
    QCOMPARE(m.measureRows({}, 0, 4, measure), 5);
    // Measured again at the same heights, nothing changed, so no further dataChanged is emitted.
    QCOMPARE(changed.count(), 2); // measured again at the heights they had: nothing to tell
}

// Runs every private slot of TestCatalogueModel as a test function.
QTEST_MAIN(TestCatalogueModel)
#include "tst_cataloguemodel.moc"
