/*
 * Runs database tests against a Firebird server that initTestCase starts, covering the parsing of
 * server connection strings, creating and reopening a catalogue over the network, refused logins,
 * update conflicts between two sessions, change events on a shared catalogue, and the loss and
 * return of the server. Tests get sessions through open(), which creates the named catalogue on
 * first use, and read single values through scalar(). All slots share m_server, and some reuse a
 * catalogue name across data rows. lostServerAndReconnect kills the server, so it must run after
 * every other slot.
 */
#include "FirebirdServer.h"
#include "TestCatalogue.h"

#include "Catalogue.h"
#include "CatalogueSession.h"
#include "DbError.h"
#include "ErrorKind.h"
#include "ServerPath.h"
#include "SharedCatalogue.h"

#include <QSignalSpy>

#include <QTest>
#include <functional>
#include <memory>

using namespace db;

// QtTest runs the private slots in declaration order, and each *_data slot supplies the rows for
// the slot of the same name.
class TestServerDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void parsesConnectionStrings_data();
    void parsesConnectionStrings();
    void createsAndReopensOnServer();
    void refusesWrongLogin_data();
    void refusesWrongLogin();
    void conflictingWrites_data();
    void conflictingWrites();
    void changesReachOtherClients();
    // Stops and restarts the server: keep it last.
    void lostServerAndReconnect();

private:
    // A session on a new catalogue `name` on the server, created on first use.
    std::unique_ptr<CatalogueSession> open(const QString &name);
    // Runs sql on MainQuery and returns column 0 of the first row as text, or a null QString when
    // there is no row; it closes the query but never commits, so callers end the transaction
    // themselves.
    QString scalar(CatalogueSession &s, const QString &sql);

    // Shared by every slot; started once in initTestCase, then killed and started again by
    // lostServerAndReconnect.
    FirebirdServer m_server;
};

void TestServerDb::initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

std::unique_ptr<CatalogueSession> TestServerDb::open(const QString &name)
{
    auto s = std::make_unique<CatalogueSession>();
    QString failure;
    // CreateOrOpenCatalogue returns 0 on success; its progress messages go to qWarning, and on
    // failure its text is written to `failure`.
    const int rc = CreateOrOpenCatalogue(
        *s, m_server.databasePath(name), TestCatalogue::Version, m_server.user(),
        [](const QString &m) { qWarning("%s", qPrintable(m)); }, &failure);
    if (rc != 0)
        qWarning("open failed: %s\n%s", qPrintable(failure), qPrintable(m_server.log()));
    // A failed open yields nullptr after logging the reason and the server log, so every caller
    // must QVERIFY the pointer.
    return rc == 0 ? std::move(s) : nullptr;
}

QString TestServerDb::scalar(CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.open();
    const QString v = s.MainQuery.eof() ? QString() : s.MainQuery.asString(0);
    s.MainQuery.close();
    return v;
}

// Each row gives the input, whether it is a server address, its expected host, port and database,
// and its display name; an empty display name skips that check.
void TestServerDb::parsesConnectionStrings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("shown");
    QTest::newRow("host and path")
        << "cellar.example:/srv/club/cellar.wdb" << true << "cellar.example"
        << ""
        << "/srv/club/cellar.wdb"
        << "cellar";
    // A port goes after a slash that follows the host, before the colon.
    QTest::newRow("host, port, path") << "10.0.0.5/3051:/data/bar.wdb" << true << "10.0.0.5"
                                      << "3051"
                                      << "/data/bar.wdb"
                                      << "bar";
    QTest::newRow("alias") << "club:cellar" << true << "club"
                           << ""
                           << "cellar"
                           << "cellar";
    QTest::newRow("service name") << "club/gds_db:cellar" << true << "club"
                                  << "gds_db"
                                  << "cellar"
                                  << "cellar";
    // The URL form keeps the leading slash in the database part and is not rebuilt by the round
    // trip at the end of the test.
    QTest::newRow("url") << "inet://club:3052//srv/cellar.fdb" << true << "club"
                         << "3052"
                         << "/srv/cellar.fdb"
                         << "cellar";
    QTest::newRow("ipv6") << "[::1]/3050:/srv/a.wdb" << true << "[::1]"
                          << "3050"
                          << "/srv/a.wdb"
                          << "a";
    // A colon inside an absolute local path is not read as a host separator; the display name
    // drops the folder and the extension.
    QTest::newRow("absolute file") << "/home/me/my:cellar.wdb" << false << ""
                                   << ""
                                   << ""
                                   << "my:cellar";
    QTest::newRow("relative file") << "cellar.wdb" << false << ""
                                   << ""
                                   << ""
                                   << "cellar";
    // Both rejected rows leave `shown` empty, so only the missing address is checked.
    QTest::newRow("control character") << "club:cel\nlar" << false << ""
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("empty host") << ":/srv/a.wdb" << false << ""
                                << ""
                                << ""
                                << "";
}

