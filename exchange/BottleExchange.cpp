/*
 * Turns bottle values between file text and stored states for the CSV exchange. ReadBottleValue
 * fills one optional of a BottleInput per call, and over() then lays only the values given onto a
 * record's existing state. Problems are returned as "Name: reason" strings, which
 * BottleValueOfProblem and BottleProblemReason split again by matching each value's display name.
 * The table helpers let an import find a missing bottle table while MainTransaction runs and make
 * it in a transaction of its own.
 */
#include "BottleExchange.h"

#include "CatalogueSession.h"
#include "SqlText.h"

namespace exchange {

namespace {

QString fieldName(db::BottleValue value)
{
    return QLatin1String(db::bottleValueInfo(value).displayName);
}

// The text is quoted as the file gave it, untrimmed, so the user sees exactly what failed.
QString notRead(db::BottleValue value, const QString &text, const char *what)
{
    return QStringLiteral("%1: \"%2\" is not %3.").arg(fieldName(value), text, QLatin1String(what));
}

} // namespace

// Each unset optional keeps base's value: input with only fill 40 returns base with fill 40 and
// everything else unchanged.
db::BottleState BottleInput::over(db::BottleState base) const
{
    base.owned = owned.value_or(base.owned);
    base.stage = stage.value_or(base.stage);
    base.opened = opened.value_or(base.opened);
    base.fill = fill.value_or(base.fill);
    base.finished = finished.value_or(base.finished);
    return base;
}

QString ReadBottleValue(BottleInput &input, db::BottleValue value, const QString &text,
                        const BottleDateReader &date)
{
    using V = db::BottleValue;
    const QString trimmed = text.trimmed();
    switch (value) {
    case V::Owned:
    case V::Fill: {
        QString digits = trimmed;
        // Only the fill drops a trailing percent sign, so "40 %" is read as 40; the count gets the
        // text as it stands.
        if (value == V::Fill && digits.endsWith(u'%'))
            digits = digits.chopped(1).trimmed();
        qint32 n = 0;
        if (!db::ReadInt32(digits, n))
            return notRead(value, text, "a whole number");
        (value == V::Owned ? input.owned : input.fill) = n;
        return {};
    }
    case V::Stage: {
        // A stage name is tried first; a number must lie in 0..2 and is cast to the stage, so "3"
        // or "-1" becomes a problem.
        qint32 n = -1;
        if (const auto named = db::BottleStageNamed(trimmed))
            input.stage = *named;
        else if (db::ReadInt32(trimmed, n) && n >= 0 && n <= 2)
            input.stage = db::BottleStage(n);
        else
            return notRead(value, text, "sealed, open or finished");
        return {};
    }
    case V::Opened:
    case V::Finished: {
        bool ok = true;
        const std::optional<QDate> day = date(trimmed, ok);
        // ok false means the text is not a date; ok with no value means "not set", which leaves
        // the input's date empty instead of clearing the record's.
        if (!ok)
            return notRead(value, text, "a date");
        if (day)
            (value == V::Opened ? input.opened : input.finished) = *day;
        return {};
    }
    }
    return {};
}

std::optional<db::BottleValue> BottleValueOfProblem(const QString &problem)
{
    for (int v = 0; v < db::BottleValueCount; ++v)
        if (problem.startsWith(fieldName(db::BottleValue(v)) + u':'))
            return db::BottleValue(v);
    return std::nullopt;
}

QString BottleProblemReason(const QString &problem)
{
    const auto value = BottleValueOfProblem(problem);
    // Cuts the name and its colon and trims, so "Name: reason" gives "reason".
    return value ? problem.mid(fieldName(*value).size() + 1).trimmed() : problem;
}

QString BottleValueText(const db::BottleState &state, db::BottleValue value,
                        const std::function<QString(const QDate &)> &date)
{
    switch (value) {
    case db::BottleValue::Owned: return QString::number(state.owned);
    case db::BottleValue::Stage: return db::BottleStageName(state.stage);
    case db::BottleValue::Opened: return date(state.opened);
    case db::BottleValue::Fill: return QString::number(state.fill);
    case db::BottleValue::Finished: return date(state.finished);
    }
    return {};
}

db::BottleStates ReadExportedBottleStates(db::CatalogueSession &s)
{
    db::Query q(s.ExportTransaction);
    return db::ReadBottleStates(q, s.Bottles);
}

void RequireBottleTable(db::CatalogueSession &s)
{
    // Checked inside the import's MainTransaction, so it throws before any state is written and
    // WithBottleTable can rerun the import.
    if (!s.Bottles.exists(s.MainTransaction))
        throw BottleTableMissing();
}

void EnsureBottleTable(db::CatalogueSession &s) { s.Bottles.ensure(s.MainTransaction); }

} // namespace exchange
