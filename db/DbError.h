#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

namespace db {

// The one error type of the database layer: carries the engine's own message (and SQLSTATE where
// the engine gives one). Everything above the layer shows message() to the user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = {},
                     const QList<long> &engineCodes = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
          m_codes(engineCodes)
    {
    }
    const QString &message() const noexcept { return m_message; }
    const QString &sqlState() const noexcept { return m_sqlState; }
    // The engine's error codes in the order it gave them; empty for our own errors.
    const QList<long> &engineCodes() const noexcept { return m_codes; }

private:
    QString m_message;
    QString m_sqlState;
    QList<long> m_codes;
};

} // namespace db
