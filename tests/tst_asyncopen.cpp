#include "FirebirdServer.h"
#include "TestCatalogue.h"

#include "Catalogue.h"
#include "CatalogueModel.h"
#include "DbError.h"
#include "ErrorKind.h"
#include "QueryBuilder.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <optional>

namespace {

constexpr int Records = 300;
constexpr int DistilleryField = 16;
constexpr int WaitMs = 30000;
// Far below what the long statement takes: only a cancelled engine returns this soon.
constexpr qint64 CancelledWithinMs = 5000;

// Counts rows of a cross join of the system tables: hours of engine work before its one row.
const QString EndlessSql = QStringLiteral(
    "SELECT COUNT(*) FROM rdb$fields a CROSS JOIN rdb$fields b CROSS JOIN rdb$fields c "
    "CROSS JOIN rdb$fields d");

// Records 1..300 named "Whisky 001 Alpha", "Whisky 002 Bravo", ... over three distilleries
// (every seventh has none).
void fill(TestCatalogue &c)
{
    auto &s = c.session();
    for (int d = 0; d < 3; ++d)
        c.exec(QStringLiteral(
                   R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (%1, 'Distillery %1'))")
                   .arg(100 + d));
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "distillery", "nose") VALUES (?, ?, ?, ?))"));
    for (int w = 1; w <= Records; ++w) {
        s.MainQuery.setParam(0, w);
        s.MainQuery.setParam(1,
                             QStringLiteral("Whisky %1 %2")
                                 .arg(w, 3, 10, QLatin1Char('0'))
                                 .arg(w % 2 ? QStringLiteral("Alpha") : QStringLiteral("Bravo")));
        s.MainQuery.setParam(2, w % 7 == 0 ? QVariant() : QVariant(100 + w % 3));
        s.MainQuery.setParam(3, QStringLiteral("Peat and smoke %1").arg(w));
        s.MainQuery.execute();
    }
    s.MainTransaction.commit();
}

ViewChoices searchFor(const QString &text, int groupField = -1)
{
    ViewChoices v;
    v.findText = text;
    v.GroupField = groupField;
    return v;
}

// Everything a user sees of the top level: rows with counts, and VisCount.
QStringList picture(const CatalogueModel &m)
{
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r)
        rows << m.data(m.index(r, 0)).toString();
    rows << QStringLiteral("VisCount %1").arg(m.VisCount());
    return rows;
}

// The whole refill the foreground way, for comparison.
QStringList refilledNow(TestCatalogue &c, const ViewChoices &choices, int selWID = -1)
{
    CatalogueModel m(c.session());
    m.setViewChoices(choices);
    m.setSelWID(selWID);
    m.RefreshCatalogue();
    m.finishLoading();
    return picture(m);
}

// Waits for a background open's result to be called back from its thread.
bool waitFor(const std::atomic<bool> &flag)
{
    QElapsedTimer clock;
    clock.start();
    while (!flag && clock.elapsed() < WaitMs)
        QThread::yieldCurrentThread();
    return flag;
}

} // namespace

Q_DECLARE_METATYPE(ViewChoices)

class TestAsyncOpen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cancelStopsTheEngine_data();
    void cancelStopsTheEngine();
    void lateCancelIsHarmless_data();
    void lateCancelIsHarmless();
    void failureInTheBackground();
    void rowsStayUntilOpened_data();
    void rowsStayUntilOpened();
    void cancelledRefillNeverShows_data();
    void cancelledRefillNeverShows();
    void closingDuringOpen();
    void changedMeanwhileShows_data();
    void changedMeanwhileShows();
    void transactionEndedUnderOpen();
    void realFailureIsReported_data();
    void realFailureIsReported();
    void onAServer();

private:
    std::unique_ptr<TestCatalogue> m_catalogue;
};

void TestAsyncOpen::initTestCase()
{
    m_catalogue = std::make_unique<TestCatalogue>();
    fill(*m_catalogue);
}

void TestAsyncOpen::cancelStopsTheEngine_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("closing the query") << true;
    QTest::newRow("cancelling, then waiting") << false;
}

