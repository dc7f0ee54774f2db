#pragma once

#include <QString>
#include <stdexcept>

namespace exchange {

// A file that cannot be created, written or read during a CSV export or import. Carries the
// platform's own message, which the application's error handler shows like any other error.
class CsvError : public std::runtime_error {
public:
    explicit CsvError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace exchange
