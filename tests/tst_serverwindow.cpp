#include "ServerWindowTest.h"
#include "WindowTestHome.h"

#include "Application.h"
#include "MainWindow.h"
#include "ServerDialog.h"
#include "SingleInstance.h"
#include "CommandLine.h"
#include "FileVersion.h"
#include "ForwardedPaths.h"

#include <Catalogue.h>
#include <CatalogueModel.h>
#include <CatalogueNode.h>
#include <CatalogueSession.h>
#include <Engine.h>
#include <FieldTable.h>
#include <RecordCommands.h>
#include <ServerPath.h>
#include <SharedCatalogue.h>
#include <WhiskyTree.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TestServerWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;
    FirebirdServer m_server;

    QString settingsText() const { return TestSettingsText(m_home); }
    bool openThroughDialog(TWhiskyMain &w, const QString &name, bool remember)
    {
        return OpenServerThroughDialog(w, m_server, name, remember);
    }
    bool share(TWhiskyMain &w)
    {
        whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        w.ShareAct->trigger();
        // Shared: the step is not offered again.
        return !w.ShareAct->isEnabled();
    }
    std::unique_ptr<db::CatalogueSession> otherClient(const QString &name)
    {
        auto s = std::make_unique<db::CatalogueSession>();
        s->CatalogueDb.setDatabaseName(m_server.databasePath(name));
        s->CatalogueDb.setCredentials(m_server.user());
        s->CatalogueDb.connect();
        return s;
    }
    static void run(db::CatalogueSession &s, const QString &sql)
    {
        s.MainQuery.setSql(sql);
        s.MainQuery.execute();
        s.MainTransaction.commit();
    }
    static QString nameShown(TWhiskyMain &w, int wid)
    {
        const QModelIndex i = w.model()->indexOfRecord(wid);
        return i.isValid() ? w.model()->nodeData(i).name : QString();
    }