// The engine stops a statement at work at once; its transaction stays usable.
void TestAsyncOpen::cancelStopsTheEngine()
{
    QFETCH(bool, byClose);
    auto &s = m_catalogue->session();
    db::Query q(s.ReadTransaction);
    q.setSql(EndlessSql);
    std::atomic<bool> opened = false;
    q.openInBackground([&] { opened = true; });
    QVERIFY(q.isOpening());
    QVERIFY(q.isOpen());
    QElapsedTimer clock;
    clock.start();
    if (byClose) {
        q.close();
    } else {
        q.cancelOpening();
        try {
            q.waitOpened();
            QFAIL("the statement ran to its end");
        } catch (const db::DbError &e) {
            QCOMPARE(db::KindOf(e), db::ErrorKind::Cancelled);
        }
    }
    QVERIFY2(clock.elapsed() < CancelledWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(opened);
    QVERIFY(!q.isOpening());
    QVERIFY(!q.isOpen());
    QVERIFY(s.ReadTransaction.isActive());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM whisky"));
    q.open();
    QCOMPARE(q.asInteger(0), Records);
    q.close();
}

void TestAsyncOpen::lateCancelIsHarmless_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("closed after the first row came") << true;
    QTest::newRow("cancelled after the first row came") << false;
}

// A cancel that comes when the engine has already finished must not fail the next call.
void TestAsyncOpen::lateCancelIsHarmless()
{
    QFETCH(bool, byClose);
    auto &s = m_catalogue->session();
    db::Query q(s.ReadTransaction);
    q.setSql(QStringLiteral(R"(SELECT "wid" FROM whisky ORDER BY "wid")"));
    std::atomic<bool> opened = false;
    q.openInBackground([&] { opened = true; });
    QVERIFY(waitFor(opened));
    if (byClose) {
        q.close();
    } else {
        s.CatalogueDb.cancelOperation();
        q.waitOpened();
        QCOMPARE(q.asInteger(0), 1);
        q.next();
        QCOMPARE(q.asInteger(0), 2);
    }
    QCOMPARE(m_catalogue->scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")),
             QString::number(Records));
    QVERIFY(s.ReadTransaction.isActive());
}

// A statement failing in the engine: the failure is told where the query is waited for, and the
// transaction is rolled back there, as open() does.
void TestAsyncOpen::failureInTheBackground()
{
    auto &s = m_catalogue->session();
    db::Query q(s.ReadTransaction);
    q.setSql(QStringLiteral(R"(SELECT 1 / ("wid" - 5) FROM whisky ORDER BY 1)"));
    std::atomic<bool> opened = false;
    q.openInBackground([&] { opened = true; });
    QVERIFY(waitFor(opened));
    try {
        q.waitOpened();
        QFAIL("no failure");
    } catch (const db::DbError &e) {
        QCOMPARE(db::KindOf(e), db::ErrorKind::Other);
        QVERIFY2(e.message().contains(QStringLiteral("divi")), qPrintable(e.message()));
    }
    QVERIFY(!s.ReadTransaction.isActive());
    QVERIFY(!q.isOpen());
}

void TestAsyncOpen::rowsStayUntilOpened_data()
{
    QTest::addColumn<ViewChoices>("choices");
    QTest::addColumn<int>("selWID");
    QTest::newRow("search") << searchFor(QStringLiteral("Alpha")) << 297;
    QTest::newRow("search, grouped") << searchFor(QStringLiteral("Alpha"), DistilleryField) << -1;
    QTest::newRow("everything") << searchFor(QString()) << 2;
}

// The rows shown stay until the background statement has its first row; then the tree, its
// counts and its selection are those of a refill in the foreground.
void TestAsyncOpen::rowsStayUntilOpened()
{
    QFETCH(ViewChoices, choices);
    QFETCH(int, selWID);
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    // The tester expands groups from inside its reset handler, before it counts the reset as
    // done; it watches the flat lists.
    std::optional<QAbstractItemModelTester> tester;
    if (choices.GroupField < 0)
        tester.emplace(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setViewChoices(searchFor(QStringLiteral("Whisky 01")));
    m.RefreshCatalogue();
    m.finishLoading();
    const QStringList before = picture(m);
    QCOMPARE(m.rowCount(), 10);

    QSignalSpy resets(&m, &CatalogueModel::modelReset);
    QSignalSpy shown(&m, &CatalogueModel::refillShown);
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    QSignalSpy selected(&m, &CatalogueModel::recordSelectionRequested);
    m.setViewChoices(choices);
    m.setSelWID(selWID);
    m.refillInBackground();
    // The result comes by the event loop, never inside the call.
    QVERIFY(m.isOpening());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(picture(m), before);
    QVERIFY(m.index(0, 0).isValid());

    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, WaitMs);
    QCOMPARE(resets.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m.isLoading(), WaitMs);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(picture(m), refilledNow(c, choices, selWID));
    if (selWID > 0) {
        QCOMPARE(selected.count(), 1);
        QCOMPARE(m.nodeData(selected.at(0).at(0).value<QModelIndex>()).wid, selWID);
    }
    // The refill's notes are read for its rows.
    if (choices.GroupField < 0) {
        m.ensureNotes({}, 0, 0);
        QVERIFY(m.hasNotes(m.index(0, 0)));
    }
}

