/*
 * Checks how the session's parts share one catalogue: MainQuery writes under MainTransaction,
 * while ReadQuery, LoadPicture and LoadLookupList read, DdlScript runs scripts, and
 * ScopedTransaction holds MainTransaction for one unit of work. Rows are added with the local
 * insert helper and looked at afterwards with names, which reads through c.scalar. The tests
 * require that reads neither commit nor roll back pending writes, that ReadQuery sees only
 * committed rows and cannot write, that MainTransaction is inactive once a ScopedTransaction is
 * gone, however its work ended, and that statement text keeps an embedded NUL.
 */
#include "TestCatalogue.h"

#include "DataAccess.h"
#include "DbError.h"

#include <QTest>
#include <functional>

using namespace db;

class TestDbTransactions : public QObject {
    Q_OBJECT
private slots:
    void readsLeavePendingWorkAlone_data();
    void readsLeavePendingWorkAlone();
    void readTransactionSeesCommittedOnlyAndWritesNothing();
    void scopedTransaction_data();
    void scopedTransaction();
    void statementTextKeepsItsNul();
};

namespace {

QString names(TestCatalogue &c)
{
    // Names in "wid" order joined by commas; the tests expect an empty table to give an empty
    // QString.
    return c.scalar(QStringLiteral(
        R"(SELECT LIST("name", ',') FROM (SELECT "name" FROM whisky ORDER BY "wid"))"));
}

void insert(CatalogueSession &s, int wid, const char *name)
{
    // The name is pasted into the SQL as it stands, so callers pass plain literals without quotes;
    // the insert is left pending in MainTransaction for the caller to commit or roll back.
    s.MainQuery.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, '%2'))")
                           .arg(wid)
                           .arg(QLatin1String(name)));
    s.MainQuery.execute();
}

} // namespace

using Read = std::function<void(CatalogueSession &)>;
// Registers the std::function alias so that QTest data columns can hold it.
Q_DECLARE_METATYPE(Read)

void TestDbTransactions::readsLeavePendingWorkAlone_data()
{
    QTest::addColumn<Read>("read");
    QTest::addColumn<bool>("fails");
    // Each row is a read made through some path other than MainQuery, plus whether that read is
    // expected to throw.
    QTest::newRow("picture") << Read([](CatalogueSession &s) {
        QCOMPARE(LoadPicture(s, 1), QByteArray("picture bytes"));
    }) << false;
    QTest::newRow("lookup list") << Read([](CatalogueSession &s) {
        LookupList list;
        LoadLookupList(s.ReadQuery, list, LookupKind::Location);
        QCOMPARE(list.size(), size_t(11));
    }) << false;
    QTest::newRow("failing read") << Read([](CatalogueSession &s) {
        s.ReadQuery.setSql(QStringLiteral("SELECT * FROM no_such_table"));
        s.ReadQuery.open();
    }) << true;
}

// A pending edit is neither committed nor rolled back by a read made meanwhile, failing or not.
void TestDbTransactions::readsLeavePendingWorkAlone()
{
    QFETCH(Read, read);
    QFETCH(bool, fails);
    TestCatalogue c;
    auto &s = c.session();
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO images ("imgid", "transparent", "imgdata") VALUES(1, 0, :IMGDATA))"));
    s.MainQuery.setParam(QStringLiteral("IMGDATA"), QByteArray("picture bytes"));
    s.MainQuery.execute();
    s.MainTransaction.commit();

    // A QVERIFY inside the lambda returns only from the lambda; the failure is still recorded, but
    // the test goes on to the checks after it.
    const auto readOnce = [&] {
        if (fails)
            QVERIFY_THROWS_EXCEPTION(DbError, read(s));
        else
            read(s);
    };
    readOnce(); // with nothing pending, the read starts no write transaction
    QVERIFY(!s.MainTransaction.isActive());

    insert(s, 1, "Pending");
    // starts() is taken before the read and compared after it, so a commit followed by a fresh
    // start would show even though isActive stays true.
    const quint64 starts = s.MainTransaction.starts();
    readOnce();
    QVERIFY(s.MainTransaction.isActive());
    QCOMPARE(s.MainTransaction.starts(), starts);
    s.MainTransaction.rollback();
    // The rollback must remove the pending row, which shows the read committed nothing.
    QCOMPARE(names(c), QString());
}

