/*
 * Runs a private Firebird 3 server for tests. start() picks a free loopback port, then writeRoot()
 * builds a root folder holding links into the installed libraries, a copy of the system security
 * database and a generated firebird.conf. The server is launched with FIREBIRD pointing at that
 * root, and waitListening() polls the port until it accepts connections. Only the first start
 * creates the random test user, as SYSDBA in the copied security database. Every failure goes
 * through fail(), which records the reason and stops the server; the port, folder and user carry
 * over from stop() to a later start().
 */
#include "FirebirdServer.h"

#include "CatalogueSession.h"
#include "DbError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString ServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString SystemSecurityDatabase = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
const QString PasswordFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
// Each bound is applied twice at most: start() may wait StartTimeoutMs for the process to start
// and again for it to listen, and stop() may wait StopGraceMs after SIGTERM and again after
// SIGKILL.
constexpr int StartTimeoutMs = 15000;
constexpr int StopGraceMs = 8000;

// A port nobody listens on now: the kernel's pick for a socket bound to port 0.
int freePort()
{
    // Binding to port 0 on loopback makes the kernel assign a port, which getsockname() reports.
    // The socket is closed before returning so the server can bind that number. Any failing step
    // gives 0, which start() reports as no free port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// The server's plugins, messages and character sets: under the build's multiarch folder on
// Debian and its kin, elsewhere in one of the usual places.
QString libraryFolder()
{
    // Candidates are tried in order and the first with a plugins subfolder wins. The multiarch
    // path is tried first, and only when the build defines a non-empty FIREBIRD_MULTIARCH. An
    // empty result makes writeRoot() fail.
    QStringList candidates;
#ifdef FIREBIRD_MULTIARCH
    if (!QString::fromLatin1(FIREBIRD_MULTIARCH).isEmpty())
        candidates
            << QStringLiteral("/usr/lib/%1/firebird/3.0").arg(QLatin1String(FIREBIRD_MULTIARCH));
#endif
    candidates << QStringLiteral("/usr/lib64/firebird/3.0")
               << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString &c : candidates)
        if (QFileInfo(QDir(c).filePath(QStringLiteral("plugins"))).isDir())
            return c;
    return QString();
}

QString randomPassword()
{
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    // sizeof letters counts the terminating null, so bounded(sizeof letters - 1) picks only among
    // the listed characters; sixteen picks make the password.
    for (int i = 0; i < 16; ++i)
        p += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return p;
}

} // namespace

// Merged channels let the error text in start() show the server's standard error along with its
// output.
FirebirdServer::FirebirdServer() { m_process.setProcessChannelMode(QProcess::MergedChannels); }

FirebirdServer::~FirebirdServer() { stop(); }

// Every failure path returns through here: the reason goes to error() and a running server is
// stopped.
bool FirebirdServer::fail(const QString &why)
{
    m_error = why;
    stop();
    return false;
}

QString FirebirdServer::databasePath(const QString &name) const
{
    // Example: port 40123, folder /tmp/t/data and name "c.fdb" give
    // "localhost/40123:/tmp/t/data/c.fdb", the string OpenServerThroughDialog compares the
    // window's file name with.
    return QStringLiteral("localhost/%1:%2").arg(m_port).arg(QDir(folder()).filePath(name));
}