void TestAsyncOpen::cancelledRefillNeverShows_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("a key press, then the next search") << 0;
    QTest::newRow("the next search at once") << 1;
    QTest::newRow("a refill in the foreground") << 2;
}

// A refill cancelled before its rows came never shows them, the next one's rows come, and no
// error is told.
void TestAsyncOpen::cancelledRefillNeverShows()
{
    QFETCH(int, how);
    TestCatalogue &c = *m_catalogue;
    const ViewChoices alpha = searchFor(QStringLiteral("Alpha"), DistilleryField);
    const ViewChoices bravo = searchFor(QStringLiteral("Bravo"));
    CatalogueModel m(c.session());
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&m, &CatalogueModel::modelReset);
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    m.setViewChoices(alpha);
    m.refillInBackground();
    QVERIFY(m.isOpening());
    if (how == 0) {
        m.cancelLoading();
        QVERIFY(!m.isOpening());
        QVERIFY(!m.isLoading());
    }
    m.setViewChoices(bravo);
    if (how == 2) {
        m.RefreshCatalogue();
    } else {
        QSignalSpy shown(&m, &CatalogueModel::refillShown);
        m.refillInBackground();
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, WaitMs);
    }
    m.finishLoading();
    // Anything the cancelled one left on its way has arrived by now.
    QSignalSpy later(&m, &CatalogueModel::modelReset);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(later.count(), 0);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(picture(m), refilledNow(c, bravo));
}

// Closing the catalogue during a background refill is silent and leaves it closed; while the
// engine works on a long statement, closing stops it at once.
void TestAsyncOpen::closingDuringOpen()
{
    TestCatalogue c;
    fill(c);
    auto &s = c.session();
    {
        CatalogueModel m(s);
        QSignalSpy failed(&m, &CatalogueModel::loadFailed);
        m.setViewChoices(searchFor(QStringLiteral("Alpha")));
        m.refillInBackground();
        s.CatalogueDb.disconnect();
        QVERIFY(!s.CatalogueDb.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!m.isOpening(), WaitMs);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(m.rowCount(), 0);
    }
    s.CatalogueDb.connect();
    // Something pending in the other transaction, rolled back with the close.
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "rating" = 1 WHERE "wid" = 1)"));
    s.MainQuery.execute();
    db::Query endless(s.ReadTransaction);
    endless.setSql(EndlessSql);
    endless.openInBackground([] {});
    QElapsedTimer clock;
    clock.start();
    s.CatalogueDb.disconnect();
    QVERIFY2(clock.elapsed() < CancelledWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!s.CatalogueDb.isConnected());
    QVERIFY(!endless.isOpen());
    QVERIFY(!s.MainTransaction.isActive());
}

// A failing read elsewhere ends the shared read transaction and the statement with it: said as
// a failure, the rows shown stay, the next refill reads them all.
void TestAsyncOpen::transactionEndedUnderOpen()
{
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    QSignalSpy resets(&m, &CatalogueModel::modelReset);
    m.setViewChoices(searchFor(QStringLiteral("Alpha")));
    m.refillInBackground();
    auto &q = c.session().ReadQuery;
    q.setSql(QStringLiteral("SELECT \"nothing\" FROM whisky"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.open());
    QTRY_VERIFY_WITH_TIMEOUT(!m.isOpening(), WaitMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(resets.count(), 0);
    QSignalSpy shown(&m, &CatalogueModel::refillShown);
    m.refillInBackground();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, WaitMs);
    m.finishLoading();
    QCOMPARE(m.VisCount(), Records / 2);
}

void TestAsyncOpen::realFailureIsReported_data()
{
    QTest::addColumn<int>("wid");
    QTest::newRow("on the first row, in the engine's open") << 1;
    QTest::newRow("on a later row, while streaming") << 5;
}

// The engine failing on a row (a price per litre of a bottle of no volume) is told with its own
// words, and the tree holds what a refill in the foreground holds after the same failure.
void TestAsyncOpen::realFailureIsReported()
{
    QFETCH(int, wid);
    TestCatalogue c;
    fill(c);
    c.exec(QStringLiteral(R"(UPDATE whisky SET "price" = 10, "volume" = 0 WHERE "wid" = %1)")
               .arg(wid));
    auto &s = c.session();
    QString foreground;
    QStringList left;
    {
        CatalogueModel m(s);
        try {
            m.RefreshCatalogue();
            m.finishLoading();
        } catch (const db::DbError &e) {
            foreground = e.message();
        }
        left = picture(m);
    }
    QVERIFY(!foreground.isEmpty());
    CatalogueModel m(s);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    m.refillInBackground();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, WaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), foreground);
    QVERIFY(!m.isOpening());
    QVERIFY(!m.isLoading());
    QCOMPARE(picture(m), left);
    QVERIFY(!s.ReadTransaction.isActive());
}

