#include "FirebirdServer.h"
#include "tst_recordhost.h"
#include "WindowTestHome.h"

#include "Application.h"
#include "MainWindow.h"
#include "ServerDialog.h"

#include <CatalogueModel.h>
#include <CatalogueNode.h>
#include <CatalogueSession.h>
#include <Engine.h>
#include <FieldTable.h>
#include <RecordCommands.h>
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
#include <functional>
#include <memory>

namespace {

QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

void keepLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logLines() << message;
}

} // namespace

class TestServerWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;
    FirebirdServer m_server;

    QString settingsFile() const
    {
        return m_home.filePath(QStringLiteral("cfg/Drammery/whiskyconf.ini"));
    }
    QString settingsText() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // File > Open on server… with the test server's address and user.
    bool openThroughDialog(TWhiskyMain &w, const QString &name, bool remember)
    {
        whenModal<ServerDialog>([this, name, remember](ServerDialog *d) {
            d->HostEdit->setText(QStringLiteral("localhost"));
            d->PortEdit->setText(QString::number(m_server.port()));
            d->DatabaseEdit->setText(QDir(m_server.folder()).filePath(name));
            d->UserEdit->setText(m_server.user().user);
            d->PasswordEdit->setText(m_server.user().password);
            d->RememberCheck->setChecked(remember);
            d->accept();
        });
        w.OpenServerAct->trigger();
        return w.FileName == m_server.databasePath(name);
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
        qInstallMessageHandler(keepLog);
    }
    void init()
    {
        m_errors.clear();
        QFile::remove(settingsFile());
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        db::engine::shutdown();
    }

    void passwordStaysOutUnlessRemembered_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("session only") << false;
        QTest::newRow("remembered") << true;
    }
    // Opened through the dialog: the caption names the host, the server path is the last
    // catalogue; the password reaches the settings file only when remembered (then readable by
    // the owner alone) and never a message or a log line.
    void passwordStaysOutUnlessRemembered()
    {
        QFETCH(bool, remember);
        const QString password = m_server.user().password;
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {});
            QVERIFY(openThroughDialog(w, QStringLiteral("cellar.wdb"), remember));
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            QCOMPARE(w.windowTitle(), QStringLiteral("Drammery - cellar (localhost)"));
            QVERIFY(session.CatalogueDb.isRemote());
            QVERIFY(w.close());
        }
        const QString text = settingsText();
        QVERIFY(text.contains(QStringLiteral("FileName=") +
                              m_server.databasePath(QStringLiteral("cellar.wdb"))));
        QCOMPARE(text.contains(password), remember);
        if (remember)
            QCOMPARE(QFile::permissions(settingsFile()) & 0x0077, QFileDevice::Permissions());
        for (const QString &line : logLines() + m_errors)
            QVERIFY2(!line.contains(password), qPrintable(line));

        // The next start opens it again with what the file holds: the remembered login, or none.
        db::CatalogueSession session;
        TWhiskyMain again(session, {});
        QCOMPARE(session.CatalogueDb.isConnected(), remember);
        QCOMPARE(m_errors.isEmpty(), remember);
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
