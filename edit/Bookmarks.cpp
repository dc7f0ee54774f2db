/*
 * Implements the Bookmarks commands over the catalogue tree. Toggling and clearing write the
 * bookmark column of the whisky table through the session's MainQuery and commit MainTransaction;
 * only then do they change the model's node data, so the rows repaint. Next and Previous walk the
 * model depth-first in display order, loading a group's children when the walk reaches them, and
 * focus the first bookmarked record they find. When a walk reaches the end without a match, the
 * command walks again from the opposite end of the list in the opposite direction.
 */
#include "Bookmarks.h"

#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "WhiskyTree.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <vector>

namespace edit {

namespace {

// The node pointer stored under NodeDataRole, or null when the index carries none.
const CatalogueNodeData *dataOf(const QModelIndex &index)
{
    return index.data(CatalogueModel::NodeDataRole).value<const CatalogueNodeData *>();
}

// A group's records, loaded on first use.
int childCount(CatalogueModel &model, const QModelIndex &index)
{
    const CatalogueNodeData *data = dataOf(index);
    // Only group rows are asked to load their children; for any other row the plain row count is
    // returned.
    if (data && data->isGroup())
        model.WhiskyTreeInitChildren(index);
    return model.rowCount(index);
}

// The row after `index` in display order with every group open.
QModelIndex stepForward(CatalogueModel &model, const QModelIndex &index)
{
    // An invalid index stands before the list, so the step goes to the first top-level row.
    if (!index.isValid())
        return model.index(0, 0);
    // A row with children steps down into its first child, which gives pre-order.
    if (childCount(model, index) > 0)
        return model.index(0, 0, index);
    // Otherwise the loop climbs until some ancestor has a next sibling. From the last record of
    // the last group it reaches the top level, finds no sibling there and returns an invalid
    // index, which ends the walk.
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        const QModelIndex parent = at.parent();
        if (at.row() + 1 < model.rowCount(parent))
            return model.index(at.row() + 1, 0, parent);
    }
    return {};
}

// The last row shown under and including `index` with every group open.
QModelIndex lastDescendant(CatalogueModel &model, QModelIndex index)
{
    // Descends again and again into the last child, loading each group on the way, until it
    // reaches a row with no children.
    for (int count = childCount(model, index); count > 0; count = childCount(model, index))
        index = model.index(count - 1, 0, index);
    return index;
}

QModelIndex stepBackward(CatalogueModel &model, const QModelIndex &index)
{
    // From before the list, the backward step starts at the very last row with everything
    // expanded.
    if (!index.isValid()) {
        const int count = model.rowCount();
        return count > 0 ? lastDescendant(model, model.index(count - 1, 0)) : QModelIndex();
    }
    // The deepest last descendant of the previous sibling comes before this row; a first child
    // comes after its parent, so the parent is the step back.
    if (index.row() > 0)
        return lastDescendant(model, model.index(index.row() - 1, 0, index.parent()));
    return index.parent();
}

bool isBookmarkedRecord(const QModelIndex &index)
{
    const CatalogueNodeData *data = dataOf(index);
    // Only record rows with the flag set match, so group rows are stepped over.
    return data && data->isRecord() && data->bookmark;
}

void focusRecord(WhiskyTree &tree, const QModelIndex &index)
{
    // The parent is expanded so the record can be seen; ClearAndSelect with Rows makes it the only
    // selected row.
    if (index.parent().isValid())
        tree.expand(index.parent());
    tree.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    tree.scrollTo(index);
}

template <typename Step> bool walk(WhiskyTree &tree, const QModelIndex &from, Step step)
{
    CatalogueModel *model = tree.catalogueModel();
    if (!model)
        return false;
    model->finishLoading(); // every row of the list, not just those read so far
    // The loop starts with one step, so the row at `from` never matches itself; a step that
    // returns an invalid index ends it.
    for (QModelIndex at = step(*model, from); at.isValid(); at = step(*model, at)) {
        if (isBookmarkedRecord(at)) {
            focusRecord(tree, at);
            return true;
        }
    }
    return false;
}

void storeBookmark(db::CatalogueSession &session, qint32 wid, bool set)
{
    // The flag is stored as -1 when set and 0 when cleared.
    session.MainQuery.setSql(
        QStringLiteral("UPDATE whisky SET \"bookmark\" = %1 WHERE \"wid\" = %2")
            .arg(set ? QStringLiteral("-1") : QStringLiteral("0"))
            .arg(wid));
    session.MainQuery.execute();
}

// Every loaded record row under `parent`.
template <typename Visit>
void forEachLoadedRecord(CatalogueModel &model, const QModelIndex &parent, Visit visit)
{
    // rowCount is read here without loading, so only groups already loaded are visited. A row that
    // is not a record is treated as a group and recursed into.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const CatalogueNodeData *data = dataOf(index);
        if (data && data->isRecord())
            visit(index);
        else
            forEachLoadedRecord(model, index, visit);
    }
}

} // namespace

bool WalkForward(WhiskyTree &tree, const QModelIndex &from)
{
    return walk(tree, from, stepForward);
}

bool WalkBackward(WhiskyTree &tree, const QModelIndex &from)
{
    return walk(tree, from, stepBackward);
}

void BookActExecute(db::CatalogueSession &session, WhiskyTree &tree)
{
    CatalogueModel *model = tree.catalogueModel();
    if (!model)
        return;
    // The changes are collected rather than applied at once, because the model is changed only
    // after the commit below.
    std::vector<std::pair<QPersistentModelIndex, bool>> changed;
    for (const QModelIndex &index : tree.selectionModel()->selectedRows()) {
        const CatalogueNodeData *data = dataOf(index);
        if (!data || !data->isRecord())
            continue;
        // Each row is inverted from its own flag, so in a mixed selection every row swaps instead
        // of all taking one value.
        const bool set = !data->bookmark;
        storeBookmark(session, data->wid, set);
        changed.emplace_back(index, set);
    }
    if (changed.empty())
        return;
    // All stored and committed first: a failure half way leaves every row as the catalogue has it.
    session.MainTransaction.commit();
    for (const auto &[index, set] : changed)
        model->changeNodeData(index, [set = set](CatalogueNodeData &node) { node.bookmark = set; });
}

void NextBookActExecute(WhiskyTree &tree)
{
    // When no bookmark follows the focused row, walking backward from the end finds the last
    // bookmarked record of the list.
    if (!WalkForward(tree, tree.currentIndex()))
        WalkBackward(tree, {});
}

void PrevBookActExecute(WhiskyTree &tree)
{
    // When no bookmark comes before the focused row, walking forward from the start finds the
    // first bookmarked record.
    if (!WalkBackward(tree, tree.currentIndex()))
        WalkForward(tree, {});
}

void ClearBookActExecute(db::CatalogueSession &session, WhiskyTree &tree)
{
    // Storing 0 clears; -1 would set every bookmark instead.
    session.MainQuery.setSql(QStringLiteral("UPDATE whisky SET \"bookmark\" = 0"));
    session.MainQuery.execute();
    session.MainTransaction.commit();
    if (CatalogueModel *model = tree.catalogueModel()) {
        model->finishLoading();
        // Dereferencing the data is sound here, because forEachLoadedRecord visits only rows whose
        // data is a record.
        forEachLoadedRecord(*model, {}, [model](const QModelIndex &index) {
            if (dataOf(index)->bookmark)
                model->changeNodeData(index,
                                      [](CatalogueNodeData &node) { node.bookmark = false; });
        });
    }
    tree.viewport()->update();
}

} // namespace edit
