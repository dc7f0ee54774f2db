#pragma once

#include "Connection.h"

#include <QProcess>
#include <QTemporaryDir>

// A Firebird server of the test's own: its own configuration, security database copy, port, lock
// folder and user, in a temporary folder. Stopped by its pid when the object goes, also when a
// test fails on the way. Needs the server package and root (the system security database, which
// the copy starts from, is readable by root and the server's group only).
class FirebirdServer final {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Starts the server and creates the user; false with error() telling why. Starting again after
    // stop() brings the same server back on the same port.
    bool start();
    // SIGTERM, then SIGKILL when it has not gone after a grace period.
    void stop();
    // SIGKILL at once: the server lost as a crash or a pulled cable loses it.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString error() const { return m_error; }

    int port() const { return m_port; }
    // A folder for database files the server may write.
    QString folder() const { return m_dir.filePath(QStringLiteral("data")); }
    // "localhost/port:folder/name"
    QString databasePath(const QString &name) const;
    // The user the server was given, with its random password.
    db::Credentials user() const { return m_user; }
    // The server's own log, for a failing test to show.
    QString log() const;

private:
    bool fail(const QString &why);
    bool writeRoot();
    bool waitListening(int timeoutMs);
    bool createUser();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_sysdbaPassword;
    db::Credentials m_user;
    QString m_error;
};
