/*
 * Checks the database layer against a fresh TestCatalogue in each test, so no state passes from
 * one test to the next. The usual order is setSql, then setParam if needed, then either execute
 * for statements, or open, reads, next and close for queries, all on the session's MainQuery under
 * its MainTransaction. The tests require that the first statement starts the transaction, that an
 * error while preparing or fetching rolls it back and closes the query, and that text, binary and
 * date parameters come back unchanged. They also cover reading columns by index or by name, and
 * refusing a file that is not a catalogue; the expected failures all raise DbError.
 */
#include "TestCatalogue.h"

#include "DbError.h"

#include <QRandomGenerator>
#include <QTest>

using namespace db;

class TestDbLayer : public QObject {
    Q_OBJECT
private slots:
    void executingStartsTransactionAndCommitOfInactiveDoesNothing();
    void failingStatementRollsBackWithEngineMessage();
    void fetchErrorRollsBack();
    void textBlobsRoundTrip();
    void binaryBlobOfSeveralMegabytes();
    void readColumnsByNameAndKind();
    void lazyBlobColumns();
    void dateParameterAsText();
    void notACatalogue();
};

void TestDbLayer::executingStartsTransactionAndCommitOfInactiveDoesNothing()
{
    TestCatalogue c;
    auto &s = c.session();
    // Committing first means the checks below start from an inactive transaction, whatever state
    // the fresh catalogue was in.
    s.MainTransaction.commit();
    QVERIFY(!s.MainTransaction.isActive());
    s.MainTransaction.commit(); // inactive: nothing
    s.MainQuery.setSql(QStringLiteral("SELECT COUNT(*) FROM WHISKY"));
    // Opening a query with no active transaction is expected to start one by itself; the count is
    // 0 because nothing has been inserted yet.
    s.MainQuery.open();
    QVERIFY(s.MainTransaction.isActive());
    QCOMPARE(s.MainQuery.asInteger(0), 0);
    s.MainQuery.close();
    QVERIFY(s.MainTransaction.isActive()); // closing leaves the transaction open
}

void TestDbLayer::failingStatementRollsBackWithEngineMessage()
{
    TestCatalogue c;
    auto &s = c.session();
    s.MainQuery.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'kept'))"));
    s.MainQuery.execute();
    // Row 1 is committed so it must survive the rollback checked below; row 2 stays pending in the
    // open transaction.
    s.MainTransaction.commit();
    s.MainQuery.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(2, 'lost'))"));
    s.MainQuery.execute();
    s.MainQuery.setSql(QStringLiteral("SELECT * FROM no_such_table"));
    try {
        s.MainQuery.open();
        // QFAIL returns from the test, so reaching it means open did not throw.
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
    }
    QVERIFY(!s.MainTransaction.isActive());
    // LIST joins every stored name, so a result of just "kept" shows that the failed open also
    // rolled back the pending row 2.
    QCOMPARE(c.scalar(QStringLiteral("SELECT LIST(\"name\") FROM whisky")), QStringLiteral("kept"));
}

void TestDbLayer::fetchErrorRollsBack()
{
    TestCatalogue c;
    // The row is inserted with volume 0 through c.exec, not through MainQuery; the test expects
    // reading "ppl" for it to fail during open.
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "volume", "price") VALUES(1, 'zero', 0, 10))"));
    auto &s = c.session();
    s.MainQuery.setSql(QStringLiteral(R"(SELECT "ppl" FROM whisky)"));
    QVERIFY_THROWS_EXCEPTION(DbError, s.MainQuery.open());
    // An error raised while fetching, not only while preparing, must also end the transaction and
    // leave the query closed.
    QVERIFY(!s.MainTransaction.isActive());
    QVERIFY(!s.MainQuery.isOpen());
}

void TestDbLayer::textBlobsRoundTrip()
{
    TestCatalogue c;
    auto &s = c.session();
    // CRLF, accented Latin letters and characters beyond Latin-1 are mixed, so any lossy encoding
    // on the way into or out of the text blob changes the comparison.
    const QString note = QStringLiteral("Rauch, Torf – crème brûlée\r\nÆrø ✓ 日本");
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "nose") VALUES(1, 'x', :NEWDATA))"));
    s.MainQuery.setParam(QStringLiteral("NEWDATA"), note);
    s.MainQuery.execute();
    s.MainTransaction.commit();
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "nose" FROM whisky)")), note);
    // The engine sees the text as text: CONTAINING finds it without regard to case.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "wid" FROM whisky WHERE "nose" CONTAINING 'TORF')")),
             QStringLiteral("1"));
}

void TestDbLayer::binaryBlobOfSeveralMegabytes()
{
    TestCatalogue c;
    auto &s = c.session();
    // 5 MiB plus 17 bytes: the odd length makes a lost or padded tail change the size, so the
    // final comparison fails.
    QByteArray data(5 * 1024 * 1024 + 17, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    QRandomGenerator gen(42);
    for (auto &b : data)
        b = char(gen.bounded(256));
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO images ("imgid", "transparent", "imgdata") VALUES(1, 0, :IMGDATA))"));
    s.MainQuery.setParam(QStringLiteral("IMGDATA"), data);
    s.MainQuery.execute();
    s.MainTransaction.commit();
    s.MainQuery.setSql(QStringLiteral(R"(SELECT "imgdata" FROM images WHERE "imgid" = 1)"));
    s.MainQuery.open();
    QCOMPARE(s.MainQuery.asBytes(0), data);
    s.MainQuery.close();
}

