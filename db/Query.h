#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "BlobRead.h"
#include "DbError.h"
#include "EngineHolders.h"
#include "QueryInput.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace db {

class Transaction;
namespace engine {
class Status;
}

// One SQL statement object in one transaction: set the text, then execute it or open a cursor on
// its first row, read the row's columns, step with next() until eof(), close. Executing while the
// transaction is inactive starts it; a failing statement rolls the transaction back and throws
// DbError with the engine's message. Named parameters (":IMGDATA") and "?" are bound with
// setParam(); a QByteArray or QString bound to a blob parameter is written as a blob.
class Query final {
public:
    explicit Query(Transaction &transaction);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Transaction &transaction() const { return m_transaction; }

    // Setting the text it already has keeps the prepared statement and clears the parameters.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // Blob columns are read with each row (the default); off, they are read when asked for.
    void setFetchBlobs(bool on) { m_fetchBlobs = on; }

    void setParam(const QString &name, const QVariant &value);
    void setParam(int position, const QVariant &value);
    void clearParams();

    void execute();
    void open();
    // open() for a statement that may work long before its first row, without making the caller
    // wait: the transaction is started and the statement prepared here, then the engine runs it
    // and fetches the first row on a thread of its own, which calls `opened` when done (from that
    // thread). Until waitOpened() the query is the other thread's: nothing may read it, and
    // close() (so also ending its transaction or disconnecting) cancels the engine's work and
    // waits for the thread. Throws DbError when preparing fails.
    void openInBackground(std::function<void()> opened);
    bool isOpening() const { return m_opener != nullptr; }
    // The background open has ended: waitOpened() returns without waiting.
    bool hasOpened() const;
    // Waits for the background open to end; then the query reads as after open(). Its failure is
    // thrown as open() throws it, except that a cancelled statement leaves the transaction
    // running (KindOf() tells Cancelled).
    void waitOpened();
    // Stops the background open's engine work (waitOpened() then throws a Cancelled failure).
    // Never throws.
    void cancelOpening() noexcept;
    bool isOpen() const { return m_opener || m_cursor; }
    bool eof() const { return m_eof; }
    void next();
    // Closes the cursor; the transaction stays open. Never throws.
    void close() noexcept;
    // Frees the prepared statement too (before the connection goes away).
    void release() noexcept;

    int columnCount() const { return int(m_names.size()); }
    QString columnName(int column) const { return m_names.value(column); }
    int columnIndex(const QString &name) const; // -1 when absent; names compare without case

    bool isNull(int column) const;
    QString asString(int column) const;
    qint64 asInteger(int column) const;
    double asDouble(int column) const;
    QDate asDate(int column) const;
    QByteArray asBytes(int column) const;
    QVariant value(int column) const;
    // The id of a blob column of the current row (null when the column is NULL), to read later
    // with ReadBlob() in this statement's transaction or another one on the same connection.
    BlobId blobId(int column) const;
    bool isBlob(int column) const;

    bool isNull(const QString &name) const { return isNull(indexOf(name)); }
    QString asString(const QString &name) const { return asString(indexOf(name)); }
    qint64 asInteger(const QString &name) const { return asInteger(indexOf(name)); }
    double asDouble(const QString &name) const { return asDouble(indexOf(name)); }
    QDate asDate(const QString &name) const { return asDate(indexOf(name)); }
    QByteArray asBytes(const QString &name) const { return asBytes(indexOf(name)); }

private:
    struct Column {
        unsigned type = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        unsigned length = 0;
        int scale = 0;
        unsigned charSet = 0;
    };

    int indexOf(const QString &name) const; // throws DbError when absent
    void prepare();
    void run(bool withCursor);
    void prepareRun(engine::Status &status, bool withCursor);
    void openCursor(engine::Status &status);
    template <typename F> void guarded(F body);
    void describeColumns(engine::Status &status);
    void fetch();
    void decodeRow();
    [[noreturn]] void fail(const DbError &error);
    QByteArray readBlob(int column) const; // throws DbError

    Transaction &m_transaction;
    QString m_sql;
    QByteArray m_preparedSql;            // the text sent, with "?" for every parameter
    std::vector<QString> m_placeholders; // parameter name per "?" (empty for a bare "?")
    std::vector<QVariant> m_params;
    bool m_fetchBlobs = true;
    bool m_definition = false; // the prepared statement is DDL

    engine::StatementHolder m_statement;
    detail::InputMessage m_input;
    engine::CursorHolder m_cursor;
    engine::MetadataHolder m_outMeta; // with the columns, kept while the statement is
    std::vector<Column> m_columns;
    QStringList m_names;
    std::vector<unsigned char> m_outBuffer;
    std::vector<QVariant> m_row;
    bool m_eof = true;
    // A background open: its thread and what the thread hands over.
    struct Opener {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::atomic<bool> cancelled = false;
        std::optional<DbError> failure; // written by the thread, read after joining it
    };
    std::optional<DbError> joinOpener() noexcept;
    std::unique_ptr<Opener> m_opener;
};

// Statements kept prepared for writes that run the same text again and again (record after record,
// command after command), each a Query of its own in one transaction: ending the transaction closes
// them, a disconnect releases them, and their next use prepares them again. Only for texts that
// carry their values as parameters, or the cache would fill with one-off statements.
class StatementCache final {
public:
    explicit StatementCache(Transaction &transaction) : m_transaction(transaction) {}
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement with this text, closed, its parameters cleared. The reference stays good until
    // the next call.
    Query &operator()(const QString &sql);

private:
    static constexpr std::size_t Limit = 64;
    Transaction &m_transaction;
    std::unordered_map<QString, std::unique_ptr<Query>> m_queries;
};

} // namespace db
