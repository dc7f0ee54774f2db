/*
 * Owns one engine attachment and the transactions that use it. open builds a parameter block from
 * the stored credentials and either attaches to the named file or creates it through the
 * dispatcher provider. disconnect and dropDatabase first stop every listed transaction's queries,
 * roll the transaction back and release its statements, and only then end the attachment.
 * Transaction, a friend, is added to and removed from the list through attach and detach. Each
 * attach, create, detach or drop raises the generation counter.
 */
#include "Connection.h"

#include "Engine.h"
#include "ServerPath.h"
#include "Transaction.h"

#include <QFile>
#include <algorithm>
#include <ibase.h>

using namespace Firebird;

namespace db {

namespace {

// User name and password are inserted only when non-empty, so an embedded attach with no
// credentials sends neither. The character set is always sent, and creating adds page size,
// database charset and dialect.
engine::Disposed<IXpbBuilder> buildDpb(engine::Status &status, const Credentials &c, bool forCreate)
{
    engine::Disposed<IXpbBuilder> dpb(
        engine::util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0));
    const QByteArray user = c.user.toUtf8();
    const QByteArray password = c.password.toUtf8();
    if (!user.isEmpty())
        dpb->insertString(status.get(), isc_dpb_user_name, user.constData());
    if (!password.isEmpty())
        dpb->insertString(status.get(), isc_dpb_password, password.constData());
    dpb->insertString(status.get(), isc_dpb_lc_ctype, "UNICODE_FSS");
    if (forCreate) {
        dpb->insertInt(status.get(), isc_dpb_page_size, 4096);
        dpb->insertString(status.get(), isc_dpb_set_db_charset, "UNICODE_FSS");
        dpb->insertInt(status.get(), isc_dpb_sql_dialect, 3);
    }
    return dpb;
}

} // namespace

// Ends any attachment still open, rolling back its transactions first.
Connection::~Connection() { disconnect(); }

void Connection::connect()
{
    if (!m_attachment)
        open(false);
}

void Connection::createDatabase()
{
    // Detaching first keeps a live attachment from being replaced while its transactions still
    // refer to it.
    disconnect();
    open(true);
}

void Connection::setDatabaseName(const QString &path)
{
    m_databaseName = path;
    m_remote = IsServerPath(path);
}

void Connection::dropDatabase()
{
    if (!m_attachment)
        return;
    closeAllQueries();
    for (Transaction *t : m_transactions) {
        t->rollbackQuietly();
        t->releaseQueries();
    }
    // Errors from the drop are not caught here, unlike the detach in disconnect.
    engine::finish(m_attachment, [](IAttachment *a, auto *status) { a->dropDatabase(status); });
    ++m_generation;
}

void Connection::open(bool create)
{
    engine::Status status;
    const engine::Released<IProvider> provider(engine::master()->getDispatcher());
    engine::call([&] {
        auto dpb = buildDpb(status, m_credentials, create);
        const QByteArray path = QFile::encodeName(m_databaseName);
        const unsigned length = dpb->getBufferLength(status.get());
        const unsigned char *buffer = dpb->getBuffer(status.get());
        m_attachment.reset(
            create ? provider->createDatabase(status.get(), path.constData(), length, buffer)
                   : provider->attachDatabase(status.get(), path.constData(), length, buffer));
        // The generation rises only once the new attachment is stored, inside the same call.
        ++m_generation;
    });
}

void Connection::closeAllQueries() noexcept
{
    // A statement still working in the background would hold every other call on the connection
    // until it ends: stopped first.
    for (Transaction *t : m_transactions)
        t->closeQueries();
}

void Connection::releaseIdleStatements() noexcept
{
    for (Transaction *t : m_transactions)
        t->releaseIdleQueries();
}

void Connection::cancelOperation() noexcept
{
    if (!m_attachment)
        return;
    engine::Status status;
    try {
        m_attachment->cancelOperation(status.get(), fb_cancel_raise);
    } catch (const FbException &) {
        // Nothing running to stop, or the connection is gone: nothing to cancel either way.
    }
}

void Connection::dropPendingCancel() noexcept
{
    if (!m_attachment)
        return;
    try {
        engine::Status status;
        // Disabling cancels clears one pending; enabling them again is where they were.
        m_attachment->cancelOperation(status.get(), fb_cancel_disable);
        m_attachment->cancelOperation(status.get(), fb_cancel_enable);
    } catch (const FbException &) {
        // The connection is gone: no call to stop either.
    }
}

void Connection::disconnect() noexcept
{
    if (!m_attachment)
        return;
    closeAllQueries();
    for (Transaction *t : m_transactions) {
        t->rollbackQuietly();
        t->releaseQueries();
    }
    try {
        // If the detach fails, the holder is still emptied, so the connection counts as
        // disconnected and the counter below still moves.
        engine::finish(m_attachment, [](IAttachment *a, auto *status) { a->detach(status); });
    } catch (const DbError &) {
        m_attachment.reset();
    }
    ++m_generation;
}

void Connection::detach(Transaction *t)
{
    // Removes every entry for t; a pointer that is not in the list leaves the list unchanged.
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t),
                         m_transactions.end());
}

} // namespace db