void TestDbTransactions::readTransactionSeesCommittedOnlyAndWritesNothing()
{
    TestCatalogue c;
    auto &s = c.session();
    auto count = [&s] {
        s.ReadQuery.setSql(QStringLiteral("SELECT COUNT(*) FROM whisky"));
        s.ReadQuery.open();
        const qint64 n = s.ReadQuery.asInteger(0);
        s.ReadQuery.close();
        return n;
    };
    insert(s, 1, "First");
    // The count comes from ReadQuery while row 1 is still pending in MainTransaction.
    QCOMPARE(count(), 0); // pending in the write transaction: not seen, and not waited for
    s.MainTransaction.commit();
    QCOMPARE(count(), 1); // read committed: the open read transaction sees the commit
    s.ReadQuery.setSql(QStringLiteral(R"(DELETE FROM whisky)"));
    // ReadQuery must refuse to write, and the committed row stays.
    QVERIFY_THROWS_EXCEPTION(DbError, s.ReadQuery.execute());
    QCOMPARE(names(c), QStringLiteral("First"));
}

using Work = std::function<void(CatalogueSession &, ScopedTransaction &)>;
Q_DECLARE_METATYPE(Work)

void TestDbTransactions::scopedTransaction_data()
{
    QTest::addColumn<Work>("work");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("stored");

    // Each row gives the work done inside a ScopedTransaction, whether DbError should leave the
    // scope, and the names expected afterwards.
    QTest::newRow("committed") << Work([](CatalogueSession &s, ScopedTransaction &t) {
        insert(s, 2, "A");
        insert(s, 3, "B");
        t.commit();
    }) << false << "Kept,A,B";
    QTest::newRow("left by an error") << Work([](CatalogueSession &s, ScopedTransaction &) {
        insert(s, 2, "A");
        // Leaving the scope through the exception, without a commit, must discard row 2.
        throw DbError(QStringLiteral("failed half way"));
    }) << true << "Kept";
    QTest::newRow("a commit from outside waits for the holder")
        << Work([](CatalogueSession &s, ScopedTransaction &t) {
               insert(s, 2, "A");
               // A commit made while t holds the transaction must not take effect; t.rollback then
               // discards rows 2 and 3 alike.
               s.MainTransaction.commit(); // a refill in the middle of an import
               insert(s, 3, "B");
               t.rollback();
           })
        << false << "Kept";
    QTest::newRow("rolled back half way, the rest is not committed")
        << Work([](CatalogueSession &s, ScopedTransaction &t) {
               insert(s, 2, "A");
               s.MainQuery.setSql(QStringLiteral("SELECT * FROM no_such_table"));
               try {
                   // The failed open rolls back row 2; t.commit after row 3 must then raise
                   // DbError rather than commit row 3 on its own.
                   s.MainQuery.open();
               } catch (const DbError &) {
               }
               insert(s, 3, "B");
               t.commit();
           })
        << true << "Kept";
}

void TestDbTransactions::scopedTransaction()
{
    QFETCH(Work, work);
    QFETCH(bool, throws);
    QFETCH(QString, stored);
    TestCatalogue c;
    auto &s = c.session();
    insert(s, 1, "Kept");
    s.MainTransaction.commit();
    bool threw = false;
    try {
        // t is declared inside the try, so its destructor runs before the catch and before the
        // isActive check.
        ScopedTransaction t(s.MainTransaction);
        work(s, t);
    } catch (const DbError &) {
        threw = true;
    }
    QCOMPARE(threw, throws);
    QVERIFY(!s.MainTransaction.isActive());
    QCOMPARE(names(c), stored);
}

// The text goes with its length: a NUL inside a literal neither cuts the statement nor turns it
// into a syntax error at a nonsense position.
void TestDbTransactions::statementTextKeepsItsNul()
{
    TestCatalogue c;
    auto &s = c.session();
    // QChar(0) sits in the middle of the literal; any step that ends the text at NUL would cut the
    // statement after "Before".
    const QString name = QStringLiteral("Before") + QChar(0) + QStringLiteral("After");
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, '%1'))").arg(name));
    s.MainQuery.execute();
    // The procedure body carries the same NUL through DdlScript, and selecting from P_NUL checks
    // that it was kept.
    s.DdlScript.execute(
        QStringLiteral("CREATE PROCEDURE P_NUL RETURNS (T VARCHAR(20)) AS BEGIN T = '") + name +
        QStringLiteral("'; SUSPEND; END"));
    s.MainTransaction.commit();
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky)")), name);
    QCOMPARE(c.scalar(QStringLiteral("SELECT T FROM P_NUL")), name);
}

QTEST_GUILESS_MAIN(TestDbTransactions)
#include "tst_dbtransactions.moc"
