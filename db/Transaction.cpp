#include "Transaction.h"

#include "Connection.h"
#include "Engine.h"
#include "Query.h"

#include <algorithm>
#include <ibase.h>

using namespace Firebird;

namespace db {

Transaction::Transaction(Connection &connection, Kind kind) : m_connection(connection), m_kind(kind)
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
    static const unsigned char write[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_wait,
                                          isc_tpb_write};
    // Another client's pending edit of the same row would hold the window for as long as that
    // client keeps it; give up after a few seconds and report a conflict instead.
    static const unsigned char sharedWrite[] = {
        isc_tpb_version3,         isc_tpb_concurrency, isc_tpb_wait, isc_tpb_lock_timeout, 1,
        ServerLockTimeoutSeconds, isc_tpb_write};
    // Record versions: a read sees the last committed value and never waits for a writer.
    static const unsigned char read[] = {isc_tpb_version3, isc_tpb_read_committed,
                                         isc_tpb_rec_version, isc_tpb_nowait, isc_tpb_read};
    const bool forWrite = m_kind == Kind::Write;
    const bool shared = forWrite && m_connection.isRemote();
    const unsigned length = shared ? sizeof sharedWrite : forWrite ? sizeof write : sizeof read;
    const unsigned char *tpb = shared ? sharedWrite : forWrite ? write : read;
    engine::Status status;
    m_transaction.reset(engine::call(
        [&] { return m_connection.attachment()->startTransaction(status.get(), length, tpb); }));
    ++m_starts;
}

void Transaction::commit()
{
    if (m_holders == 0)
        finish(true);
}

void Transaction::rollback() { finish(false); }

void Transaction::finish(bool commit)
{
    if (!m_transaction)
        return;
    closeQueries();
    const bool definitions = commit && m_definitions;
    m_definitions = false;
    try {
        engine::finish(m_transaction, [commit](ITransaction *t, auto *status) {
            if (commit)
                t->commit(status);
            else
                t->rollback(status);
        });
    } catch (const DbError &) {
        m_transaction.reset(); // rolls back what a failed commit left, or lets go
        throw;
    }
    if (definitions)
        m_connection.releaseIdleStatements();
}

void Transaction::rollbackQuietly() noexcept
{
    if (!m_transaction)
        return;
    closeQueries();
    m_definitions = false;
    m_transaction.reset();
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

void Transaction::releaseIdleQueries() noexcept
{
    for (Query *q : m_queries)
        if (!q->isOpen())
            q->release();
}

void Transaction::closeQueries() noexcept
{
    for (Query *q : m_queries)
        q->close();
}

ScopedTransaction::ScopedTransaction(Transaction &transaction) : m_transaction(transaction)
{
    m_transaction.start();
    m_start = m_transaction.starts();
    ++m_transaction.m_holders;
}

ScopedTransaction::~ScopedTransaction()
{
    if (!m_done) {
        --m_transaction.m_holders;
        if (m_transaction.starts() == m_start)
            m_transaction.rollbackQuietly();
    }
}

void ScopedTransaction::commit()
{
    m_done = true;
    --m_transaction.m_holders;
    if (m_transaction.starts() != m_start || !m_transaction.isActive()) {
        // Rolled back half way (a failing statement ends its transaction) and started again:
        // what followed is the rest of the work alone.
        m_transaction.rollbackQuietly();
        throw DbError(QStringLiteral("The work was cut short: its transaction ended before the "
                                     "work was complete, and nothing of it was stored."));
    }
    m_transaction.finish(true);
}

void ScopedTransaction::rollback()
{
    m_done = true;
    --m_transaction.m_holders;
    if (m_transaction.starts() == m_start)
        m_transaction.rollback();
}

} // namespace db
