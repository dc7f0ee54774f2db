// The built program as a user starts it: offscreen, with a home of its own.
#include "InstanceMessage.h"
#include "SingleInstance.h"

#include <Catalogue.h>
#include <CatalogueSession.h>
#include <Engine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestAppProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString runtimeDir() const { return path(QStringLiteral("run")); }
    QString channel() const
    {
        return runtimeDir() + QStringLiteral("/drammery-%1.instance").arg(::getuid());
    }

    // The environment of a start: a home of its own, the runtime folder above, a temporary folder.
    QProcessEnvironment environment(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        for (const char *name :
             {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME", "FIREBIRD_LOCK"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    std::unique_ptr<QProcess>
    start(const QString &home, const QStringList &args, const QString &folder = QString(),
          QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        return startWith(environment(home), args, folder.isEmpty() ? home : folder, channels);
    }

    static std::unique_ptr<QProcess>
    startWith(const QProcessEnvironment &env, const QStringList &args, const QString &folder,
              QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(folder);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(channels);
        p->start(QStringLiteral(DRAMMERY_BINARY), args);
        if (!p->waitForStarted(10000))
            qWarning("could not start the program");
        return p;
    }

    static QString settingsText(const QString &home)
    {
        QFile f(home + QStringLiteral("/.config/Drammery/whiskyconf.ini"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // Stops a running instance the way the system does at logout.
    static void terminate(QProcess &p)
    {
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // Runs the squatter under the second user id; nullptr (and a skip) where that cannot be done.
    std::unique_ptr<QProcess> startAsOtherUser(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral("setpriv"),
                 QStringList{QStringLiteral("--reuid=%1").arg(m_other.uid),
                             QStringLiteral("--regid=%1").arg(m_other.gid),
                             QStringLiteral("--clear-groups"), m_squatter} +
                     args);
        if (!p->waitForStarted(10000))
            return nullptr;
        return p;
    }

    // Everything the other user needs: a way in to a shared folder with the sticky bit, as /tmp
    // is, and a copy of the squatter it may run.
    bool prepareOtherUser()
    {
        if (::getuid() != 0)
            return false;
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return false;
        m_other = {nobody->pw_uid, nobody->pw_gid};
        ::chmod(QFile::encodeName(m_root.path()).constData(), 0711);
        QDir().mkpath(shared());
        ::chmod(QFile::encodeName(shared()).constData(), 01777);
        m_squatter = path(QStringLiteral("squatter"));
        QFile::remove(m_squatter);
        return QFile::copy(QStringLiteral(SQUATTER_BINARY), m_squatter) &&
               ::chmod(QFile::encodeName(m_squatter).constData(), 0755) == 0;
    }
    QString shared() const { return path(QStringLiteral("shared")); }

    static QByteArray waitForLine(QProcess &p)
    {
        QDeadlineTimer bound(30000);
        while (!p.canReadLine() && !bound.hasExpired() && p.state() == QProcess::Running)
            p.waitForReadyRead(int(bound.remainingTime()));
        return p.readLine().trimmed();
    }

    struct {
        uid_t uid = 0;
        gid_t gid = 0;
    } m_other;
    QString m_squatter;

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(DRAMMERY_BINARY)));
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(path(QStringLiteral("tmp")));
        QDir().mkpath(path(QStringLiteral("home1")));
        QDir().mkpath(path(QStringLiteral("home2")));
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    void forwardingAndClosing()
    {
        const QString home = path(QStringLiteral("home1"));
        const QString first = path(QStringLiteral("cellars/first.wdb"));
        const QString second = path(QStringLiteral("cellars/Ærø/second.wdb"));
        const QString third = path(QStringLiteral("cellars/third.wdb"));
        const QString fourth = path(QStringLiteral("cellars/fourth.wdb"));

        auto a = start(home, {QStringLiteral("-open=") + first});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first) && QFileInfo::exists(channel()), 30000);

        // The channel is the user's alone.
        QCOMPARE(QFileInfo(channel()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        // Messages of another tag and malformed ones are dropped; the instance keeps listening.
        {
            QLocalSocket s;
            s.connectToServer(channel());
            QVERIFY(s.waitForConnected(5000));
            s.write(instance::EncodeMessage(2, path(QStringLiteral("cellars/tag2.wdb"))));
            QVERIFY(s.waitForReadyRead(30000));
            QCOMPARE(s.readAll(), QByteArray(1, instance::Handled));
            QByteArray bad = instance::EncodeMessage(1, QStringLiteral("x"));
            bad[10] = 0x7F; // a payload far beyond the limit
            s.write(bad);
            s.waitForBytesWritten(5000);
            QVERIFY(s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(30000));
        }
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("cellars/tag2.wdb"))));

        // A second start naming catalogues (as "-open=" and as a bare path, which is what a file
        // manager passes) hands them over and ends by itself once the running instance has them;
        // it opens them one after the other. A relative path means the starter's folder.
        auto b = start(path(QStringLiteral("home2")),
                       {QStringLiteral("-open=") + second, QStringLiteral("fourth.wdb"),
                        QStringLiteral("-OPEN=third.wdb")},
                       path(QStringLiteral("cellars")));
        QVERIFY(b->waitForFinished(60000));
        QCOMPARE(b->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(third), 60000);
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(QFileInfo::exists(fourth));
        QVERIFY(settingsText(path(QStringLiteral("home2"))).isEmpty()); // it never started up
        QCOMPARE(a->state(), QProcess::Running);

        // A start without a catalogue runs beside the first; once its default catalogue is there,
        // its window is up and takes the signal the orderly way.
        auto c = start(path(QStringLiteral("home2")), {});
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(path(QStringLiteral("home2/Documents/Drammery/whisky.wdb"))) ||
                c->state() != QProcess::Running,
            60000);
        QCOMPARE(c->state(), QProcess::Running);
        terminate(*c);
        QVERIFY(settingsText(path(QStringLiteral("home2"))).contains(QStringLiteral("[DataBase]")));

        terminate(*a);
        const QString text = settingsText(home);
        for (const char *section :
             {"[Position]", "[Filters]", "[WebSearch]", "[DataBase]", "[CSV]", "[XML]"})
            QVERIFY2(text.contains(QLatin1String(section)), section);
        // The instance shows the last catalogue handed to it; the settings remember it.
        const QString stored = text.section(QStringLiteral("FileName="), 1).section(u'\n', 0, 0);
        QVERIFY(!stored.isEmpty());
        QCOMPARE(QFileInfo(QDir(QFileInfo(QStringLiteral(DRAMMERY_BINARY)).path()).filePath(stored))
                     .canonicalFilePath(),
                 QFileInfo(third).canonicalFilePath());

        // The first catalogue was made with its seed values.
        db::CatalogueSession s;
        QCOMPARE(db::OpenCatalogueFile(s, first, 1000007000, {QStringLiteral("SYSDBA"), QString()}),
                 0);
        s.MainQuery.setSql(QStringLiteral(R"(SELECT "version" FROM options)"));
        s.MainQuery.open();
        QCOMPARE(s.MainQuery.asInteger(0), 1000007000);
        s.MainQuery.close();
        s.MainQuery.setSql(QStringLiteral("SELECT COUNT(*) FROM CATEGORIES"));
        s.MainQuery.open();
        QVERIFY(s.MainQuery.asInteger(0) > 0);
        s.MainQuery.close();
        s.MainTransaction.commit();
        s.CatalogueDb.disconnect();
    }

    void infoRequests_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("output");
        QTest::newRow("version") << "--version" << QStringLiteral("Drammery 1.0.7.0\n");
        QTest::newRow("help") << "--help"
                              << QStringLiteral("Usage: drammery [options] [catalogue]\n");
    }
    // They print, end with 0 and never start up, whatever else the command line says.
    void infoRequests()
    {
        QFETCH(QString, argument);
        QFETCH(QString, output);
        const QString home = path(QStringLiteral("home-info"));
        QDir().mkpath(home);
        const QString catalogue = path(QStringLiteral("info.wdb"));
        auto p = start(home, {QStringLiteral("-open=") + catalogue, argument}, QString(),
                       QProcess::SeparateChannels);
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QString printed = QString::fromLocal8Bit(p->readAllStandardOutput());
        QVERIFY2(printed.startsWith(output), qPrintable(printed));
        QVERIFY(!QFileInfo::exists(catalogue));
        QVERIFY(settingsText(home).isEmpty());
    }

    // A catalogue that fails to open shows its box outside the socket's handler: the sender has its
    // answer at once and may end any time, and the window survives it and the box.
    void failedForwardedOpen()
    {
        const QString home = path(QStringLiteral("home3"));
        QDir().mkpath(home);
        const QString first = path(QStringLiteral("failing/first.wdb"));
        const QString junk = path(QStringLiteral("failing/junk.wdb"));
        auto a = start(home, {QStringLiteral("-open=") + first});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first) && QFileInfo::exists(channel()), 30000);
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'j'));
        file.close();

        auto d = start(path(QStringLiteral("home2")), {QStringLiteral("-open=") + junk});
        const bool endedByItself = d->waitForFinished(30000);
        if (!endedByItself) {
            d->kill();
            d->waitForFinished(10000);
        }
        // The window answers while its error box is up; the catalogue waits for the box to go.
        auto e = start(path(QStringLiteral("home2")),
                       {QStringLiteral("-open=") + path(QStringLiteral("failing/good.wdb"))});
        QVERIFY(e->waitForFinished(30000));
        QCOMPARE(e->exitCode(), 0);
        QCOMPARE(a->state(), QProcess::Running);
        terminate(*a); // closes the box, then the window
        QVERIFY(endedByItself);
        QCOMPARE(d->exitCode(), 0);
    }

    // A running instance that takes the connection but never answers does not keep a start from
    // opening its catalogue: after a few seconds it opens a window of its own.
    void unansweredForwarderOpensItsOwnWindow()
    {
        QLocalServer silent;
        silent.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(silent.listen(channel()));
        QList<QLocalSocket *> held;
        connect(&silent, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *s = silent.nextPendingConnection())
                held << s;
        });
        const QString lonely = path(QStringLiteral("lonely/own.wdb"));
        auto b = start(path(QStringLiteral("home2")), {QStringLiteral("-open=") + lonely});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lonely) || b->state() != QProcess::Running,
                                 60000);
        QVERIFY(!held.isEmpty()); // it did ask
        QVERIFY(QFileInfo::exists(lonely));
        terminate(*b);
    }

    void squatters_data()
    {
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("shared temporary folder") << false;
        QTest::newRow("runtime folder of another user") << true;
    }
    // Another local user who takes the names in a shared folder first, or hands over a runtime
    // folder of their own, neither receives the paths nor keeps the program from opening its
    // catalogue.
    void squatters()
    {
        if (!prepareOtherUser())
            QSKIP("needs root and setpriv to run a second user id (nobody)");
        QFETCH(bool, runtimeFolder);
        const QString tag = runtimeFolder ? QStringLiteral("run") : QStringLiteral("tmp");
        const QString squatted =
            runtimeFolder ? shared() + QStringLiteral("/nobody-run") : shared();
        auto squatter =
            startAsOtherUser({QStringLiteral("listen"), squatted, QString::number(::getuid())});
        QVERIFY(squatter);
        QCOMPARE(waitForLine(*squatter), QByteArray("ready"));

        const QString home = path(QStringLiteral("home-squat-") + tag);
        QDir().mkpath(home);
        QProcessEnvironment env = environment(home);
        env.insert(QStringLiteral("TMPDIR"), shared());
        if (runtimeFolder)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), squatted);
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        const QString first = path(QStringLiteral("squat-%1/first.wdb").arg(tag));
        const QString second = path(QStringLiteral("squat-%1/second.wdb").arg(tag));
        auto a = startWith(env, {QStringLiteral("-open=") + first}, home);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first) || a->state() != QProcess::Running,
                                 60000);
        QVERIFY(QFileInfo::exists(first));

        // Its socket and the engine's lock folder are in the user's own folder, closed to others.
        const QString own = home + QStringLiteral("/.cache/drammery");
        const QString lock = own + QStringLiteral("/drammery-firebird-%1").arg(::getuid());
        for (const QString &folder : {own, lock}) {
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            QCOMPARE(st.st_uid, ::getuid());
            QCOMPARE(st.st_mode & 0777, 0700u);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(own + QStringLiteral("/drammery-%1.instance").arg(::getuid())),
            30000);

        // A second start reaches the first one there.
        auto b = startWith(env, {QStringLiteral("-open=") + second}, home);
        QVERIFY(b->waitForFinished(60000));
        QCOMPARE(b->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(second), 60000);
        QVERIFY(settingsText(home).isEmpty()); // only the first one runs

        terminate(*a);
        squatter->kill();
        squatter->waitForFinished(10000);
        QCOMPARE(squatter->readAllStandardOutput(), QByteArray()); // nobody ever came
    }

    // Both ends make sure the other runs as the same user, should a socket be reachable by others.
    void peerOfAnotherUser()
    {
        if (!prepareOtherUser())
            QSKIP("needs root and setpriv to run a second user id (nobody)");

        // The forwarder hangs up on a listener of another user before it writes a byte.
        const QString folder = shared() + QStringLiteral("/peer");
        auto squatter = startAsOtherUser({QStringLiteral("listen"), folder, QStringLiteral("7")});
        QVERIFY(squatter);
        QCOMPARE(waitForLine(*squatter), QByteArray("ready"));
        const QString squatterSocket = folder + QStringLiteral("/drammery-7.instance");
        QCOMPARE(SingleInstance::ForwardPaths({QStringLiteral("/x.wdb")}, squatterSocket), 0);
        QCOMPARE(waitForLine(*squatter), QByteArray("read 0"));
        squatter->kill();
        squatter->waitForFinished(10000);

        // The running instance drops a sender of another user unanswered; its own user gets in.
        const QString listening = path(QStringLiteral("listening"));
        QDir().mkpath(listening);
        ::chmod(QFile::encodeName(listening).constData(), 0755);
        const QString name = listening + QStringLiteral("/instance");
        SingleInstance server;
        QStringList received;
        server.setPathHandler([&](const QString &p) { received << p; });
        QVERIFY(server.listen(name));
        ::chmod(QFile::encodeName(name).constData(), 0777);

        auto sender = startAsOtherUser({QStringLiteral("send"), name, QStringLiteral("/y.wdb")});
        QVERIFY(sender);
        QTRY_VERIFY_WITH_TIMEOUT(sender->state() == QProcess::NotRunning, 30000);
        QCOMPARE(sender->readAllStandardOutput(), QByteArray("refused\n"));

        QProcess own;
        own.start(m_squatter, {QStringLiteral("send"), name, QStringLiteral("/z.wdb")});
        QTRY_VERIFY_WITH_TIMEOUT(own.state() == QProcess::NotRunning, 30000);
        QCOMPARE(own.readAllStandardOutput(), QByteArray("answered\n"));
        QTRY_COMPARE_WITH_TIMEOUT(received, QStringList{QStringLiteral("/z.wdb")}, 30000);
    }
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