void TestServerDb::parsesConnectionStrings()
{
    QFETCH(QString, path);
    QFETCH(bool, server);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, database);
    QFETCH(QString, shown);
    // An empty optional means the path is not a server address.
    const auto address = ParseServerPath(path);
    QCOMPARE(address.has_value(), server);
    if (shown.size())
        QCOMPARE(CatalogueDisplayName(path), shown);
    if (!server)
        return;
    QCOMPARE(address->host, host);
    QCOMPARE(address->port, port);
    QCOMPARE(address->database, database);
    // Except for the URL form, rebuilding a parsed address must give back exactly the input
    // string.
    if (!path.startsWith(QLatin1String("inet")))
        QCOMPARE(ServerConnectionString(*address), path);
}

// A catalogue that is not on the server yet is created there, schema and seed values as a local
// one, and reached over the network, not by the embedded engine.
void TestServerDb::createsAndReopensOnServer()
{
    {
        auto s = open(QStringLiteral("new.wdb"));
        QVERIFY(s);
        QVERIFY(s->CatalogueDb.isRemote());
        // Reads the monitoring row of this very attachment; TCPv4 proves it came over the network.
        QCOMPARE(scalar(*s, QStringLiteral("SELECT TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
                 QStringLiteral("TCPv4"));
        s->MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'Shared dram'))"));
        s->MainQuery.execute();
        // The commit comes before the session goes out of scope, so the reopened session can see
        // the row.
        s->MainTransaction.commit();
    }
    auto again = open(QStringLiteral("new.wdb"));
    QVERIFY(again);
    QCOMPARE(scalar(*again, QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = 1)")),
             QStringLiteral("Shared dram"));
    // The options row holding TestCatalogue::Version shows that the catalogue got its seed values
    // on creation.
    QCOMPARE(scalar(*again, QStringLiteral(R"(SELECT "version" FROM options)")),
             QString::number(TestCatalogue::Version));
}

void TestServerDb::refusesWrongLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << m_server.user().user << "not-the-password";
    QTest::newRow("unknown user") << "NOBODY" << m_server.user().password;
    QTest::newRow("no password") << m_server.user().user << "";
}

// The engine's own words, no crash, no catalogue made, and the password not in the message.
void TestServerDb::refusesWrongLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    // Makes sure login.wdb exists, so the failure below comes from the login and not from a
    // missing catalogue.
    QVERIFY(open(QStringLiteral("login.wdb")));
    CatalogueSession s;
    QString failure;
    QStringList reported;
    const int rc = CreateOrOpenCatalogue(
        s, m_server.databasePath(QStringLiteral("login.wdb")), TestCatalogue::Version,
        {user, password}, [&](const QString &m) { reported << m; }, &failure);
    // A refused login must come back as code 2, not 0, with the session left unconnected.
    QCOMPARE(rc, 2);
    QVERIFY(!s.CatalogueDb.isConnected());
    QVERIFY2(failure.contains(QLatin1String("user name and password are not defined")),
             qPrintable(failure));
    // The engine's message arrives only through `failure`, never through the progress callback.
    QVERIFY(reported.isEmpty());
    // An empty password is skipped, because every string contains the empty string.
    if (!password.isEmpty())
        QVERIFY(!failure.contains(password));
}

using Interfere = std::function<void(CatalogueSession &other)>;
// Registers the functor type so that it can be stored in a QTest data column.
Q_DECLARE_METATYPE(Interfere)

void TestServerDb::conflictingWrites_data()
{
    QTest::addColumn<Interfere>("interfere");
    QTest::addColumn<int>("wid");
    const QString update =
        QStringLiteral(R"(UPDATE whisky SET "name" = 'theirs' WHERE "wid" IN (1, 2))");
    // Their change is committed after my read started, so it lies outside my snapshot.
    QTest::newRow("committed meanwhile") << Interfere([update](CatalogueSession &other) {
        other.MainQuery.setSql(update);
        other.MainQuery.execute();
        other.MainTransaction.commit();
    }) << 1;
    // Waits out the lock timeout: the other client's edit is still pending.
    QTest::newRow("pending in the other client") << Interfere([update](CatalogueSession &other) {
        other.MainQuery.setSql(update);
        other.MainQuery.execute();
    }) << 2;
}

