#include "Transaction.h"

#include "Connection.h"
#include "Engine.h"
#include "Query.h"

#include <algorithm>
#include <ibase.h>

using namespace Firebird;

namespace db {

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_connection.attach(this);
}

Transaction::~Transaction()
{
    rollbackQuietly();
    m_connection.detach(this);
}

void Transaction::start()
{
    if (m_transaction)
        return;
    m_connection.connect();
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_wait,
                                        isc_tpb_write};
    engine::Status status;
    try {
        m_transaction = m_connection.attachment()->startTransaction(status.get(), sizeof tpb, tpb);
    } catch (const FbException &e) {
        throw engine::toError(e);
    }
}

void Transaction::commit() { finish(true); }

void Transaction::rollback() { finish(false); }

void Transaction::finish(bool commit)
{
    if (!m_transaction)
        return;
    closeQueries();
    engine::Status status;
    try {
        if (commit)
            m_transaction->commit(status.get());
        else
            m_transaction->rollback(status.get());
        m_transaction = nullptr;
    } catch (const FbException &e) {
        DbError error = engine::toError(e);
        if (commit) {
            rollbackQuietly();
        } else {
            m_transaction->release();
            m_transaction = nullptr;
        }
        throw error;
    }
}

void Transaction::rollbackQuietly() noexcept
{
    if (!m_transaction)
        return;
    closeQueries();
    engine::Status status;
    try {
        m_transaction->rollback(status.get());
    } catch (const FbException &) {
        m_transaction->release();
    }
    m_transaction = nullptr;
}

void Transaction::detach(Query *q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

void Transaction::releaseQueries() noexcept
{
    for (Query *q : m_queries)
        q->release();
}

void Transaction::closeQueries() noexcept
{
    for (Query *q : m_queries)
        q->close();
}

} // namespace db
