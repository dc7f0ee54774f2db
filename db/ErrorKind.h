#pragma once

#include "DbError.h"

namespace db {

// What an engine failure means for the program, beyond its text.
enum class ErrorKind {
    Other,
    // Another connection changed or locked the same row since this transaction began.
    UpdateConflict,
    // The server went away or shut the attachment down; the connection is of no further use.
    ConnectionLost,
    // The database to attach to is not there.
    MissingDatabase,
    // The user lacks a privilege the statement needs (on a server, another user's objects).
    NoPermission,
    // The call was stopped by Connection::cancelOperation(); nothing is wrong with the catalogue.
    Cancelled,
};

ErrorKind KindOf(const DbError &e);

} // namespace db
