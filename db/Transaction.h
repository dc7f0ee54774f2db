#pragma once

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace db {

class Connection;
class Query;

// A snapshot (concurrency), wait, read-write transaction on one connection. Starting connects the
// connection when needed; starting an active one and committing an inactive one do nothing.
class Transaction final {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Connection &connection() const { return m_connection; }
    bool isActive() const { return m_transaction != nullptr; }
    void start();
    void commit();
    void rollback();
    // For failure paths: ends the transaction and swallows the engine's complaint, since the
    // caller is already reporting the error that led here.
    void rollbackQuietly() noexcept;

    Firebird::ITransaction *handle() const { return m_transaction; }

private:
    friend class Query;
    friend class Connection;
    void releaseQueries() noexcept;
    void attach(Query *q) { m_queries.push_back(q); }
    void detach(Query *q);
    void closeQueries() noexcept;
    void finish(bool commit);

    Connection &m_connection;
    Firebird::ITransaction *m_transaction = nullptr;
    std::vector<Query *> m_queries;
};

} // namespace db
