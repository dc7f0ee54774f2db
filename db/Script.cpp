/*
 * Runs one definition text as a single statement on the attachment inside the shared transaction.
 * It starts the transaction first and rolls it back when the engine reports an error.
 */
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
        engine::call([&] {
            m_transaction.connection().attachment()->execute(
                status.get(), m_transaction.handle(), unsigned(text.size()), text.constData(), 3,
                nullptr, nullptr, nullptr, nullptr);
        });
        m_transaction.noteDefinitions();
    } catch (const DbError &) {
        // The rollback comes before the rethrow, and callers get the original DbError unchanged.
        m_transaction.rollbackQuietly();
        throw;
    }
}

} // namespace db
