// The built program as a user starts it: offscreen, with a home of its own.
#include "InstanceMessage.h"

#include <Catalogue.h>
#include <CatalogueSession.h>
#include <Engine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

    std::unique_ptr<QProcess> start(const QString &home, const QStringList &args,
                                    const QString &folder = QString())
    {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(folder.isEmpty() ? home : folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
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

        // A second start naming two catalogues hands both over and ends by itself, only after the
        // running instance has opened them. A relative path means the starter's folder.
        auto b = start(path(QStringLiteral("home2")),
                       {QStringLiteral("-open=") + second, QStringLiteral("-OPEN=third.wdb")},
                       path(QStringLiteral("cellars")));
        QVERIFY(b->waitForFinished(60000));
        QCOMPARE(b->exitCode(), 0);
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(QFileInfo::exists(third));
        QVERIFY(settingsText(path(QStringLiteral("home2"))).isEmpty()); // it never started up
        QCOMPARE(a->state(), QProcess::Running);

        // A start without "-open=" runs beside the first.
        auto c = start(path(QStringLiteral("home2")), {});
        QTest::qWait(3000);
        QCOMPARE(c->state(), QProcess::Running);
        terminate(*c);
        QVERIFY(settingsText(path(QStringLiteral("home2"))).contains(QStringLiteral("[DataBase]")));

        terminate(*a);
        const QString text = settingsText(home);
        for (const char *section : {"[Position]", "[Filters]", "[WebSearch]", "[DataBase]", "[CSV]", "[XML]"})
            QVERIFY2(text.contains(QLatin1String(section)), section);
        // The instance shows the last catalogue handed to it; the settings remember it.
        const QString stored = text.section(QStringLiteral("FileName="), 1).section(u'\n', 0, 0);
        QVERIFY(!stored.isEmpty());
        QCOMPARE(QFileInfo(QDir(QFileInfo(QStringLiteral(DRAMMERY_BINARY)).path()).filePath(stored))
                     .canonicalFilePath(),
                 QFileInfo(third).canonicalFilePath());

        // The first catalogue was made with its seed values.
        db::CatalogueSession s;
        QCOMPARE(db::OpenCatalogueFile(s, first, 1000007000, {QStringLiteral("SYSDBA"), QString()}), 0);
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
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
