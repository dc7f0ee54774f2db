#pragma once

#include <QString>

namespace db {

class Transaction;

// Runs one definition (a procedure or trigger whose body holds semicolons) as one statement in its
// transaction, with the same start and rollback rules as Query.
class Script final {
public:
    explicit Script(Transaction &transaction) : m_transaction(transaction) {}
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    void execute(const QString &definition);

private:
    Transaction &m_transaction;
};

} // namespace db