private slots:
    void initTestCase()
    {
        UseTestHome(m_home, m_errors);
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        qInstallMessageHandler(KeepLoggedLine);
    }
    void init()
    {
        m_errors.clear();
        QFile::remove(TestSettingsFile(m_home));
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        db::engine::shutdown();
    }

    // Opened through the dialog: the caption names the host, the server path is the last
    // catalogue; the password typed for the session reaches neither the settings file, nor a
    // message or a log line (remembered logins, in the keyring, are tst_serverlogin's).
    void passwordStaysOutOfSettings()
    {
        const QString password = m_server.user().password;
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {});
            QVERIFY(openThroughDialog(w, QStringLiteral("cellar.wdb"), false));
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            QCOMPARE(w.windowTitle(), QStringLiteral("Drammery - cellar (localhost)"));
            QVERIFY(session.CatalogueDb.isRemote());
            QVERIFY(w.close());
        }
        const QString text = settingsText();
        QVERIFY(text.contains(QStringLiteral("FileName=") +
                              m_server.databasePath(QStringLiteral("cellar.wdb"))));
        QVERIFY(!text.contains(password));
        for (const QString &line : LoggedLines() + m_errors)
            QVERIFY2(!line.contains(password), qPrintable(line));

        // The next start tries the catalogue again, without a login to get in with.
        db::CatalogueSession session;
        TWhiskyMain again(session, {});
        QVERIFY(!session.CatalogueDb.isConnected());
        QVERIFY(!m_errors.isEmpty());
        QVERIFY(again.close());
    }

    // Another client's commit shows within a second or so, the record under the cursor and the
    // open group kept.
    void othersCommitsShowLive()
    {
        const QString name = QStringLiteral("live.wdb");
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY(openThroughDialog(w, name, false));
        QVERIFY(w.ShareAct->isEnabled());
        QVERIFY(share(w));
        QVERIFY(!w.ShareAct->isEnabled());
        auto other = otherClient(name);
        run(*other,
            QStringLiteral("INSERT INTO distilleries (\"did\", \"value\") VALUES (1, 'Ardmore')"));
        run(*other,
            QStringLiteral("INSERT INTO distilleries (\"did\", \"value\") VALUES (2, 'Brora')"));
        run(*other, QStringLiteral(
                        R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES (1, 'A1', 1))"));
        run(*other, QStringLiteral(
                        R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES (2, 'B1', 2))"));

        w.viewChoices().GroupField = db::fieldNumber(*db::fieldNamed(u"Distillery"));
        w.RefreshCatalogue();
        w.model()->finishLoading();
        QCOMPARE(w.model()->rowCount(), 2);
        const QModelIndex brora = w.model()->index(1, 0);
        w.model()->WhiskyTreeInitChildren(brora);
        w.tree()->expand(brora);
        w.tree()->setCurrentIndex(w.model()->indexOfRecord(2));

        run(*other, QStringLiteral(
                        R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES (3, 'B2', 2))"));
        QTRY_COMPARE_WITH_TIMEOUT(nameShown(w, 3), QStringLiteral("B2"), 5000);
        const QModelIndex group = w.model()->index(1, 0);
        QVERIFY(w.tree()->isExpanded(group));
        QCOMPARE(w.model()->nodeData(w.tree()->currentIndex()).wid, 2);
        QCOMPARE(w.TotalCount, 3);

        run(*other, QStringLiteral(R"(UPDATE whisky SET "name" = 'B1 renamed' WHERE "wid" = 2)"));
        QTRY_COMPARE_WITH_TIMEOUT(nameShown(w, 2), QStringLiteral("B1 renamed"), 5000);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QVERIFY(w.close());
    }

    // A write over another client's newer change: the plain message, the current state shown,
    // and the other's change kept.
    void conflictGivesPlainMessage()
    {
        const QString name = QStringLiteral("conflict.wdb");
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY(openThroughDialog(w, name, false));
        auto other = otherClient(name);
        run(*other, QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (1, 'first'))"));
        w.RefreshCatalogue();
        session.MainTransaction.start();
        run(*other, QStringLiteral(R"(UPDATE whisky SET "name" = 'theirs' WHERE "wid" = 1)"));
        bool done = false;
        QTimer::singleShot(0, [&] {
            done = true;
            session.MainQuery.setSql(
                QStringLiteral(R"(UPDATE whisky SET "bookmark" = -1 WHERE "wid" = 1)"));
            session.MainQuery.execute();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done && !m_errors.isEmpty(), 10000);
        QCOMPARE(m_errors,
                 QStringList{QStringLiteral("Drammery|") + edit::UpdateConflictText + u'.'});
        QCOMPARE(nameShown(w, 1), QStringLiteral("theirs"));
        QVERIFY(w.close());
    }

    // A later start given "-open=host/port:/path" hands the server path as it stands to the
    // running window, which opens it there with the login it has.
    void serverPathForwardedToRunningWindow()
    {
        const QString name = QStringLiteral("forwarded.wdb");
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY(openThroughDialog(w, name, false));
        w.OpenCatalogue(m_home.filePath(QStringLiteral("before.wdb")));
        QVERIFY(!session.CatalogueDb.isRemote());

        ForwardedPaths forwarded([&w](const QString &path) {
            DrammeryApplication::Guarded([&] { w.OpenCatalogue(path); });
        });
        SingleInstance instance;
        instance.setPathHandler([&forwarded](const QString &path) { forwarded.add(path); });
        const QString channel = m_home.filePath(QStringLiteral("instance"));
        QVERIFY(instance.listen(channel));

        // What a second start does with its arguments, on a thread of its own as in its process.
        QStringList paths;
        for (const QString &path :
             CataloguePaths({QStringLiteral("-open=") + m_server.databasePath(name)}))
            paths << db::AbsoluteCataloguePath(path);
        QCOMPARE(paths, QStringList{m_server.databasePath(name)});
        std::atomic<int> handed{-1};
        std::thread second([&] { handed = SingleInstance::ForwardPaths(paths, channel); });
        QTRY_VERIFY_WITH_TIMEOUT(handed >= 0, 20000);
        second.join();
        QCOMPARE(handed.load(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.FileName, m_server.databasePath(name), 20000);
        QVERIFY(session.CatalogueDb.isConnected() && session.CatalogueDb.isRemote());
        QCOMPARE(w.windowTitle(), QStringLiteral("Drammery - forwarded (localhost)"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QVERIFY(w.close());
    }

    // Back up and Check run beside the file, so a server's catalogue is backed up and checked on
    // the server: the commands say so instead of failing; a local catalogue opened next has them.
    void backupAndCheckAreTheServers()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY(openThroughDialog(w, QStringLiteral("tools.wdb"), false));
        for (QAction *a : {w.BackupAct, w.CheckAct}) {
            QVERIFY(!a->isEnabled());
            QVERIFY2(a->statusTip().endsWith(QLatin1String("catalogue on the server")),
                     qPrintable(a->statusTip()));
        }
        w.OpenCatalogue(m_home.filePath(QStringLiteral("local.wdb")));
        QVERIFY(session.CatalogueDb.isConnected() && !session.CatalogueDb.isRemote());
        for (QAction *a : {w.BackupAct, w.CheckAct})
            QVERIFY(a->isEnabled() && a->statusTip().isEmpty());
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QVERIFY(w.close());
    }

    // A catalogue made with the embedded engine belongs to SYSDBA: another user may read and
    // write it on the server but not share it, and is told who can.
    void sharingAnotherUsersCatalogue()
    {
        const QString name = QStringLiteral("embedded.wdb");
        {
            db::CatalogueSession local;
            QVERIFY(db::CreateOrOpenCatalogue(local, QDir(m_server.folder()).filePath(name),
                                              db::VersionToNumber(3, ProgramFileVersion()),
                                              {QStringLiteral("SYSDBA"), QString()},
                                              [](const QString &) {}) == 0);
            local.CatalogueDb.disconnect();
        }
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY(openThroughDialog(w, name, false));
        QVERIFY(w.ShareAct->isEnabled());
        whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        w.ShareAct->trigger();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.front().contains(QLatin1String("administrator of the server")),
                 qPrintable(m_errors.front()));
        QVERIFY2(!m_errors.front().contains(QLatin1String("ALTER")), qPrintable(m_errors.front()));
        QVERIFY(w.ShareAct->isEnabled());
        QVERIFY(!db::IsShared(session));
        QVERIFY(w.close());
    }

    // Stops and restarts the server: keep it last. One message for the loss, the rows stay, and
    // Reconnect brings back the catalogue with its live updates.
    void lostServerAndReconnect()
    {
        const QString name = QStringLiteral("lost.wdb");
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY(openThroughDialog(w, name, false));
        QVERIFY(share(w));
        {
            auto other = otherClient(name);
            run(*other, QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (1, 'kept'))"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(nameShown(w, 1), QStringLiteral("kept"), 5000);

        m_server.kill();
        w.ReloadAct->trigger();
        w.ReloadAct->trigger();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.front().contains(QLatin1String("connection to the server was lost")),
                 qPrintable(m_errors.front()));
        QCOMPARE(nameShown(w, 1), QStringLiteral("kept"));
        QVERIFY(w.ReconnectAct->isEnabled());

        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_errors.clear();
        w.ReconnectAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QVERIFY(session.CatalogueDb.isConnected());
        auto other = otherClient(name);
        run(*other, QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (2, 'after'))"));
        QTRY_COMPARE_WITH_TIMEOUT(nameShown(w, 2), QStringLiteral("after"), 5000);
        QVERIFY(w.close());
    }
};

int main(int argc, char *argv[])
{
    // Errors raised in event handlers reach the application's error handling, as in the program.
    DrammeryApplication app(argc, argv);
    TestServerWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverwindow.moc"
