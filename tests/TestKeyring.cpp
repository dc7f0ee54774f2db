/*
 * Sets up an isolated session bus and GNOME keyring for tests. startBus() writes a bus
 * configuration into the temporary folder, starts dbus-daemon on it and exports the address it
 * prints into this process's environment. startKeyring() has to come after that, since it passes
 * that address to gnome-keyring-daemon, whose home and runtime folders are also in the temporary
 * folder. It then polls the bus until the secrets service appears. The destructor stops the
 * keyring before the bus, and fail() here only records the reason without stopping anything.
 */
#include "TestKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int StartTimeoutMs = 15000;
const QString SecretsName = QStringLiteral("org.freedesktop.secrets");

// A session bus that starts no services: a keyring is there only when the test starts one.
const char BusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Set before start(): the child asks the kernel for SIGKILL when its parent dies.
void diesWithParent(QProcess &p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stopProcess(QProcess &p)
{
    // Does nothing for a process that never started or has already ended. Otherwise it sends
    // SIGTERM and waits up to 5 s, then SIGKILL and up to 5 s more.
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// A connection of its own: the application may have tried the session bus before the test set
// the address.
bool secretsOnBus()
{
    const QString name = QStringLiteral("keyring-probe");
    bool there = false;
    {
        // The connection lives in its own block so its handle is gone before disconnectFromBus()
        // drops the named connection. A failed connection becomes an invalid reply, which counts
        // as not registered.
        QDBusConnection bus =
            QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
        const QDBusReply<bool> reply =
            bus.isConnected() ? bus.interface()->isServiceRegistered(SecretsName)
                              : QDBusReply<bool>(QDBusError(QDBusError::Disconnected, name));
        there = reply.isValid() && reply.value();
    }
    QDBusConnection::disconnectFromBus(name);
    return there;
}

} // namespace

TestKeyring::~TestKeyring()
{
    stopKeyring();
    stopProcess(m_bus);
}

bool TestKeyring::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool TestKeyring::startBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return fail(QStringLiteral("dbus-daemon is missing (package dbus-daemon)"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QFile conf(m_dir.filePath(QStringLiteral("bus.conf")));
    // %1 in the configuration becomes the temporary folder, where the daemon makes its listening
    // socket.
    if (!conf.open(QIODevice::WriteOnly) ||
        conf.write(QString::fromLatin1(BusConfig).arg(m_dir.path()).toUtf8()) < 0)
        return fail(conf.errorString());
    conf.close();
    diesWithParent(m_bus);
    // --print-address=1 makes the daemon write its address as one line on standard output, which
    // is read below; --nofork keeps it as the child this QProcess watches.
    m_bus.start(program,
                {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(StartTimeoutMs))
        return fail(QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString());
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Waits for a whole line in 100 ms steps, stopping early when the deadline passes or the
    // daemon ends; trimmed() drops the newline.
    while (!m_bus.canReadLine() && !deadline.hasExpired() && m_bus.state() == QProcess::Running)
        m_bus.waitForReadyRead(100);
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty())
        return fail(QStringLiteral("dbus-daemon gave no address: ") +
                    QString::fromLocal8Bit(m_bus.readAllStandardError()));
    // From here on, this process and any child it starts with the inherited environment, such as
    // secret-tool in lookup(), get the test bus address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

bool TestKeyring::startKeyring()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty())
        return fail(QStringLiteral("gnome-keyring-daemon is missing (package gnome-keyring)"));
    const QDir home(m_dir.filePath(QStringLiteral("home")));
    const QDir runtime(m_dir.filePath(QStringLiteral("run")));
    if (!QDir().mkpath(home.path()) || !QDir().mkpath(runtime.path()))
        return fail(QStringLiteral("cannot make the keyring's folders"));
    // Owner-only permissions on the runtime folder, as a runtime directory has.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    m_keyring.setProcessEnvironment(env);
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    diesWithParent(m_keyring);
    // --unlock reads the login keyring's password from standard input and makes the keyring.
    m_keyring.start(program, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                              QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(StartTimeoutMs))
        return fail(QStringLiteral("gnome-keyring-daemon did not start: ") +
                    m_keyring.errorString());
    // The password is sent without a newline, and closing the write channel ends standard input so
    // the daemon stops reading.
    m_keyring.write("keyring-of-the-test");
    m_keyring.waitForBytesWritten(StartTimeoutMs);
    m_keyring.closeWriteChannel();
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Polls every 20 ms until the secrets name is registered. A passed deadline or an ended daemon
    // fails with its state, exit code and merged output.
    while (!secretsOnBus()) {
        if (deadline.hasExpired() || m_keyring.state() != QProcess::Running)
            return fail(QStringLiteral("the keyring did not come on the bus within %1 ms (%2, "
                                       "exit code %3): %4")
                            .arg(StartTimeoutMs)
                            .arg(m_keyring.state() == QProcess::Running ? "running" : "ended")
                            .arg(m_keyring.exitCode())
                            .arg(QString::fromLocal8Bit(m_keyring.readAll())));
        QThread::msleep(20);
    }
    return true;
}

void TestKeyring::stopKeyring()
{
    stopProcess(m_keyring);
    // Gone from the bus before the test goes on without it.
    const QDeadlineTimer deadline(StartTimeoutMs);
    // The wait ends when the name is gone, when the bus itself has stopped, or after
    // StartTimeoutMs.
    while (m_bus.state() == QProcess::Running && !deadline.hasExpired() && secretsOnBus())
        QThread::msleep(20);
}

QString TestKeyring::lookup(const QStringList &attributes)
{
    QProcess tool;
    // secret-tool inherits this process's environment and so looks up on the test bus; the
    // attributes are passed as secret-tool's name and value arguments. On timeout the result is a
    // marker text in angle brackets, not a secret.
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    if (!tool.waitForFinished(StartTimeoutMs))
        return QStringLiteral("<secret-tool did not finish: %1>").arg(tool.errorString());
    return QString::fromUtf8(tool.readAllStandardOutput());
}
