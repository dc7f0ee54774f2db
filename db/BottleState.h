#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace db {

class Connection;
class Query;
class Transaction;

// The stages of the bottle in use; the numbers are stored.
enum class BottleStage : int { Sealed = 0, Open = 1, Finished = 2 };

// How many bottles of a record are owned and how the one in use stands. Kept in a table of our
// own beside the catalogue's, keyed by the record's id.
struct BottleState {
    int owned = 1;
    BottleStage stage = BottleStage::Sealed;
    QDate opened;   // null when not given
    int fill = 100; // per cent
    QDate finished; // null when not given

    bool operator==(const BottleState &) const = default;
};

// What a record without a stored state has: one sealed bottle, none on the wish list.
BottleState DefaultBottleState(bool wish);

inline constexpr int FillStep = 5; // the fill slider's step and the pour's default
// "Drink soon": open bottles opened more than this many months ago or at or below this fill.
inline constexpr int DefaultDrinkSoonMonths = 12;
inline constexpr int DefaultDrinkSoonFill = 25;

// The first value a catalogue cannot keep, as "Field: reason" naming the field; empty when all
// can be stored. `today` bounds the dates.
QString BottleStateProblem(const BottleState &state, QDate today);

// The bottle stages' captions ("sealed", "open", "finished") and back; nothing for other text.
QString BottleStageName(BottleStage stage);
std::optional<BottleStage> BottleStageNamed(const QString &name);

// The quick edits. Opening sets the bottle open today and full (a record owns at least the bottle
// it opens); pouring takes `step` per cent from an open bottle (nothing for another stage);
// finishing counts the bottle off and seals the next one when any remain, else marks it finished
// today.
BottleState OpenedBottle(BottleState state, QDate today);
std::optional<BottleState> PouredBottle(BottleState state, int step);
BottleState FinishedBottle(BottleState state, QDate today);

// Whether the catalogue has the bottle table: asked of the engine once per connection, not for
// every read.
class BottleTableCheck final {
public:
    bool exists(Transaction &transaction);
    // Creates the table when it is missing, in a transaction of its own: the first state stored
    // creates it, never a read. `writer`, the transaction the state will be written in, is
    // committed first then, since one started before the table was made cannot write to it.
    void ensure(Transaction &writer);

private:
    bool known(const Connection &connection) const;
    quint64 m_generation = 0;
    const Connection *m_connection = nullptr;
    bool m_checked = false;
    bool m_exists = false;
};

using BottleStates = QHash<qint32, BottleState>;

// Every stored state, read through `query` (its transaction, not the caller's pending writes).
// Empty when the catalogue has no bottle table.
BottleStates ReadBottleStates(Query &query, BottleTableCheck &table);
// One record's stored state, or nothing.
std::optional<BottleState> ReadBottleState(Query &query, BottleTableCheck &table, qint32 wid);
// Stores a record's state through `query` in its transaction (which the caller commits). The
// table must exist (BottleTableCheck::ensure). Throws DbError, also for a state that
// BottleStateProblem refuses.
void WriteBottleState(Query &query, qint32 wid, const BottleState &state);

// The name of the table, for statements that join or test it.
inline constexpr const char *BottleTableName = "BOTTLE_STATE";

} // namespace db