QString FirebirdServer::log() const
{
    // Read from the root folder the server gets through FIREBIRD; empty when the file does not
    // exist yet.
    QFile f(m_dir.filePath(QStringLiteral("root/firebird.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

bool FirebirdServer::writeRoot()
{
    // mkpath also succeeds for folders that already exist. The steps after this one link the
    // libraries, copy the security database, write the configuration and read the SYSDBA password,
    // stopping at the first step that fails.
    const QDir root(m_dir.filePath(QStringLiteral("root")));
    if (!QDir().mkpath(root.path()) || !QDir().mkpath(root.filePath(QStringLiteral("lock"))) ||
        !QDir().mkpath(folder()))
        return fail(QStringLiteral("cannot make the server's folders in %1").arg(m_dir.path()));
    const QString libraries = libraryFolder();
    if (libraries.isEmpty())
        return fail(QStringLiteral("no Firebird 3 library folder with plugins (package "
                                   "firebird3.0-server-core)"));
    // Each part becomes a symbolic link in root, so the server finds its plugins, messages and
    // character sets under FIREBIRD without copies; QFile::link returns false when the link
    // already exists.
    for (const char *part : {"plugins", "intl", "firebird.msg", "UDF", "lib"})
        if (!QFile::link(QDir(libraries).filePath(QLatin1String(part)),
                         root.filePath(QLatin1String(part))))
            return fail(QStringLiteral("cannot link %1 into the server's folder").arg(part));
    const QString security = root.filePath(QStringLiteral("security.fdb"));
    if (!QFile::copy(SystemSecurityDatabase, security))
        return fail(QStringLiteral("cannot copy %1 (the server package installed, run as root?)")
                        .arg(SystemSecurityDatabase));
    // Owner read and write only on the copy, which the server uses as its SecurityDatabase and
    // createUser() changes.
    QFile::setPermissions(security, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return fail(conf.errorString());
    // The server listens on the chosen port on loopback only, authenticates against the copied
    // security database and has UDF access turned off.
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\nUdfAccess = None\n")
                   .arg(m_port)
                   .arg(security)
                   .toLocal8Bit());
    conf.close();
    // Opening for writing creates each file empty in root.
    for (const char *empty : {"databases.conf", "plugins.conf"}) {
        QFile f(root.filePath(QLatin1String(empty)));
        if (!f.open(QIODevice::WriteOnly))
            return fail(f.errorString());
    }

    QFile passwords(PasswordFile);
    if (!passwords.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("cannot read %1: %2").arg(PasswordFile, passwords.errorString()));
    // MultilineOption lets ^ match at each line start, so the ISC_PASSWORD= line is found anywhere
    // in the file. The value is captured without its surrounding double quotes, up to a quote or
    // the end of the line. With no such line the capture is empty.
    static const QRegularExpression line(QStringLiteral(R"re(^ISC_PASSWORD="?([^"\n]*)"?)re"),
                                         QRegularExpression::MultilineOption);
    m_sysdbaPassword = line.match(QString::fromLocal8Bit(passwords.readAll())).captured(1);
    if (m_sysdbaPassword.isEmpty())
        return fail(QStringLiteral("no SYSDBA password in %1").arg(PasswordFile));
    return true;
}

bool FirebirdServer::start()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    if (!QFile::exists(ServerProgram))
        return fail(
            QStringLiteral("%1 is missing (package firebird3.0-server)").arg(ServerProgram));
    // A second start (after stop()) keeps the port, the folder and the user.
    const bool again = m_port != 0;
    if (!again) {
        m_port = freePort();
        if (m_port == 0)
            return fail(QStringLiteral("no free port"));
        if (!writeRoot())
            return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = m_dir.filePath(QStringLiteral("root"));
    // FIREBIRD makes the server read firebird.conf and the linked parts from root; its lock and
    // temporary files stay inside the temporary folder too.
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(root).filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_dir.path());
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_dir.path());
    // A test that aborts runs no destructor: the server goes with the process that started it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(ServerProgram, {});
    if (!m_process.waitForStarted(StartTimeoutMs))
        return fail(
            QStringLiteral("%1 did not start: %2").arg(ServerProgram, m_process.errorString()));
    // A started process is not yet a listening server; the error shows everything the server has
    // printed so far.
    if (!waitListening(StartTimeoutMs))
        return fail(QStringLiteral("the server did not listen on port %1 within %2 ms: %3")
                        .arg(m_port)
                        .arg(StartTimeoutMs)
                        .arg(QString::fromLocal8Bit(m_process.readAll())));
    // On a restart the user already exists in the copied security database, so only the first
    // start creates it.
    return again || createUser();
}

bool FirebirdServer::waitListening(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Polls every 20 ms and gives up at once when the server process has ended, since it can then
    // never listen.
    while (!deadline.hasExpired()) {
        if (!isRunning())
            return false;
        if (accepts(m_port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool FirebirdServer::createUser()
{
    m_user = {QStringLiteral("CELLAR_TESTER"), randomPassword()};
    try {
        db::CatalogueSession admin;
        // Connects through the server's own port to the copied security database, as SYSDBA with
        // the password read in writeRoot(). Both statements run in one transaction, which is
        // committed only after both succeed; any DbError stops the server through fail().
        admin.CatalogueDb.setDatabaseName(
            QStringLiteral("localhost/%1:%2")
                .arg(m_port)
                .arg(m_dir.filePath(QStringLiteral("root/security.fdb"))));
        admin.CatalogueDb.setCredentials({QStringLiteral("SYSDBA"), m_sysdbaPassword});
        admin.MainTransaction.start();
        // Names and passwords of our own making: letters and digits only.
        admin.MainQuery.setSql(QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp")
                                   .arg(m_user.user, m_user.password));
        admin.MainQuery.execute();
        admin.MainQuery.setSql(QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(m_user.user));
        admin.MainQuery.execute();
        admin.MainTransaction.commit();
    } catch (const db::DbError &e) {
        return fail(QStringLiteral("cannot create the test user: %1").arg(e.message()));
    }
    return true;
}

void FirebirdServer::stop()
{
    // Does nothing when no server runs, so the destructor after stop() or a failed start does no
    // more.
    if (!isRunning())
        return;
    // The server takes its time over SIGTERM; it gets a grace period, then SIGKILL.
    m_process.terminate();
    if (!m_process.waitForFinished(StopGraceMs)) {
        m_process.kill();
        m_process.waitForFinished(StopGraceMs);
    }
}

void FirebirdServer::kill()
{
    // No SIGTERM first, so the server gets no chance to shut down; waits up to StopGraceMs for it
    // to end.
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished(StopGraceMs);
}
