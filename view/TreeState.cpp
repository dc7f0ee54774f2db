/*
 * Saves the tree's current record, its open top-level groups and its scroll position before a
 * refill, and puts them back after it, matching records by wid and groups by group id rather than
 * by row.
 */
#include "TreeState.h"

#include "CatalogueModel.h"
#include "CatalogueNode.h"

#include <QScrollBar>
#include <QTreeView>

TreeState CaptureTreeState(const QTreeView &tree, const CatalogueModel &model)
{
    TreeState state;
    if (const CatalogueNodeData *current = model.nodeDataPtr(tree.currentIndex());
        current && current->isRecord())
        state.currentWid = current->wid;
    // Only top-level rows are checked, so only groups at the top level are recorded.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex group = model.index(row, 0);
        const CatalogueNodeData &node = model.nodeData(group);
        if (node.isGroup() && tree.isExpanded(group))
            state.expandedGroups << node.groupId;
    }
    state.scrollValue = tree.verticalScrollBar()->value();
    return state;
}

void RestoreTreeState(QTreeView &tree, CatalogueModel &model, const TreeState &state)
{
    // Rows still to come select the record when they bring it.
    model.setSelWID(state.currentWid);
    if (!state.expandedGroups.isEmpty())
        model.finishLoading();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex group = model.index(row, 0);
        const CatalogueNodeData &node = model.nodeData(group);
        if (!node.isGroup() || !state.expandedGroups.contains(node.groupId))
            continue;
        // The group's records are loaded before expand() so the reopened group has rows to show.
        model.WhiskyTreeInitChildren(group);
        tree.expand(group);
    }
    if (const QModelIndex current = model.indexOfRecord(state.currentWid); current.isValid())
        tree.setCurrentIndex(current);
    // The scroll position is set last, after expanding and selecting have changed what the tree
    // holds.
    tree.verticalScrollBar()->setValue(state.scrollValue);
}
