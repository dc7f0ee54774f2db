#include "SingleInstance.h"

#include "AppInfo.h"
#include "InstanceMessage.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

QString SingleInstance::ChannelName()
{
    // The runtime folder is private to the user; the user id in the name keeps a shared /tmp apart.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("%1-%2.instance").arg(appinfo::Title.toLower()).arg(::getuid()));
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ChannelName();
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
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            while (true) {
                quint64 tag = 0;
                QString path;
                const auto result = instance::TakeMessage(*buffer, tag, path);
                if (result == instance::Decoded::NeedMore)
                    return;
                if (result == instance::Decoded::Malformed) {
                    buffer->clear();
                    socket->abort();
                    return;
                }
                // The answer goes out even when opening fails, so the sender is never left waiting.
                struct Acknowledge {
                    QLocalSocket *s;
                    ~Acknowledge()
                    {
                        s->write(&instance::Handled, 1);
                        s->flush();
                    }
                } ack{socket};
                if (tag == instance::OpenPathTag && m_handler)
                    m_handler(path);
            }
        });
    }
}

int SingleInstance::ForwardPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return 0;
    QLocalSocket socket;
    socket.connectToServer(ChannelName());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return 0;
    int handed = 0;
    for (const QString &path : paths) {
        socket.write(instance::EncodeMessage(instance::OpenPathTag, path));
        if (!socket.waitForBytesWritten(ConnectTimeoutMs))
            break;
        // Opening a catalogue may take a while, or show an error box: wait as long as it runs.
        bool answered = false;
        while (!answered && socket.state() == QLocalSocket::ConnectedState) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(-1))
                break;
            answered = socket.read(1) == QByteArray(1, instance::Handled);
        }
        if (!answered)
            break;
        ++handed;
    }
    return handed;
}
