/*
 * Runs the quick edits on focused or selected record rows: the tasting date, the wish flag and the
 * bottle state. Each edit writes through the session's MainQuery in MainTransaction. It changes
 * the row through RecordHost::changeRecord only after the write is committed, so the view never
 * shows a value the catalogue did not store. The bottle edits share changeBottle, which asks a db
 * function for the next state and writes it inside a ScopedTransaction.
 */
#include "QuickEdits.h"

#include "RecordHost.h"

#include "CatalogueNode.h"

#include "CatalogueGuard.h"
#include "CatalogueSession.h"
#include "DbError.h"
#include "SqlText.h"
#include "UserLocale.h"

#include <QInputDialog>
#include <optional>
#include <vector>

namespace edit {

void TasteDateActExecute(RecordHost &host)
{
    const CatalogueNodeData *node = host.focusedNode();
    // Only a focused record row can be edited; group rows and an empty focus do nothing.
    if (!node || !node->isRecord())
        return;
    const qint32 wid = node->wid;
    const QDate stored = node->datetasted;
    const QString current = db::formatUserDate(stored);
    // The guard is made before the modal dialog and checked once the answer is known, before
    // anything is written.
    const db::CatalogueGuard guard(host.session().CatalogueDb);
    bool ok = false;
    QString answer =
        QInputDialog::getText(host.dialogParent(), QStringLiteral("Change date tasted"),
                              QStringLiteral("New date:"), QLineEdit::Normal, current, &ok);
    // Cancelling counts as answering the current text. For a dated record that ends the edit
    // below; for an undated one, whose current text is empty, it writes NULL.
    if (!ok)
        answer = current;
    // A record without a date has no text that means "unchanged": even an empty answer is sent.
    if (stored.isValid() && answer == current)
        return;

    guard.check();
    auto &s = host.session();
    try {
        s.MainTransaction.start();
        // The text goes to the engine as a parameter, read by its own date-literal rules.
        if (!answer.isEmpty()) {
            s.MainQuery.setSql(
                QStringLiteral(R"(UPDATE WHISKY SET "datetasted" = ? WHERE "wid" = %1)").arg(wid));
            s.MainQuery.setParam(0, answer);
        } else {
            s.MainQuery.setSql(
                QStringLiteral(R"(UPDATE WHISKY SET "datetasted" = NULL WHERE "wid" = %1)")
                    .arg(wid));
        }
        s.MainQuery.execute();
        s.MainTransaction.commit();
    } catch (const db::DbError &) {
        // A refused date is dropped without a message: the transaction is rolled back and the row
        // keeps its value.
        s.MainTransaction.rollbackQuietly();
        return;
    }
    const QDate date = answer.isEmpty() ? QDate() : db::parseUserDate(answer);
    if (answer.isEmpty() || date.isValid()) // else the next refresh shows what the engine stored
        host.changeRecord(wid, [date](CatalogueNodeData &d) { d.datetasted = date; });
}

void WishActExecute(RecordHost &host)
{
    const std::vector<const CatalogueNodeData *> selected = host.selectedNodes();
    if (selected.empty())
        return;
    const CatalogueNodeData *focused = host.focusedNode();
    auto &s = host.session();
    // Stored and committed before any row changes: a failing statement leaves every row showing
    // what the catalogue holds.
    std::vector<std::pair<qint32, bool>> changed;
    bool focusedChanged = false;
    for (const CatalogueNodeData *node : selected) {
        if (!node->isRecord())
            continue;
        // Each record is inverted from its own flag; rows in the selection that are not records
        // are skipped.
        const bool wish = !node->wish;
        s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "wish" = %1 WHERE "wid" = %2)")
                               .arg(db::BoolToSql(wish), QString::number(node->wid)));
        s.MainQuery.execute();
        changed.emplace_back(node->wid, wish);
        // Tracked so the wish check box is updated only when the flag of the focused row changed.
        focusedChanged = focusedChanged || node == focused;
    }
    if (changed.empty())
        return;
    s.MainTransaction.commit();
    for (const auto &[wid, wish] : changed)
        host.changeRecord(wid, [wish = wish](CatalogueNodeData &d) { d.wish = wish; });
    if (focusedChanged)
        UpdateWishCheck(host);
}

namespace {

template <typename Change> void changeBottle(RecordHost &host, Change change)
{
    const CatalogueNodeData *node = host.focusedNode();
    if (!node || !node->isRecord())
        return;
    // When there is no new state, or the new state equals the current one, nothing is written.
    const std::optional<db::BottleState> next = change(node->bottle);
    if (!next || *next == node->bottle)
        return;
    const qint32 wid = node->wid;
    auto &s = host.session();
    s.Bottles.ensure(s.MainTransaction);
    // If WriteBottleState throws, the ScopedTransaction destructor rolls the work back and the row
    // is not changed.
    db::ScopedTransaction transaction(s.MainTransaction);
    db::WriteBottleState(s.MainQuery, wid, *next);
    transaction.commit();
    host.changeRecord(wid, [state = *next](CatalogueNodeData &d) { d.bottle = state; });
}

} // namespace

void OpenBottleActExecute(RecordHost &host)
{
    changeBottle(host, [](const db::BottleState &state) {
        // Opening and finishing stamp today's date and always yield a state, so only equality with
        // the current state makes them do nothing.
        return std::optional(db::OpenedBottle(state, QDate::currentDate()));
    });
}

void PourActExecute(RecordHost &host, int step)
{
    changeBottle(host,
                 [step](const db::BottleState &state) { return db::PouredBottle(state, step); });
}

void FinishBottleActExecute(RecordHost &host)
{
    changeBottle(host, [](const db::BottleState &state) {
        return std::optional(db::FinishedBottle(state, QDate::currentDate()));
    });
}

void UpdateWishCheck(RecordHost &host)
{
    // With no focused row the check box is left as it is.
    if (const CatalogueNodeData *node = host.focusedNode())
        host.setWishChecked(node->wish);
}

} // namespace edit
