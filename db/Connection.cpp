#include "Connection.h"

#include "Engine.h"
#include "Transaction.h"

#include <QFile>
#include <algorithm>
#include <ibase.h>
#include <memory>

using namespace Firebird;

namespace db {

namespace {

std::unique_ptr<IXpbBuilder, engine::Disposer<IXpbBuilder>>
buildDpb(engine::Status &status, const Credentials &c, bool forCreate)
{
    std::unique_ptr<IXpbBuilder, engine::Disposer<IXpbBuilder>> dpb(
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

Connection::~Connection() { disconnect(); }

void Connection::connect()
{
    if (!m_attachment)
        open(false);
}

void Connection::createDatabase()
{
    disconnect();
    open(true);
}

void Connection::open(bool create)
{
    engine::Status status;
    IProvider *provider = engine::master()->getDispatcher();
    try {
        auto dpb = buildDpb(status, m_credentials, create);
        const QByteArray path = QFile::encodeName(m_databaseName);
        const unsigned length = dpb->getBufferLength(status.get());
        const unsigned char *buffer = dpb->getBuffer(status.get());
        m_attachment =
            create ? provider->createDatabase(status.get(), path.constData(), length, buffer)
                   : provider->attachDatabase(status.get(), path.constData(), length, buffer);
        ++m_generation;
    } catch (const FbException &e) {
        provider->release();
        throw engine::toError(e);
    }
    provider->release();
}

void Connection::disconnect() noexcept
{
    if (!m_attachment)
        return;
    for (Transaction *t : m_transactions) {
        t->rollbackQuietly();
        t->releaseQueries();
    }
    engine::Status status;
    try {
        m_attachment->detach(status.get());
    } catch (const FbException &) {
        m_attachment->release();
    }
    m_attachment = nullptr;
    ++m_generation;
}

void Connection::detach(Transaction *t)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t),
                         m_transactions.end());
}

} // namespace db
