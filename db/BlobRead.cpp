/*
 * Reads a stored blob in full through the transaction that handed out its id, appending the
 * engine's segments to one byte array.
 */
#include "BlobRead.h"

#include "Connection.h"
#include "Engine.h"
#include "QueryInput.h"
#include "Transaction.h"

#include <cstring>
#include <ibase.h>

using namespace Firebird;

namespace db {

QByteArray ReadBlob(Transaction &transaction, BlobId id)
{
    if (id.isNull())
        return {};
    if (!transaction.isActive())
        throw DbError(
            QStringLiteral("A note was asked for outside the transaction that listed it"));
    // The id's two words are copied byte for byte into the engine's quad; the static_assert keeps
    // the two sizes equal.
    ISC_QUAD quad;
    static_assert(sizeof quad == sizeof id);
    std::memcpy(&quad, &id, sizeof quad);
    engine::Status status;
    IBlob *blob = nullptr;
    QByteArray data;
    try {
        blob = transaction.connection().attachment()->openBlob(status.get(), transaction.handle(),
                                                               &quad, 0, nullptr);
        char chunk[detail::BlobSegment];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(status.get(), sizeof chunk, chunk, &got);
            // RESULT_SEGMENT means a segment larger than the chunk continues in the next call, so
            // both codes append what was read; any other code ends the loop.
            if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                break;
            data.append(chunk, int(got));
        }
        blob->close(status.get());
    } catch (const FbException &e) {
        if (blob)
            blob->release();
        throw engine::toError(e);
    }
    return data;
}

} // namespace db
