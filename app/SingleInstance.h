#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;

// One running instance per user takes catalogue paths from later starts over a local socket that
// only its owner can reach.
class SingleInstance final : public QObject {
public:
    using PathHandler = std::function<void(const QString &path)>;

    explicit SingleInstance(QObject *parent = nullptr);
    // Listens unless another instance already does; false then (this one runs beside it).
    bool listen();
    bool isListening() const;
    // Called for each forwarded path; the sender waits until it returns.
    void setPathHandler(PathHandler handler) { m_handler = std::move(handler); }

    // The per-user channel name.
    static QString ChannelName();
    // Hands each path to a running instance, one after the other, each acknowledged once handled.
    // Returns how many were handed over (0 when no instance answers).
    static int ForwardPaths(const QStringList &paths);

private:
    void accept();

    QLocalServer *m_server = nullptr;
    PathHandler m_handler;
};
