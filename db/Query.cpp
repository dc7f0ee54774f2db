/*
 * Runs one SQL statement at a time inside a Transaction. setSql turns named placeholders into
 * positional ones. The statement is prepared once and kept while its text stays the same. execute
 * and open fill the input message, run the statement and, for a cursor, fetch the first row into
 * m_row as QVariants. The query attaches to its transaction when built and detaches when
 * destroyed. Any engine failure closes the cursor, rolls the whole transaction back and rethrows
 * as DbError. openInBackground opens the cursor on a thread that waitOpened or close joins.
 * StatementCache keeps one Query per text, so repeated statements skip preparation.
 */
#include "Query.h"

#include "Connection.h"
#include "Engine.h"
#include "ErrorKind.h"
#include "Transaction.h"
#include "QueryInput.h"
#include "UserLocale.h"

#include <chrono>
#include <cmath>
#include <iterator>
#include <cstring>
#include <ibase.h>

using namespace Firebird;

namespace db {

using namespace detail;

namespace {

// Every scale a DECIMAL or NUMERIC column can have; a table, as a power is too dear per value.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// For a NUMERIC with scale -2, the stored 1234 becomes 1234 / 100 = 12.34. Dividing by an exact
// power of ten avoids multiplying by an inexact 0.01. Scales past 18 fall back to pow.
double scaled(qint64 v, int scale)
{
    const int n = scale < 0 ? -scale : scale;
    const double p = n < int(std::size(PowersOfTen)) ? PowersOfTen[n] : std::pow(10.0, n);
    return scale >= 0 ? double(v) * p : double(v) / p;
}

} // namespace

Query::Query(Transaction &transaction) : m_transaction(transaction) { m_transaction.attach(this); }

Query::~Query()
{
    release();
    m_transaction.detach(this);
}

void Query::setSql(const QString &sql)
{
    // A statement prepared on the attachment runs in any of its transactions: the same text again
    // keeps it, which is what makes a write repeated per record cost only its execution.
    if (sql == m_sql && !m_sql.isEmpty()) {
        // Same text: the cursor is closed and parameters are reset, but the prepared statement
        // stays. An empty text never counts as the same, so it always goes through the full path.
        close();
        clearParams();
        return;
    }
    // New text: cursor, output metadata, input and statement are freed before the placeholders are
    // rebuilt.
    release();
    m_sql = sql;
    m_placeholders.clear();
    m_preparedSql = splitPlaceholders(sql, m_placeholders).toUtf8();
    // One slot per placeholder occurrence, each starting as an empty QVariant.
    m_params.assign(m_placeholders.size(), QVariant());
}

void Query::setParam(const QString &name, const QVariant &value)
{
    // Names match upper-cased with an optional leading colon, so ":age", "AGE" and "age" all set
    // AGE. Every occurrence of a repeated name receives the value.
    const QString key = name.startsWith(u':') ? name.mid(1).toUpper() : name.toUpper();
    bool found = false;
    for (size_t i = 0; i < m_placeholders.size(); ++i) {
        if (m_placeholders[i] == key) {
            m_params[i] = value;
            found = true;
        }
    }
    if (!found)
        throw DbError(QStringLiteral("Parameter %1 not found").arg(name));
}

void Query::setParam(int position, const QVariant &value)
{
    // Positions count placeholder occurrences, not distinct names.
    if (position < 0 || size_t(position) >= m_params.size())
        throw DbError(QStringLiteral("Parameter %1 out of range").arg(position));
    m_params[size_t(position)] = value;
}

void Query::clearParams() { m_params.assign(m_placeholders.size(), QVariant()); }

void Query::fail(const DbError &error)
{
    close();
    // The whole transaction is rolled back, not just this statement, so every other query on it
    // loses its work too.
    m_transaction.rollbackQuietly();
    throw error;
}

void Query::prepare()
{
    // Once prepared, the statement is kept until release, across runs and setSql calls with the
    // same text.
    if (m_statement)
        return;
    engine::Status status;
    // With its length, so a NUL inside a literal cannot end the text early.
    m_statement.reset(m_transaction.connection().attachment()->prepare(
        status.get(), m_transaction.handle(), unsigned(m_preparedSql.size()),
        m_preparedSql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
    // A DDL statement is flagged so that run can tell the transaction after executing it.
    m_definition = m_statement->getType(status.get()) == isc_info_sql_stmt_ddl;
}

// engine::call turns engine exceptions into DbError. fail then closes and rolls back, as it does
// for DbErrors the body throws itself.
template <typename F> void Query::guarded(F body)
{
    try {
        engine::call(body);
    } catch (const DbError &e) {
        fail(e);
    }
}

void Query::prepareRun(engine::Status &status, bool withCursor)
{
    prepare();
    m_input.fill(status, m_transaction.connection().attachment(), m_transaction.handle(),
                 m_statement.get(), m_params);
    // Output columns are described once per prepared statement; release clears them so new text is
    // described again.
    if (withCursor && !m_outMeta)
        describeColumns(status);
}

void Query::openCursor(engine::Status &status)
{
    m_cursor.reset(m_statement->openCursor(status.get(), m_transaction.handle(), m_input.meta(),
                                           m_input.buffer(), m_outMeta.get(), 0));
    // The first row is fetched at once, so value() right after open() reads row one without
    // next().
    fetch();
}

void Query::run(bool withCursor)
{
    // Closing first ends an earlier cursor and joins any opener thread before the transaction is
    // started and the statement reused.
    close();
    m_transaction.start();
    guarded([&] {
        engine::Status status;
        prepareRun(status, withCursor);
        if (withCursor) {
            openCursor(status);
            return;
        }
        m_statement->execute(status.get(), m_transaction.handle(), m_input.meta(), m_input.buffer(),
                             nullptr, nullptr);
        if (m_definition)
            m_transaction.noteDefinitions();
    });
}

void Query::openInBackground(std::function<void()> opened)
{
    // Preparation and input filling run on the caller's thread, so their failures roll back there
    // at once; only openCursor runs on the thread.
    close();
    m_transaction.start();
    guarded([&] {
        engine::Status status;
        prepareRun(status, true);
    });
    // The thread touches this query's cursor and row and the engine, nothing else of ours; a
    // failure waits for waitOpened(), which rolls back where the caller is.
    m_opener = std::make_unique<Opener>();
    // The raw opener pointer stays valid for the thread's whole life, because m_opener is reset
    // only in joinOpener, after join.
    m_opener->thread = std::thread([this, opener = m_opener.get(), opened = std::move(opened)] {
        try {
            // A cancel that lands before the engine call is reported with isc_cancelled, so KindOf
            // gives Cancelled just as for a cancel the engine delivers.
            if (opener->cancelled)
                throw DbError(QStringLiteral("The operation was cancelled"), {}, {isc_cancelled});
            engine::call([&] {
                engine::Status status;
                openCursor(status);
            });
        } catch (const DbError &e) {
            opener->failure = e;
        } catch (const std::exception &e) {
            // Other exceptions are wrapped, so waitOpened always finds a DbError.
            opener->failure = DbError(QString::fromLocal8Bit(e.what()));
        }
        {
            // finished is set under the mutex before notify, so the wait predicate in
            // cancelOpening cannot miss it.
            const std::lock_guard lock(opener->mutex);
            opener->finished = true;
        }
        opener->done.notify_all();
        // The callback runs on the opener thread after finished is set, not on the caller's
        // thread.
        opened();
    });
}

std::optional<DbError> Query::joinOpener() noexcept
{
    // Blocks until the thread is done; the failure is moved out before the opener is destroyed.
    m_opener->thread.join();
    std::optional<DbError> failure = std::move(m_opener->failure);
    m_opener.reset();
    return failure;
}

void Query::cancelOpening() noexcept
{
    if (!m_opener)
        return;
    // The flag covers a thread that has not reached its engine call yet, where a cancel sent to
    // the connection would find nothing to stop.
    m_opener->cancelled = true;
    std::unique_lock lock(m_opener->mutex);
    // A cancel that reaches the engine just before the thread's call begins is lost with that
    // call's start: sent again until the thread is out.
    bool sent = false;
    while (!m_opener->finished) {
        lock.unlock();
        m_transaction.connection().cancelOperation();
        sent = true;
        lock.lock();
        // Each round waits at most 20 ms, so a thread that needs 50 ms more to stop is sent about
        // three cancels.
        m_opener->done.wait_for(lock, std::chrono::milliseconds(20),
                                [this] { return m_opener->finished; });
    }
    // A cancel that arrives as the call ends may stay pending and stop the next call on the
    // connection, which could be a user's save: nothing runs now, so it is dropped.
    if (sent)
        m_transaction.connection().dropPendingCancel();
}

bool Query::hasOpened() const
{
    if (!m_opener)
        return false;
    const std::lock_guard lock(m_opener->mutex);
    return m_opener->finished;
}

void Query::waitOpened()
{
    if (!m_opener)
        return;
    // A cancelled opening skips fail, so the transaction is not rolled back; the cursor is still
    // closed and the error rethrown so the caller sees the cancel.
    if (std::optional<DbError> failure = joinOpener()) {
        if (KindOf(*failure) != ErrorKind::Cancelled)
            fail(*failure);
        close();
        throw *failure;
    }
}

void Query::execute() { run(false); }

void Query::open() { run(true); }

void Query::describeColumns(engine::Status &status)
{
    m_outMeta.reset(m_statement->getOutputMetadata(status.get()));
    const unsigned count = m_outMeta->getCount(status.get());
    m_columns.assign(count, Column());
    m_names.clear();
    for (unsigned i = 0; i < count; ++i) {
        Column &c = m_columns[i];
        c.type = m_outMeta->getType(status.get(), i);
        c.offset = m_outMeta->getOffset(status.get(), i);
        c.nullOffset = m_outMeta->getNullOffset(status.get(), i);
        c.length = m_outMeta->getLength(status.get(), i);
        c.scale = m_outMeta->getScale(status.get(), i);
        c.charSet = m_outMeta->getCharSet(status.get(), i);
        const char *alias = m_outMeta->getAlias(status.get(), i);
        // The alias is preferred and the field name used otherwise. columnIndex searches these
        // names.
        m_names << QString::fromUtf8(alias && *alias ? alias
                                                     : m_outMeta->getField(status.get(), i));
    }
    // The row buffer is sized to the whole output message; offsets from the metadata index into
    // it.
    m_outBuffer.assign(m_outMeta->getMessageLength(status.get()), 0);
}

void Query::next()
{
    if (!m_cursor || m_eof)
        return;
    guarded([&] { fetch(); });
}

void Query::fetch()
{
    engine::Status status;
    // RESULT_OK means a row arrived; any other result marks the end and empties the row.
    if (m_cursor->fetchNext(status.get(), m_outBuffer.data()) == IStatus::RESULT_OK) {
        m_eof = false;
        decodeRow();
    } else {
        m_eof = true;
        m_row.clear();
    }
}

void Query::decodeRow()
{
    const unsigned char *buf = m_outBuffer.data();
    m_row.assign(m_columns.size(), QVariant());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        // A nonzero null indicator leaves the value as a null QVariant.
        if (*reinterpret_cast<const short *>(buf + c.nullOffset))
            continue;
        const unsigned char *p = buf + c.offset;
        QVariant &v = m_row[i];
        switch (c.type) {
        case SQL_VARYING: {
            unsigned short len;
            // A VARCHAR is a 2-byte length followed by the bytes. It is copied with memcpy, which
            // needs no alignment at that offset.
            std::memcpy(&len, p, sizeof len);
            const char *data = reinterpret_cast<const char *>(p + sizeof len);
            // Columns in the octets character set come back as raw bytes; all other text is
            // decoded as UTF-8.
            if (c.charSet == CharSetOctets)
                v = QByteArray(data, len);
            else
                v = QString::fromUtf8(data, len);
            break;
        }
        case SQL_TEXT: {
            const char *data = reinterpret_cast<const char *>(p);
            int len = int(c.length);
            if (c.charSet == CharSetOctets) {
                v = QByteArray(data, len);
            } else {
                // CHAR values are padded with spaces to the column length, and the padding is
                // trimmed: "ab" in CHAR(4) reads "ab". Octets keep every byte.
                while (len > 0 && data[len - 1] == ' ')
                    --len;
                v = QString::fromUtf8(data, len);
            }
            break;
        }
        case SQL_SHORT: {
            ISC_SHORT n;
            std::memcpy(&n, p, sizeof n);
            // A nonzero scale gives a double and zero gives qint64: SMALLINT 25 with scale -1
            // reads 2.5.
            v = c.scale ? QVariant(scaled(n, c.scale)) : QVariant(qint64(n));
            break;
        }
        case SQL_LONG: {
            ISC_LONG n;
            std::memcpy(&n, p, sizeof n);
            v = c.scale ? QVariant(scaled(n, c.scale)) : QVariant(qint64(n));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 n;
            std::memcpy(&n, p, sizeof n);
            v = c.scale ? QVariant(scaled(n, c.scale)) : QVariant(qint64(n));
            break;
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            v = double(f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, sizeof d);
            v = d;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            unsigned y, m, day;
            engine::util()->decodeDate(d, &y, &m, &day);
            v = QDate(int(y), int(m), int(day));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            unsigned y, m, day, h, mi, s, frac;
            engine::util()->decodeDate(ts.timestamp_date, &y, &m, &day);
            engine::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
            // The fraction of a second is dropped; times keep whole seconds.
            v = QDateTime(QDate(int(y), int(m), int(day)), QTime(int(h), int(mi), int(s)));
            break;
        }
        case SQL_BOOLEAN: v = bool(*p); break;
        case SQL_BLOB:
            // Not fetched: a non-null placeholder; value() reads the blob when asked.
            v = m_fetchBlobs ? QVariant(readBlob(int(i))) : QVariant(QByteArray());
            break;
        default: break;
        }
    }
}

QByteArray Query::readBlob(int column) const
{
    // The blob id is read from the current row's buffer, so it only holds while that row is
    // current.
    const Column &c = m_columns[size_t(column)];
    ISC_QUAD id;
    std::memcpy(&id, m_outBuffer.data() + c.offset, sizeof id);
    QByteArray data;
    engine::call([&] {
        engine::Status status;
        engine::BlobHolder blob(m_transaction.connection().attachment()->openBlob(
            status.get(), m_transaction.handle(), &id, 0, nullptr));
        char chunk[BlobSegment];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(status.get(), sizeof chunk, chunk, &got);
            // RESULT_SEGMENT means the segment was larger than chunk and continues in the next
            // call; both results append. Any other result ends the read.
            if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                break;
            data.append(chunk, got);
        }
        // Closed explicitly and then released, so BlobEnder does not cancel it; if a call above
        // throws, the holder cancels the blob.
        blob->close(status.get());
        (void)blob.release();
    });
    return data;
}

void Query::close() noexcept
{
    // A running opener is cancelled and joined before the cursor it may be using is reset; its
    // failure is discarded.
    if (m_opener) {
        cancelOpening();
        (void)joinOpener();
    }
    m_eof = true;
    m_row.clear();
    m_cursor.reset();
}

void Query::release() noexcept
{
    // The cursor is closed before the statement it came from is freed.
    close();
    m_outMeta.reset();
    m_input.reset();
    m_statement.reset();
}

int Query::columnIndex(const QString &name) const
{
    // Ignores letter case; with duplicate names the first column wins.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::indexOf(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Column %1 not found").arg(name));
    return i;
}

QVariant Query::value(int column) const
{
    if (column < 0 || size_t(column) >= m_row.size())
        throw DbError(QStringLiteral("No column %1 in the current row").arg(column));
    const QVariant &v = m_row[size_t(column)];
    // With lazy blobs, each call reads the blob again from the engine; a null blob stays null.
    if (m_columns[size_t(column)].type == SQL_BLOB && !m_fetchBlobs && !v.isNull())
        return QVariant(readBlob(column));
    return v;
}

BlobId Query::blobId(int column) const
{
    if (column < 0 || size_t(column) >= m_row.size() || m_columns[size_t(column)].type != SQL_BLOB)
        throw DbError(QStringLiteral("No blob column %1 in the current row").arg(column));
    BlobId id;
    // A null blob returns a default-constructed BlobId.
    if (m_row[size_t(column)].isNull())
        return id;
    static_assert(sizeof(ISC_QUAD) == sizeof id);
    std::memcpy(&id, m_outBuffer.data() + m_columns[size_t(column)].offset, sizeof id);
    return id;
}

bool Query::isBlob(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size() &&
           m_columns[size_t(column)].type == SQL_BLOB;
}

bool Query::isNull(int column) const { return value(column).isNull(); }

QString Query::asString(int column) const
{
    const QVariant v = value(column);
    switch (v.typeId()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    // Doubles use the shortest form with the user's decimal separator. Date-times give the user's
    // date format plus HH:mm:ss.
    case QMetaType::Double: return formatShortest(v.toDouble(), decimalSeparator());
    case QMetaType::QDate: return formatUserDate(v.toDate());
    case QMetaType::QDateTime:
        return formatUserDate(v.toDateTime().date()) + u' ' +
               v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default: return v.toString();
    }
}

qint64 Query::asInteger(int column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double Query::asDouble(int column) const { return value(column).toDouble(); }

QDate Query::asDate(int column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QByteArray Query::asBytes(int column) const
{
    const QVariant v = value(column);
    // Text columns come back as their UTF-8 bytes.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

Query &StatementCache::operator()(const QString &sql)
{
    const auto it = m_queries.find(sql);
    if (it != m_queries.end()) {
        // On a hit, setSql with the same text closes the cursor and clears the parameters but
        // keeps the prepared statement.
        it->second->setSql(sql);
        return *it->second;
    }
    // Reaching Limit destroys every cached query and starts with an empty cache.
    if (m_queries.size() >= Limit)
        m_queries.clear(); // texts that were not meant to repeat: start over rather than grow
    auto query = std::make_unique<Query>(m_transaction);
    query->setSql(sql);
    return *m_queries.emplace(sql, std::move(query)).first->second;
}

} // namespace db
