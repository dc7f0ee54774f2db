// Remembered server logins: the password in the keyring, never in the settings file or a log
// line; without a keyring nothing is remembered; a password an earlier version left in the
// settings file moves to the keyring the first time it is used.
#include "ServerWindowTest.h"
#include "TestKeyring.h"
#include "WindowTestHome.h"

#include "Application.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "ServerDialog.h"

#include <CatalogueSession.h>
#include <Engine.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class TestServerLogin : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;
    FirebirdServer m_server;
    TestKeyring m_keyring;
    bool m_keyringUp = false;

    QString settingsFile() const { return TestSettingsFile(m_home); }
    QString settingsText() const { return TestSettingsText(m_home); }
    QString setting(const char *key) const
    {
        IniFile ini;
        ini.load(settingsFile());
        return ini.readString(QStringLiteral("DataBase"), QLatin1String(key), QStringLiteral("-"));
    }
    bool useKeyring(bool on)
    {
        if (on && !m_keyringUp) {
            m_keyringUp = m_keyring.startKeyring();
        } else if (!on && m_keyringUp) {
            m_keyring.stopKeyring();
            m_keyringUp = false;
        }
        return m_keyringUp == on;
    }
    QString kept(const QString &name)
    {
        return m_keyring.lookup({QStringLiteral("server"), m_server.databasePath(name),
                                 QStringLiteral("user"), m_server.user().user});
    }
    // `rememberShown` is what the dialog offered, `tip` what Remember says.
    bool openThroughDialog(TWhiskyMain &w, const QString &name, bool remember,
                           bool *rememberShown = nullptr, QString *tip = nullptr)
    {
        const bool opened =
            OpenServerThroughDialog(w, m_server, name, remember, [&](ServerDialog *d) {
                if (rememberShown)
                    *rememberShown = d->RememberCheck->isEnabled() && d->RememberCheck->isChecked();
                if (tip)
                    *tip = d->RememberCheck->toolTip();
            });
        return opened && w.session().CatalogueDb.isConnected();
    }
    void verifyPasswordNowhere()
    {
        const QString password = m_server.user().password;
        QVERIFY(!settingsText().contains(password));
        for (const QString &line : LoggedLines() + m_errors)
            QVERIFY2(!line.contains(password), qPrintable(line));
    }
    // The settings an earlier version wrote on "Remember": the server's login in the local one's
    // keys.
    void writeEarlierSettings(const QString &name)
    {
        QDir().mkpath(QFileInfo(settingsFile()).path());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral("[DataBase]\nFileName=%1\nPassword=%2\nUser=%3\n")
                .arg(m_server.databasePath(name), m_server.user().password, m_server.user().user)
                .toUtf8());
    }

private slots:
    void initTestCase()
    {
        UseTestHome(m_home, m_errors);
        QVERIFY2(m_keyring.startBus(), qPrintable(m_keyring.error()));
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        qInstallMessageHandler(KeepLoggedLine);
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

    // No keyring answers: Remember cannot be ticked and says why; the password is used for the
    // session and kept nowhere, so the next start does not get in.
    void withoutKeyringNothingIsRemembered()
    {
        QVERIFY2(useKeyring(false), qPrintable(m_keyring.error()));
        const QString name = QStringLiteral("nokeyring.wdb");
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {});
            bool offered = true;
            QString tip;
            QVERIFY(openThroughDialog(w, name, true, &offered, &tip));
            QVERIFY(!offered);
            QVERIFY2(tip.contains(QLatin1String("keyring")), qPrintable(tip));
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            QVERIFY(w.close());
        }
        verifyPasswordNowhere();
        QCOMPARE(setting("ServerUser"), QStringLiteral("-"));
        db::CatalogueSession session;
        TWhiskyMain again(session, {});
        QVERIFY(!session.CatalogueDb.isConnected());
        QVERIFY(again.close());
    }

    // Remembered: in the keyring under the catalogue and user, the user alone in the settings
    // file; the next start gets in with it; unticking Remember later removes it.
    void rememberedPasswordRoundTrips()
    {
        QVERIFY2(useKeyring(true), qPrintable(m_keyring.error()));
        const QString name = QStringLiteral("remembered.wdb");
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {});
            QVERIFY(openThroughDialog(w, name, true));
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            QVERIFY(w.close());
        }
        QCOMPARE(kept(name), m_server.user().password);
        QCOMPARE(setting("ServerUser"), m_server.user().user);
        QCOMPARE(setting("Password"), QStringLiteral("-"));
        verifyPasswordNowhere();
        {
            db::CatalogueSession session;
            TWhiskyMain again(session, {});
            QVERIFY2(session.CatalogueDb.isConnected(), qPrintable(m_errors.join(u'\n')));
            bool offered = false;
            QVERIFY(openThroughDialog(again, name, false, &offered));
            QVERIFY(offered);
            QCOMPARE(kept(name), QString());
            QVERIFY(again.close());
        }
        QCOMPARE(setting("ServerUser"), QStringLiteral("-"));
        verifyPasswordNowhere();
    }

    void earlierSettingsKeepWorking_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("moved to the keyring") << true;
        QTest::newRow("no keyring, left in place") << false;
    }
    // An earlier version's remembered login opens the catalogue as before; with a keyring its
    // password moves there and out of the file at once, the local login's user staying.
    void earlierSettingsKeepWorking()
    {
        QFETCH(bool, keyring);
        QVERIFY2(useKeyring(keyring), qPrintable(m_keyring.error()));
        const QString name = keyring ? QStringLiteral("moved.wdb") : QStringLiteral("left.wdb");
        {
            // The catalogue made first, as the earlier version would have.
            db::CatalogueSession session;
            TWhiskyMain w(session, {});
            QVERIFY(openThroughDialog(w, name, false));
            QVERIFY(w.close());
        }
        writeEarlierSettings(name);
        const QString password = m_server.user().password;
        db::CatalogueSession session;
        TWhiskyMain w(session, {});
        QVERIFY2(session.CatalogueDb.isConnected(), qPrintable(m_errors.join(u'\n')));
        QCOMPARE(setting("Password"), keyring ? QStringLiteral("-") : password);
        QCOMPARE(setting("User"), m_server.user().user);
        if (keyring)
            QCOMPARE(kept(name), password);
        QVERIFY(w.close());
        QCOMPARE(setting("ServerUser"), keyring ? m_server.user().user : QStringLiteral("-"));
        if (keyring)
            verifyPasswordNowhere();
    }
};

int main(int argc, char *argv[])
{
    DrammeryApplication app(argc, argv);
    TestServerLogin test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverlogin.moc"
