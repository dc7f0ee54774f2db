/*
 * Keeps one instance per user. The first start listens on a local socket named after the user's id
 * in the private runtime folder, and later starts hand it paths with ForwardPaths. Each path is
 * one encoded message, answered at once with one Handled byte; the paths collect in m_received
 * until a queued deliver passes them to the handler from the event loop. Both ends check the
 * peer's user id.
 */
#include "SingleInstance.h"

#include "AppInfo.h"
#include "InstanceMessage.h"

#include <PrivateFolder.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 2000;

// The socket's folder keeps other users out; this catches what it cannot, such as a socket handed
// over by a process of another user.
bool peerIsThisUser(const QLocalSocket &socket)
{
    // A size that differs from the struct, or a socket without a descriptor, counts as another
    // user.
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

QString SingleInstance::ChannelName()
{
    const QString folder = db::PrivateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    // For user id 1000 this gives <folder>/<lower-case title>-1000.instance.
    return QDir(folder).filePath(QStringLiteral("%1-%2.instance")
                                     .arg(appinfo::Title.toLower(), QString::number(::getuid())));
}

bool SingleInstance::listen(const QString &name)
{
    if (name.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen means either a live instance or a stale file. Only when a probe cannot
    // connect within two seconds is the file removed and the listen tried again.
    if (!m_server->listen(name)) {
        // A socket file left by a process that died answers nobody: take its place.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(ConnectTimeoutMs))
            return false;
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // The buffer is shared with the lambda, so a message split over several readyRead calls is
        // kept until it is complete.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, buffer] { receive(socket, *buffer); });
    }
}

void SingleInstance::receive(QLocalSocket *socket, QByteArray &buffer)
{
    buffer.append(socket->readAll());
    const qsizetype before = m_received.size();
    while (true) {
        quint64 tag = 0;
        QString path;
        const auto result = instance::TakeMessage(buffer, tag, path);
        if (result == instance::Decoded::NeedMore)
            break;
        if (result == instance::Decoded::Malformed) {
            buffer.clear();
            socket->abort();
            break;
        }
        if (tag == instance::OpenPathTag)
            m_received << path;
        // Answered on receipt: opening may take long or wait for the user, and nothing here may
        // touch the socket once other events have run.
        socket->write(&instance::Handled, 1);
        socket->flush();
    }
    // Only a call that finds m_received empty schedules deliver; later paths join the list until
    // it runs, so two quick paths give one deliver call with both.
    if (m_received.size() > before && before == 0)
        QMetaObject::invokeMethod(this, &SingleInstance::deliver, Qt::QueuedConnection);
}

void SingleInstance::deliver()
{
    // The list is emptied before any handler runs, so a path that arrives while a handler shows a
    // dialog starts a new batch with its own deliver.
    const QStringList paths = std::exchange(m_received, {});
    for (const QString &path : paths)
        if (m_handler)
            m_handler(path);
}

int SingleInstance::ForwardPaths(const QStringList &paths, const QString &name, int timeoutMs)
{
    if (paths.isEmpty() || name.isEmpty())
        return 0;
    QLocalSocket socket;
    socket.connectToServer(name);
    // The connection wait is capped at two seconds, however long the answer timeout is.
    if (!socket.waitForConnected(std::min(timeoutMs, ConnectTimeoutMs)) || !peerIsThisUser(socket))
        return 0;
    int handed = 0;
    for (const QString &path : paths) {
        // Each path gets a fresh full timeout. The first unanswered path ends the loop, and the
        // count then leaves out that path and all later ones.
        const QDeadlineTimer deadline(timeoutMs);
        socket.write(instance::EncodeMessage(instance::OpenPathTag, path));
        bool answered = false;
        while (!answered && socket.state() == QLocalSocket::ConnectedState &&
               !deadline.hasExpired()) {
            // Outgoing bytes are flushed before any answer is read. A byte other than Handled is
            // consumed, and the wait goes on until the deadline.
            if (socket.bytesToWrite() > 0)
                socket.waitForBytesWritten(int(deadline.remainingTime()));
            else if (socket.bytesAvailable() > 0)
                answered = socket.read(1) == QByteArray(1, instance::Handled);
            else
                socket.waitForReadyRead(int(deadline.remainingTime()));
        }
        if (!answered)
            break;
        ++handed;
    }
    return handed;
}
