/*
 * Wires keyboard and double-click commands onto the whisky tree. Keypad plus and minus change the
 * focused record's rating, Delete runs the delete callback, and a double click edits a record or
 * toggles a group. TreeCommands filters events on the tree and its viewport, acts on the current
 * index, and lets the tree handle each event afterwards. The bookmark commands forward to free
 * functions with the shared session and tree.
 */
#include "TreeCommands.h"

#include "Bookmarks.h"

#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "WhiskyTree.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace edit {

// Does nothing without a model or on a group row; with rating 7 and delta -1, 6 is stored and
// committed, then the row's node shows 6.
void ChangeRating(db::CatalogueSession &session, WhiskyTree &tree, const QModelIndex &index,
                  int delta)
{
    CatalogueModel *model = tree.catalogueModel();
    const CatalogueNodeData *data = model ? model->nodeDataPtr(index) : nullptr;
    if (!data || !data->isRecord())
        return;
    // Stored first: a value the column cannot hold fails there and the row keeps showing what the
    // catalogue holds.
    const int rating = data->rating + delta;
    session.MainQuery.setSql(QStringLiteral("UPDATE WHISKY SET \"rating\" = %1 WHERE \"wid\" = %2")
                                 .arg(rating)
                                 .arg(data->wid));
    session.MainQuery.execute();
    session.MainTransaction.commit(); // a quick edit is kept at once, even if the program dies next
    model->changeNodeData(index,
                          [rating](CatalogueNodeData &node) { node.rating = qint16(rating); });
}

// The delete and edit callbacks may be empty; each is called only when set.
TreeCommands::TreeCommands(db::CatalogueSession &session, WhiskyTree &tree,
                           std::function<void()> deleteCommand, std::function<void()> editCommand,
                           QObject *parent)
    : QObject(parent), m_session(session), m_tree(tree), m_delete(std::move(deleteCommand)),
      m_edit(std::move(editCommand))
{
    // The double click is handled here, on the focused row, and only once.
    m_tree.setExpandsOnDoubleClick(false);
    m_tree.installEventFilter(this);
    // An item view's mouse events arrive at its viewport and key events at the tree itself, so
    // both need the filter.
    m_tree.viewport()->installEventFilter(this);
    // Removes both filters when the tree signals its destruction.
    connect(&m_tree, &WhiskyTree::destroying, this, [this] {
        m_tree.removeEventFilter(this);
        m_tree.viewport()->removeEventFilter(this);
    });
}

// Bookmark commands forward to the free functions with this object's session and tree.
void TreeCommands::BookActExecute() { edit::BookActExecute(m_session, m_tree); }
void TreeCommands::NextBookActExecute() { edit::NextBookActExecute(m_tree); }
void TreeCommands::PrevBookActExecute() { edit::PrevBookActExecute(m_tree); }
void TreeCommands::ClearBookActExecute() { edit::ClearBookActExecute(m_session, m_tree); }

bool TreeCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_tree && event->type() == QEvent::KeyPress)
        WhiskyTreeKeyDown(static_cast<const QKeyEvent &>(*event));
    else if (watched == m_tree.viewport() && event->type() == QEvent::MouseButtonDblClick &&
             static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton)
        WhiskyTreeDblClick();
    // The tree's own handling of the key or click follows.
    return QObject::eventFilter(watched, event);
}

void TreeCommands::WhiskyTreeKeyDown(const QKeyEvent &key)
{
    // Nothing happens without a current row, not even for Delete.
    const QModelIndex focused = m_tree.currentIndex();
    if (!focused.isValid())
        return;
    // Only keypad plus and minus change the rating; Delete needs no keypad modifier.
    const bool keypad = key.modifiers().testFlag(Qt::KeypadModifier);
    if (keypad && key.key() == Qt::Key_Plus)
        ChangeRating(m_session, m_tree, focused, +1);
    else if (keypad && key.key() == Qt::Key_Minus)
        ChangeRating(m_session, m_tree, focused, -1);
    else if (key.key() == Qt::Key_Delete && m_delete)
        m_delete();
}

void TreeCommands::WhiskyTreeDblClick()
{
    // Acts on the current index, not on the position of the click.
    const QModelIndex focused = m_tree.currentIndex();
    const CatalogueModel *model = m_tree.catalogueModel();
    const CatalogueNodeData *data = model ? model->nodeDataPtr(focused) : nullptr;
    if (!data)
        return;
    if (data->isRecord()) {
        if (m_edit)
            m_edit();
    } else {
        // Groups toggle here because the constructor turned off the tree's own expansion on double
        // click.
        m_tree.setExpanded(focused, !m_tree.isExpanded(focused));
    }
}

} // namespace edit
