/*
 * Keeps each record's bottle state in a table of its own. Plain functions check and edit a
 * BottleState, and BottleTableCheck remembers per connection whether the table exists. The read
 * and write functions work through a Query the caller supplies. Reads return nothing when the
 * table is missing, and a writer calls ensure before WriteBottleState, which refuses any state
 * that BottleStateProblem rejects.
 */
#include "BottleState.h"

#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "Transaction.h"

#include <algorithm>
#include <array>

namespace db {

namespace {

// The array is indexed by the stage's number, so its order must match BottleStage: 0 sealed, 1
// open, 2 finished.
constexpr std::array<const char *, 3> StageNames{"sealed", "open", "finished"};

// The CHECK clauses repeat BottleStateProblem's limits on owned and fill, and ON DELETE CASCADE
// removes a state together with its record.
constexpr const char *CreateTable =
    R"(CREATE TABLE BOTTLE_STATE ("wid" INTEGER NOT NULL PRIMARY KEY, "owned" INTEGER DEFAULT 1 NOT NULL CHECK ("owned" >= 0), "state" SMALLINT DEFAULT 0 NOT NULL CHECK ("state" BETWEEN 0 AND 2), "opened" DATE, "fill" SMALLINT DEFAULT 100 NOT NULL CHECK ("fill" BETWEEN 0 AND 100), "finished" DATE, CONSTRAINT FK_BOTTLE_STATE_WID FOREIGN KEY ("wid") REFERENCES WHISKY ("wid") ON DELETE CASCADE))";

// stateOfRow reads the columns in this order: 0 the id, 1 owned, 2 stage, 3 opened, 4 fill, 5
// finished.
constexpr const char *StateColumns =
    R"(SELECT "wid", "owned", "state", "opened", "fill", "finished" FROM BOTTLE_STATE)";

QString dateSql(QDate date)
{
    // An invalid date is written as NULL and a valid one as a quoted yyyy-MM-dd literal.
    return date.isValid() ? QStringLiteral("'%1'").arg(date.toString(Qt::ISODate))
                          : QStringLiteral("NULL");
}

BottleState stateOfRow(const Query &q)
{
    BottleState state;
    state.owned = int(q.asInteger(1));
    const qint64 stage = q.asInteger(2);
    // A stored stage outside 0 to 2 reads as sealed rather than becoming an undeclared enum value.
    state.stage = stage >= 0 && stage <= 2 ? BottleStage(stage) : BottleStage::Sealed;
    state.opened = q.isNull(3) ? QDate() : q.asDate(3);
    state.fill = int(q.asInteger(4));
    state.finished = q.isNull(5) ? QDate() : q.asDate(5);
    return state;
}

bool tableInCatalogue(Transaction &transaction)
{
    Query q(transaction);
    q.setSql(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                 .arg(QLatin1String(BottleTableName)));
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

} // namespace

BottleState DefaultBottleState(bool wish)
{
    BottleState state;
    state.owned = wish ? 0 : 1;
    return state;
}

QString BottleStateProblem(const BottleState &state, QDate today)
{
    // The checks run in this order and only the first failure is returned, so a state with both a
    // negative count and a bad fill reports only the count.
    if (state.owned < 0)
        return QStringLiteral("Bottles owned: %1 is below 0.").arg(state.owned);
    if (state.fill < 0 || state.fill > 100)
        return QStringLiteral("Fill level: %1 % is not from 0 to 100 %.").arg(state.fill);
    if (state.opened.isValid() && state.opened > today)
        return QStringLiteral("Opened: %1 lies in the future.")
            .arg(state.opened.toString(Qt::ISODate));
    if (state.opened.isValid() && state.finished.isValid() && state.opened > state.finished)
        return QStringLiteral("Opened: %1 is after the finished date %2.")
            .arg(state.opened.toString(Qt::ISODate), state.finished.toString(Qt::ISODate));
    return {};
}

QString BottleStageName(BottleStage stage) { return QLatin1String(StageNames[std::size_t(stage)]); }

std::optional<BottleStage> BottleStageNamed(const QString &name)
{
    for (std::size_t i = 0; i < StageNames.size(); ++i) {
        if (name.compare(QLatin1String(StageNames[i]), Qt::CaseInsensitive) == 0)
            return BottleStage(int(i));
    }
    return std::nullopt;
}

BottleState OpenedBottle(BottleState state, QDate today)
{
    // An owned count of 0 becomes 1, because the bottle being opened is owned; any higher count
    // stays as it is.
    state.owned = std::max(state.owned, 1);
    state.stage = BottleStage::Open;
    state.opened = today;
    state.fill = 100;
    state.finished = QDate();
    return state;
}

std::optional<BottleState> PouredBottle(BottleState state, int step)
{
    if (state.stage != BottleStage::Open || state.fill <= 0)
        return std::nullopt;
    // A step below 1 takes 1, and the fill never drops below 0. Fill 3 with step 5 gives 0, and a
    // bottle at 0 cannot be poured again.
    state.fill = std::max(0, state.fill - std::max(step, 1));
    return state;
}

BottleState FinishedBottle(BottleState state, QDate today)
{
    // Owned 3 becomes 2, and the next bottle starts sealed and full. Owned 1 or 0 becomes 0, and
    // the bottle is marked finished.
    state.owned = std::max(state.owned - 1, 0);
    if (state.owned > 0) {
        state.stage = BottleStage::Sealed;
        state.opened = QDate();
        state.fill = 100;
        state.finished = QDate();
        return state;
    }
    state.stage = BottleStage::Finished;
    state.finished = today;
    // A bottle opened "later" than today (a clock set back) must not make the state unstorable.
    if (state.opened.isValid() && state.opened > today)
        state.opened = today;
    return state;
}

bool BottleTableCheck::known(const Connection &connection) const
{
    // The cached answer holds only for the same connection object at the same generation; any
    // other connection or generation asks the engine again.
    return m_checked && m_connection == &connection && m_generation == connection.generation();
}

bool BottleTableCheck::exists(Transaction &transaction)
{
    Connection &connection = transaction.connection();
    if (!known(connection)) {
        m_exists = tableInCatalogue(transaction);
        m_connection = &connection;
        m_generation = connection.generation();
        m_checked = true;
    }
    return m_exists;
}

void BottleTableCheck::ensure(Transaction &writer)
{
    Connection &connection = writer.connection();
    // A cached answer that the table is missing is not relied on: the engine is asked again, in a
    // short transaction of its own.
    if (known(connection) && m_exists)
        return;
    Transaction ddl(connection);
    // A definition takes effect when committed; the grant needs the table in place.
    const auto run = [&ddl](const QString &sql) {
        try {
            Query q(ddl);
            q.setSql(sql);
            q.execute();
            ddl.commit();
        } catch (...) {
            ddl.rollbackQuietly();
            throw;
        }
    };
    ddl.start();
    const bool missing = !tableInCatalogue(ddl);
    ddl.commit();
    if (missing) {
        // The writer is committed only when the table has to be created.
        writer.commit();
        run(QLatin1String(CreateTable));
        run(QStringLiteral("GRANT ALL ON BOTTLE_STATE TO PUBLIC"));
    }
    m_exists = true;
    m_connection = &connection;
    m_generation = connection.generation();
    m_checked = true;
}

BottleStates ReadBottleStates(Query &query, BottleTableCheck &table)
{
    BottleStates states;
    if (!table.exists(query.transaction()))
        return states;
    query.setSql(QLatin1String(StateColumns));
    query.open();
    while (!query.eof()) {
        states.insert(qint32(query.asInteger(0)), stateOfRow(query));
        query.next();
    }
    query.close();
    return states;
}

std::optional<BottleState> ReadBottleState(Query &query, BottleTableCheck &table, qint32 wid)
{
    if (!table.exists(query.transaction()))
        return std::nullopt;
    query.setSql(QStringLiteral(R"(%1 WHERE "wid" = %2)")
                     .arg(QLatin1String(StateColumns), QString::number(wid)));
    query.open();
    std::optional<BottleState> state;
    if (!query.eof())
        state = stateOfRow(query);
    query.close();
    return state;
}

void WriteBottleState(Query &query, qint32 wid, const BottleState &state)
{
    // A date in the future is for the callers to refuse, by their own today.
    const QString problem = BottleStateProblem(state, QDate(9999, 12, 31));
    if (!problem.isEmpty())
        throw DbError(problem);
    // UPDATE OR INSERT keyed on "wid" replaces an existing state or adds a new one, so writing
    // twice leaves one row.
    query.setSql(
        QStringLiteral(
            R"(UPDATE OR INSERT INTO BOTTLE_STATE ("wid", "owned", "state", "opened", "fill", "finished") VALUES (%1, %2, %3, %4, %5, %6) MATCHING ("wid"))")
            .arg(QString::number(wid), QString::number(state.owned),
                 QString::number(int(state.stage)), dateSql(state.opened),
                 QString::number(state.fill), dateSql(state.finished)));
    query.execute();
}

} // namespace db