void TestDbLayer::readColumnsByNameAndKind()
{
    TestCatalogue c;
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "strength", "volume", "dateadded") VALUES(5, 'Ardbeg', 129.99, 46, 0.75, '2012-12-24'))"));
    auto &s = c.session();
    s.MainQuery.setSql(QStringLiteral(
        R"(SELECT w."wid", w."name", w."price", w."strength", w."ppl", w."dateadded", w."img" AS Aimg FROM whisky w)"));
    s.MainQuery.open();
    QVERIFY(!s.MainQuery.eof());
    // Names are matched without regard to case: "wid" and "NAME" both find their columns, though
    // the select names them in lower case.
    QCOMPARE(s.MainQuery.asInteger(QStringLiteral("wid")), 5);
    QCOMPARE(s.MainQuery.asString(QStringLiteral("NAME")), QStringLiteral("Ardbeg"));
    // asString of numeric columns gives the plain value, 129.99 and 46, with no padding and no
    // trailing zeros.
    QCOMPARE(s.MainQuery.asString(QStringLiteral("price")), QStringLiteral("129.99"));
    QCOMPARE(s.MainQuery.asString(QStringLiteral("strength")), QStringLiteral("46"));
    QCOMPARE(s.MainQuery.asDouble(QStringLiteral("ppl")), 173.32);
    QCOMPARE(s.MainQuery.asDate(QStringLiteral("dateadded")), QDate(2012, 12, 24));
    // The alias Aimg is found as "aimg"; no picture was inserted, so it is null, and asString then
    // gives an empty QString.
    QVERIFY(s.MainQuery.isNull(QStringLiteral("aimg")));
    QCOMPARE(s.MainQuery.asString(QStringLiteral("aimg")), QString());
    // An unknown name raises DbError rather than returning a default.
    QVERIFY_THROWS_EXCEPTION(DbError, s.MainQuery.asString(QStringLiteral("nothing")));
    // Only one row exists, so a single next reaches eof.
    s.MainQuery.next();
    QVERIFY(s.MainQuery.eof());
    s.MainQuery.close();
}

void TestDbLayer::lazyBlobColumns()
{
    TestCatalogue c;
    auto &s = c.session();
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "taste") VALUES(1, 'x', :NEWDATA))"));
    s.MainQuery.setParam(QStringLiteral("NEWDATA"), QStringLiteral("sweet"));
    s.MainQuery.execute();
    s.MainQuery.setSql(QStringLiteral(R"(SELECT "taste", "nose" FROM whisky)"));
    // With blob fetching turned off, the "taste" text must still be read as "sweet".
    s.MainQuery.setFetchBlobs(false);
    s.MainQuery.open();
    QCOMPARE(s.MainQuery.asString(0), QStringLiteral("sweet"));
    QVERIFY(s.MainQuery.isNull(1));
    s.MainQuery.close();
    s.MainQuery.setFetchBlobs(true);
}

void TestDbLayer::dateParameterAsText()
{
    TestCatalogue c;
    auto &s = c.session();
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'x'))"));
    // Day.month.year, month/day/year and ISO forms of one date; each must read back as 24 December
    // 2012.
    const QStringList forms{QStringLiteral("24.12.2012"), QStringLiteral("12/24/2012"),
                            QStringLiteral("2012-12-24")};
    for (const QString &form : forms) {
        s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "datetasted" = ? WHERE "wid" = 1)"));
        s.MainQuery.setParam(0, form);
        s.MainQuery.execute();
        s.MainTransaction.commit();
        s.MainQuery.setSql(QStringLiteral(R"(SELECT "datetasted" FROM whisky)"));
        s.MainQuery.open();
        QCOMPARE(s.MainQuery.asDate(0), QDate(2012, 12, 24));
        s.MainQuery.close();
    }
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "datetasted" = ? WHERE "wid" = 1)"));
    // Were this text spliced into the SQL, it would end the literal and add a DELETE; bound as a
    // value, it is only an invalid date, so execute throws and the one row remains.
    s.MainQuery.setParam(0, QStringLiteral("'); DELETE FROM whisky; --"));
    QVERIFY_THROWS_EXCEPTION(DbError, s.MainQuery.execute());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("1"));
}

void TestDbLayer::notACatalogue()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.wdb"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' give a file that exists and has content but is not a catalogue.
    f.write(QByteArray(8192, 'x'));
    f.close();
    CatalogueSession s;
    s.CatalogueDb.setDatabaseName(path);
    // A failed connect must raise DbError and leave the session disconnected.
    QVERIFY_THROWS_EXCEPTION(DbError, s.CatalogueDb.connect());
    QVERIFY(!s.CatalogueDb.isConnected());
}

QTEST_GUILESS_MAIN(TestDbLayer)
#include "tst_dblayer.moc"
