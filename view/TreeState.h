#pragma once

#include <QList>
#include <QtGlobal>

class CatalogueModel;
class QTreeView;

// What the user sees of the tree beyond its rows: the record under the cursor and the groups
// that are open. Taken before a refill and given back after it, for the records and groups that
// are still there.
struct TreeState {
    qint32 currentWid = -1;
    QList<qint32> expandedGroups; // group ids of the open groups
    int scrollValue = 0;
};

TreeState CaptureTreeState(const QTreeView &tree, const CatalogueModel &model);
// After the refill: opens the groups again (loading their records; the refill is finished first
// when there are any) and selects the record, now or when the rows still coming bring it.
// Throws db::DbError.
void RestoreTreeState(QTreeView &tree, CatalogueModel &model, const TreeState &state);
