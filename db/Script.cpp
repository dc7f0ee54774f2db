#include "Script.h"

#include "Connection.h"
#include "Engine.h"
#include "Transaction.h"

using namespace Firebird;

namespace db {

void Script::execute(const QString &definition)
{
    m_transaction.start();
    const QByteArray text = definition.toUtf8();
    engine::Status status;
    try {
        m_transaction.connection().attachment()->execute(status.get(), m_transaction.handle(), 0,
                                                         text.constData(), 3, nullptr, nullptr,
                                                         nullptr, nullptr);
    } catch (const FbException &e) {
        DbError error = engine::toError(e);
        m_transaction.rollbackQuietly();
        throw error;
    }
}

} // namespace db
