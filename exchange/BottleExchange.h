#pragma once

#include "BottleState.h"
#include "FieldTable.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace db {
struct CatalogueSession;
}

namespace exchange {

// The bottle values one record of a file gives; those it does not give keep the record's own.
struct BottleInput {
    std::optional<int> owned;
    std::optional<db::BottleStage> stage;
    std::optional<QDate> opened;
    std::optional<int> fill;
    std::optional<QDate> finished;

    bool any() const { return owned || stage || opened || fill || finished; }
    db::BottleState over(db::BottleState base) const;
};

// How a file writes a date: the date, nothing for "not set" (the value is then passed over), or a
// throw/empty result handled by the caller.
using BottleDateReader = std::function<std::optional<QDate>(const QString &text, bool &ok)>;

// Reads the text of one bottle value into `input`: a whole number for the count and the fill
// level (a "%" after the fill allowed), a stage by its name or number, a date through `date`.
// Returns the problem as "Field: reason", empty when the text was read.
QString ReadBottleValue(BottleInput &input, db::BottleValue value, const QString &text,
                        const BottleDateReader &date);

// The bottle value a problem of ReadBottleValue or db::BottleStateProblem names, and the problem
// without that name in front.
std::optional<db::BottleValue> BottleValueOfProblem(const QString &problem);
QString BottleProblemReason(const QString &problem);

// The text of one value of a stored state; `date` writes the dates.
QString BottleValueText(const db::BottleState &state, db::BottleValue value,
                        const std::function<QString(const QDate &)> &date);

// Every stored state, read in the export's snapshot (ExportTransaction); empty without the table.
db::BottleStates ReadExportedBottleStates(db::CatalogueSession &s);

// An import met its first bottle state in a catalogue without the table. The table cannot be
// made inside the import's transaction, so the import is undone and run once more after it.
struct BottleTableMissing {};
// Throws BottleTableMissing when the catalogue has no bottle table yet.
void RequireBottleTable(db::CatalogueSession &s);
// Makes the table in a transaction of its own (MainTransaction must not be running).
void EnsureBottleTable(db::CatalogueSession &s);

// Runs `attempt`, which starts MainTransaction and rolls it back on every failure; when it throws
// BottleTableMissing the table is made and `attempt` runs again. A file without bottle values
// never gets the table, and one with them costs its first part twice.
template <typename Attempt> auto WithBottleTable(db::CatalogueSession &s, Attempt attempt)
{
    try {
        return attempt();
    } catch (const BottleTableMissing &) {
    }
    EnsureBottleTable(s);
    return attempt();
}

} // namespace exchange
