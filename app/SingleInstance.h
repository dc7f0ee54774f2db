#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

// One running instance per user takes catalogue paths from later starts over a local socket in the
// user's private folder. Both ends make sure the other one runs as the same user.
class SingleInstance final : public QObject {
public:
    using PathHandler = std::function<void(const QString &path)>;
    // A forwarder that gets no answer within this time opens a window of its own.
    static constexpr int AnswerTimeoutMs = 5000;

    explicit SingleInstance(QObject *parent = nullptr);
    // Listens on `name` unless another instance already does; false then (this one runs beside it).
    bool listen(const QString &name = ChannelName());
    bool isListening() const;
    // Called for each forwarded path from the event loop, after the sender has its answer; never
    // from inside the socket's handler, so the handler may show boxes and run dialogs.
    void setPathHandler(PathHandler handler) { m_handler = std::move(handler); }

    // The per-user channel name; empty when the user has no private folder.
    static QString ChannelName();
    // Hands each path to the instance listening on `name`, one after the other, each answered on
    // receipt. Returns how many were handed over (0 when nobody of this user answers in time).
    static int ForwardPaths(const QStringList &paths, const QString &name = ChannelName(),
                            int timeoutMs = AnswerTimeoutMs);

private:
    void accept();
    void receive(QLocalSocket *socket, QByteArray &buffer);
    void deliver();

    QLocalServer *m_server = nullptr;
    PathHandler m_handler;
    QStringList m_received;
};
