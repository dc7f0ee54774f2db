#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own, and on it, when asked, a keyring daemon with an unlocked login
// keyring in a temporary folder: what a desktop session gives, on a machine without one. The bus
// address goes into this process's environment before anything reaches a bus, so nothing the test
// does can touch the keyring of the user running it. Both daemons are stopped by their pids when
// the object goes, and die with the test process when it aborts.
class TestKeyring final {
public:
    TestKeyring() = default;
    ~TestKeyring();
    TestKeyring(const TestKeyring &) = delete;
    TestKeyring &operator=(const TestKeyring &) = delete;

    // False with error() telling why (a daemon missing names its package).
    bool startBus();
    bool startKeyring();
    void stopKeyring();
    QString error() const { return m_error; }

    // The secret kept under these attributes, as another program on the bus reads it (secret-tool).
    QString lookup(const QStringList &attributes);

private:
    bool fail(const QString &why);

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_error;
};
