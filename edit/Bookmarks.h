#pragma once

// The Bookmarks menu commands. The updates are quick edits: they run on MainQuery and are committed
// at once, before the affected rows are repainted. A failing UPDATE rolls the transaction back and
// propagates (DbError); every row then keeps the flag the catalogue holds.

#include <QModelIndex>

class WhiskyTree;

namespace db {
struct CatalogueSession;
}

namespace edit {

// Inverts the bookmark of every selected record, in selection order; group rows are left alone.
void BookActExecute(db::CatalogueSession &session, WhiskyTree &tree);
// The next bookmarked record after the focused row, else the last one of the list.
void NextBookActExecute(WhiskyTree &tree);
// The previous bookmarked record before the focused row, else the first one of the list.
void PrevBookActExecute(WhiskyTree &tree);
// Clears the bookmark of every record; the loaded rows show it at once.
void ClearBookActExecute(db::CatalogueSession &session, WhiskyTree &tree);

// The walks behind Next and Previous. The list is the tree in display order: a group's records
// follow it (they are loaded when the walk reaches them) and group rows are stepped over, so in a
// grouped view the walk crosses groups. From an invalid `from` the walk starts at the first (or
// last) row. The first bookmarked record found becomes the only selected row and the focused one,
// scrolled into view; false when there is none.
bool WalkForward(WhiskyTree &tree, const QModelIndex &from);
bool WalkBackward(WhiskyTree &tree, const QModelIndex &from);

} // namespace edit
