#pragma once

#include "EngineHolders.h"

#include <QtGlobal>

#include <vector>

namespace db {

class Connection;
class Query;

// A transaction on one connection: by default snapshot (concurrency), wait, read-write; the read
// kind is read committed and read-only, for reads that must never end pending writes. Starting
// connects the connection when needed; starting an active one and committing an inactive one do
// nothing.
class Transaction final {
public:
    enum class Kind { Write, Read };
    // How long a write on a server waits for another client's lock before it fails as a conflict.
    static constexpr unsigned char ServerLockTimeoutSeconds = 5;

    explicit Transaction(Connection &connection, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Connection &connection() const { return m_connection; }
    Kind kind() const { return m_kind; }
    bool isActive() const { return m_transaction != nullptr; }
    void start();
    // While a ScopedTransaction holds the transaction, commit() leaves the work to the holder:
    // an event handled half way through an import (a refill commits first) must not store half of
    // it.
    void commit();
    void rollback();
    // For failure paths: ends the transaction and swallows the engine's complaint, since the
    // caller is already reporting the error that led here.
    void rollbackQuietly() noexcept;
    // Counts the starts, so a holder can tell whether the transaction it started is still the one
    // running.
    quint64 starts() const { return m_starts; }
    // Definitions run in this transaction: once it commits, statements prepared on the connection
    // may describe tables as they were, so the idle ones are prepared again on their next use
    // (the engine keeps running them as prepared and does not say so).
    void noteDefinitions() { m_definitions = true; }

    Firebird::ITransaction *handle() const { return m_transaction.get(); }

private:
    friend class Query;
    friend class Connection;
    friend class ScopedTransaction;
    void releaseQueries() noexcept;
    void releaseIdleQueries() noexcept;
    void attach(Query *q) { m_queries.push_back(q); }
    void detach(Query *q);
    void closeQueries() noexcept;
    void finish(bool commit);

    Connection &m_connection;
    Kind m_kind;
    engine::TransactionHolder m_transaction;
    quint64 m_starts = 0;
    int m_holders = 0;
    bool m_definitions = false;
    std::vector<Query *> m_queries;
};

// Starts the transaction, if it is not already running, and rolls it back when the scope ends
// without commit(): a write that fails half way leaves nothing behind. commit() throws when the
// transaction was ended by someone else meanwhile, since committing then would store only the
// rest of the work as if it were all.
class ScopedTransaction final {
public:
    explicit ScopedTransaction(Transaction &transaction);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

    void commit();
    void rollback();

private:
    Transaction &m_transaction;
    quint64 m_start;
    bool m_done = false;
};

} // namespace db
