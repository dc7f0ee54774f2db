#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// The one error type of the database layer: carries the engine's own message (and SQLSTATE where
// the engine gives one). Everything above the layer shows message() to the user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState)
    {
    }
    const QString &message() const noexcept { return m_message; }
    const QString &sqlState() const noexcept { return m_sqlState; }

private:
    QString m_message;
    QString m_sqlState;
};

} // namespace db