// Through the client library to a server: the engine's work is cancelled over the wire, and a
// background refill shows its rows.
void TestAsyncOpen::onAServer()
{
    FirebirdServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    db::CatalogueSession s;
    QString failure;
    QCOMPARE(db::CreateOrOpenCatalogue(
                 s, server.databasePath(QStringLiteral("async.wdb")), TestCatalogue::Version,
                 server.user(), [](const QString &m) { qWarning("%s", qPrintable(m)); }, &failure),
             0);
    for (int w = 1; w <= 3; ++w) {
        s.MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (%1, 'Glen %1'))").arg(w));
        s.MainQuery.execute();
    }
    s.MainTransaction.commit();

    db::Query endless(s.ReadTransaction);
    endless.setSql(EndlessSql);
    endless.openInBackground([] {});
    QElapsedTimer clock;
    clock.start();
    endless.close();
    QVERIFY2(clock.elapsed() < CancelledWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(s.ReadTransaction.isActive());

    CatalogueModel m(s);
    QSignalSpy shown(&m, &CatalogueModel::refillShown);
    QSignalSpy failed(&m, &CatalogueModel::loadFailed);
    m.setViewChoices(searchFor(QStringLiteral("Glen 2")));
    m.refillInBackground();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, WaitMs);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(picture(m), (QStringList{QStringLiteral("Glen 2"), QStringLiteral("VisCount 1")}));
    s.CatalogueDb.disconnect();
}

void TestAsyncOpen::changedMeanwhileShows_data()
{
    QTest::addColumn<ViewChoices>("choices");
    QTest::addColumn<bool>("quickEdit"); // else the record is read again and placed
    QTest::newRow("grouped, placed") << searchFor(QString(), DistilleryField) << false;
    QTest::newRow("grouped, quick edit") << searchFor(QString(), DistilleryField) << true;
    QTest::newRow("search, placed") << searchFor(QStringLiteral("Alpha")) << false;
}

// A record changed while the statement of a background refill had already read its rows: the
// refill shows what a refill made after the change shows, not the rows from before it.
void TestAsyncOpen::changedMeanwhileShows()
{
    QFETCH(ViewChoices, choices);
    QFETCH(bool, quickEdit);
    TestCatalogue &c = *m_catalogue;
    CatalogueModel m(c.session());
    m.setViewChoices(choices);
    m.RefreshCatalogue();
    m.finishLoading();
    const auto restore = qScopeGuard([&c] {
        c.exec(QStringLiteral(
            R"(UPDATE whisky SET "distillery" = NULL, "name" = 'Whisky 007 Alpha', "bookmark" = 0 WHERE "wid" = 7)"));
    });
    m.refillInBackground();
    QElapsedTimer clock;
    clock.start();
    while (!m.hasOpened() && clock.elapsed() < WaitMs)
        QThread::yieldCurrentThread();
    QVERIFY(m.hasOpened());
    if (quickEdit) {
        c.exec(QStringLiteral(R"(UPDATE whisky SET "bookmark" = 1 WHERE "wid" = 7)"));
        c.exec(QStringLiteral(R"(UPDATE whisky SET "distillery" = 101 WHERE "wid" = 7)"));
        m.changeNodeData(m.index(0, 0), [](CatalogueNodeData &) {});
    } else {
        c.exec(QStringLiteral(
            R"(UPDATE whisky SET "distillery" = 101, "name" = 'Whisky 007 Bravo' WHERE "wid" = 7)"));
        m.refreshRecord(7);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m.isOpening() && !m.isLoading(), WaitMs);
    m.finishLoading();
    QCOMPARE(picture(m), refilledNow(c, choices));
}

QTEST_MAIN(TestAsyncOpen)
#include "tst_asyncopen.moc"
