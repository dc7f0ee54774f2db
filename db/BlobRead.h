#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace db {

class Transaction;

// The id of a stored blob as a statement hands it out: enough to read the blob later without
// fetching its row again. All zero (null) for a NULL column.
struct BlobId {
    quint32 high = 0;
    quint32 low = 0;
    bool isNull() const { return high == 0 && low == 0; }
};

// Reads a whole blob in `transaction`, which must be active (it is never started here: a blob id
// means nothing on another connection). A null id reads as empty. Throws DbError.
QByteArray ReadBlob(Transaction &transaction, BlobId id);

} // namespace db
