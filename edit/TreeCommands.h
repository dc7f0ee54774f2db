#pragma once

// The keys the catalogue tree handles itself and its double click:
//   keypad + / -  on a record: rating up or down by one (no bounds), stored at once as a quick
//                 edit; the tree's own handling follows (on a group it expands or collapses it);
//   Delete        the delete command;
//   double click  on a record the edit command, on a group its records open or close.
// The Bookmarks commands come along so the main window wires one object:
//     auto *commands = new edit::TreeCommands(session, *tree,
//         [this] { DeleteAct->trigger(); }, [this] { EditAct->trigger(); }, this);
//     connect(BookAct, &QAction::triggered, commands, &edit::TreeCommands::BookActExecute);
//     (likewise NextBookAct, PrevBookAct, ClearBookAct)

#include <QObject>

#include <functional>

class QKeyEvent;
class QModelIndex;
class WhiskyTree;

namespace db {
struct CatalogueSession;
}

namespace edit {

// Adds `delta` to the rating of the record at `index`, stores it with one UPDATE and commits; the
// row is repainted. Nothing for a group row. A failing UPDATE (DbError) leaves the row as it was.
void ChangeRating(db::CatalogueSession &session, WhiskyTree &tree, const QModelIndex &index,
                  int delta);

class TreeCommands final : public QObject {
    Q_OBJECT
public:
    TreeCommands(db::CatalogueSession &session, WhiskyTree &tree,
                 std::function<void()> deleteCommand, std::function<void()> editCommand,
                 QObject *parent = nullptr);

    void BookActExecute();
    void NextBookActExecute();
    void PrevBookActExecute();
    void ClearBookActExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WhiskyTreeKeyDown(const QKeyEvent &key);
    void WhiskyTreeDblClick();

    db::CatalogueSession &m_session;
    WhiskyTree &m_tree;
    std::function<void()> m_delete;
    std::function<void()> m_edit;
};

} // namespace edit
