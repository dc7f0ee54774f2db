#pragma once

#include "Connection.h"
#include "DbError.h"

namespace db {

// The catalogue a command started on. A command that waits for the user (a dialog, a question)
// checks before it writes that the same catalogue is still open: another start may have handed
// over a path meanwhile, and the answer was given about records of the first one.
class CatalogueGuard final {
public:
    explicit CatalogueGuard(const Connection &connection)
        : m_connection(connection), m_generation(connection.generation())
    {
    }
    bool stillOpen() const
    {
        return m_connection.isConnected() && m_connection.generation() == m_generation;
    }
    // Throws DbError when another catalogue, or none, is open now.
    void check() const
    {
        if (!stillOpen())
            throw DbError(QStringLiteral(
                "Another catalogue was opened while the dialog was open; nothing was written"));
    }

private:
    const Connection &m_connection;
    quint64 m_generation;
};

} // namespace db