// Two clients on one catalogue: the later write is refused as a conflict, never stored over the
// other's change, and the other's change survives.
void TestServerDb::conflictingWrites()
{
    QFETCH(Interfere, interfere);
    QFETCH(int, wid);
    auto mine = open(QStringLiteral("conflict.wdb"));
    auto theirs = open(QStringLiteral("conflict.wdb"));
    QVERIFY(mine && theirs);
    // Each row inserts its own wid because both rows reuse conflict.wdb; the interfering UPDATE
    // covers wid 1 and 2, so it reaches the row of either run.
    const QString nameOf = QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = %1)").arg(wid);
    mine->MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, 'first'))").arg(wid));
    mine->MainQuery.execute();
    mine->MainTransaction.commit();
    // My snapshot starts before their change.
    QCOMPARE(scalar(*mine, nameOf), QStringLiteral("first"));
    // Runs only after my read has opened a transaction whose snapshot predates their change.
    interfere(*theirs);
    try {
        mine->MainQuery.setSql(
            QStringLiteral(R"(UPDATE whisky SET "name" = 'mine' WHERE "wid" = %1)").arg(wid));
        mine->MainQuery.execute();
        QFAIL("the write over another client's change went through");
    } catch (const DbError &e) {
        QCOMPARE(KindOf(e), ErrorKind::UpdateConflict);
    }
    // Ends my failed transaction; committing theirs afterwards finishes the pending edit, and my
    // next read starts a fresh snapshot that sees 'theirs'.
    mine->MainTransaction.rollback();
    theirs->MainTransaction.commit();
    QCOMPARE(scalar(*mine, nameOf), QStringLiteral("theirs"));
    // Ends the read transaction left open by scalar().
    mine->MainTransaction.commit();
}

// A commit in one client reaches the other through the event of a shared catalogue, also after
// the other has attached again.
void TestServerDb::changesReachOtherClients()
{
    auto mine = open(QStringLiteral("events.wdb"));
    auto theirs = open(QStringLiteral("events.wdb"));
    QVERIFY(mine && theirs);
    QVERIFY(!IsShared(*theirs));
    ShareCatalogue(*mine);
    // Shares twice to show that a second call does not fail; the check through the other session
    // shows the shared state is stored in the catalogue and not in the session.
    ShareCatalogue(*mine);
    QVERIFY(IsShared(*theirs));

    // Listens on the other client's connection; the spy counts `changed` signals.
    ChangeListener listener(theirs->CatalogueDb);
    QSignalSpy changed(&listener, &ChangeListener::changed);
    listener.start();
    const auto commitOne = [&](int wid) {
        mine->MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, 'x'))").arg(wid));
        mine->MainQuery.execute();
        mine->MainTransaction.commit();
    };
    commitOne(1);
    // QTRY polls while running the event loop, for up to 5000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);

    theirs->CatalogueDb.disconnect();
    // After a fresh attachment the listener is started again and the old count is cleared, so only
    // the second commit can satisfy the check.
    theirs->CatalogueDb.connect();
    listener.start();
    changed.clear();
    commitOne(2);
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);
}

// The server gone: the failure says so, and once it is back a new attachment works.
void TestServerDb::lostServerAndReconnect()
{
    auto s = open(QStringLiteral("lost.wdb"));
    QVERIFY(s);
    QCOMPARE(scalar(*s, QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
    // Ends the read transaction before the server is killed.
    s->MainTransaction.commit();
    m_server.kill();
    QVERIFY(!m_server.isRunning());
    try {
        scalar(*s, QStringLiteral("SELECT COUNT(*) FROM whisky"));
        QFAIL("a read on a stopped server succeeded");
    } catch (const DbError &e) {
        // The DbError message is printed when the kind does not match.
        QVERIFY2(KindOf(e) == ErrorKind::ConnectionLost, qPrintable(e.message()));
    }
    s->CatalogueDb.disconnect();
    QVERIFY(!s->CatalogueDb.isConnected());
    // With the server down, connecting again must throw rather than hang or report success.
    QVERIFY_THROWS_EXCEPTION(DbError, s->CatalogueDb.connect());
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    // Reconnects the same session after the restart; the empty table reads as 0 as before.
    s->CatalogueDb.connect();
    QCOMPARE(scalar(*s, QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestServerDb)
#include "tst_serverdb.moc"
