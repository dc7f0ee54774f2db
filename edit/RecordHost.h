#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
struct CatalogueNodeData;

namespace db {
struct CatalogueSession;
}

namespace edit {

// What the record commands need of the main window: its catalogue, its tree, its counters and
// its status line. The main window implements it; tests use a small host of their own.
class RecordHost {
public:
    virtual ~RecordHost() = default;

    virtual db::CatalogueSession &session() = 0;
    // Owner of the record dialog, the question and the input box.
    virtual QWidget *dialogParent() = 0;

    // The data of the tree's focused node with its notes, or nullptr. Throws db::DbError when the
    // notes cannot be read.
    virtual const CatalogueNodeData *focusedNode() = 0;
    // The data of the selected nodes in the tree's order (group nodes included).
    virtual std::vector<const CatalogueNodeData *> selectedNodes() = 0;
    // Changes the node of a record in place and repaints its row.
    virtual void changeRecord(qint32 wid,
                              const std::function<void(CatalogueNodeData &)> &change) = 0;
    // Takes the node of a record out of the tree; the other nodes stay as they are.
    virtual void removeRecord(qint32 wid) = 0;

    // Names of the web searches, and running one of them.
    virtual QStringList webNames() = 0;
    virtual void doWebSearch(const QString &name, const QString &distillery, int n) = 0;

    // The check mark of the wish command.
    virtual void setWishChecked(bool checked) = 0;

    // selWID: the record to select when the refreshed tree shows it.
    virtual void setSelWID(qint32 wid) = 0;
    // Adds to TotalCount and VisCount.
    virtual void addToCounts(int total, int visible) = 0;
    virtual void refreshCatalogue() = 0;
    // A record was added or changed and committed: shows it as a refill would (selecting it when
    // it is the selWID record). A host that cannot do better refills.
    virtual void showChangedRecord(qint32 wid)
    {
        (void)wid;
        refreshCatalogue();
    }
    virtual void updateStatusLine() = 0;
};

} // namespace edit
