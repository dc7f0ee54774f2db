#pragma once

#include "EngineHolders.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace db {

class Transaction;

// User name and password sent when attaching. The embedded engine ignores them; a catalogue on a
// Firebird server needs them.
struct Credentials {
    QString user;
    QString password;
};

// The one connection to a catalogue file (dialect 3, UNICODE_FSS). Connection settings persist
// between connections. Not copyable: transactions and statements keep a reference to it.
class Connection final {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDatabaseName(const QString &path);
    const QString &databaseName() const { return m_databaseName; }
    void setCredentials(const Credentials &c) { m_credentials = c; }
    const Credentials &credentials() const { return m_credentials; }

    bool isConnected() const { return m_attachment != nullptr; }
    // The database is on a Firebird server, reached through the client library's remote provider.
    bool isRemote() const { return m_remote; }
    void connect();
    // Creates the file (page size 4096, UNICODE_FSS, dialect 3) and stays connected to it.
    void createDatabase();
    // Deletes the connected database; for a server catalogue whose creation did not finish.
    void dropDatabase();
    // Rolls back whatever is still active, then detaches. Never throws.
    void disconnect() noexcept;

    Firebird::IAttachment *attachment() const { return m_attachment.get(); }
    // From another thread than the one inside the engine: the call running on this connection
    // stops at the engine's next check and fails as ErrorKind::Cancelled. A cancel sent while no
    // call runs, or just before one begins, is lost. Never throws.
    void cancelOperation() noexcept;
    // Drops a cancel that reached the engine too late to stop the call it was meant for. Only
    // while no call runs on the connection. Never throws.
    void dropPendingCancel() noexcept;
    // Frees the prepared statements of every transaction's queries that have no cursor open; they
    // are prepared again on their next use.
    void releaseIdleStatements() noexcept;
    // Changes whenever the connection attaches or detaches, so a command can tell that the
    // catalogue it started on is no longer the one open.
    quint64 generation() const { return m_generation; }

private:
    void open(bool create);
    void closeAllQueries() noexcept;
    friend class Transaction;
    void attach(Transaction *t) { m_transactions.push_back(t); }
    void detach(Transaction *t);

    QString m_databaseName;
    bool m_remote = false;
    Credentials m_credentials;
    engine::AttachmentHolder m_attachment;
    std::vector<Transaction *> m_transactions;
    quint64 m_generation = 0;
};

} // namespace db
