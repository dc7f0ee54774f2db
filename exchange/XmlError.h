#pragma once

#include "DbError.h"

namespace exchange {

// A failure of an exchange file (unreadable, not well-formed, a value that is no number). It is a
// DbError so that the one error handler of the application shows it like any other failure.
class XmlError : public db::DbError {
public:
    explicit XmlError(const QString &message) : db::DbError(message) {}
};

} // namespace exchange
