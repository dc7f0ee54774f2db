#pragma once

#include "CatalogueFill.h"
#include "CatalogueNode.h"
#include "ViewChoices.h"

#include "Query.h"
#include "Transaction.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace db {
struct CatalogueSession;
}

// The catalogue as a tree: record nodes when the view is not grouped, else group nodes whose
// records are loaded the first time the group is expanded. Every refill commits MainTransaction
// and runs one query in the session's ReadTransaction (read committed, read-only), so reading
// never ends or waits for the user's pending edits; nodes own their data and are freed at the
// next refill. One column.
//
// Loads stream: the first rows join the tree at once, the rest a batch at a time from the event
// loop, so a large catalogue shows its first screen without waiting for its last row. Notes are
// not read with the list: each record keeps where they are stored and they are read for the rows
// that are shown or measured (ensureNotes); only the most recently wanted stay in memory.
class CatalogueModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        NodeDataRole = Qt::UserRole + 1, // const CatalogueNodeData *
        RowHeightRole,                   // int: the cached height (measured or estimated)
    };
    // Qt::SizeHintRole answers QSize(-1, cached height), so a QStyledItemDelegate that does not
    // override sizeHint() shows every row at its cached height.

    explicit CatalogueModel(db::CatalogueSession &session, QObject *parent = nullptr);
    ~CatalogueModel() override;

    // The choices the next refill is built from; expansions use those of the last refill, so a
    // group's records always match its count.
    void setViewChoices(const ViewChoices &choices);
    const ViewChoices &viewChoices() const { return m_choices; }

    // Commits MainTransaction, then rebuilds the tree: the record list, or the group list when
    // grouped (every group collapsed and not loaded). The first batch of rows is read before it
    // returns, the rest from the event loop (loadFinished() tells the end). Throws db::DbError;
    // the nodes read until the failure stay.
    void RefreshCatalogue();
    // The same refill without making the caller wait for the engine: its statement runs on
    // another thread while the event loop goes on, and the rows shown stay (and serve) until its
    // first row is there. Then the tree is reset and fills as after RefreshCatalogue(), and
    // refillShown() is sent; a failure empties the tree and is told by loadFailed(). Expansions
    // asked for meanwhile wait for the new rows. A new refill, cancelLoading() or the end of
    // the read transaction cancels it, silently. Throws db::DbError when it cannot start.
    void refillInBackground();
    // A background refill whose statement is still running.
    bool isOpening() const { return m_opening.active; }
    // Its statement has its first row; the rows join from the event loop.
    bool hasOpened() const { return m_opening.active && m_list.hasOpened(); }
    // Loads all the records of a group node before it returns (commits MainTransaction first).
    // Nothing when already loaded. Throws db::DbError; the records read until the failure stay.
    void WhiskyTreeInitChildren(const QModelIndex &group);

    // A refill or expansion whose rows are still coming.
    bool isLoading() const { return m_load.active; }
    // Stops a running load where it is: no more rows join (a new search is on its way). A
    // background refill's statement is cancelled in the engine.
    void cancelLoading();
    // Reads the rest of a running load now. Throws db::DbError.
    void finishLoading();

    // Reads the notes of the rows first..last under parent that do not hold them. A failure is
    // reported through loadFailed() (from the event loop) and leaves those notes empty for now.
    void ensureNotes(const QModelIndex &parent, int first, int last);
    // The same for one row, for callers that must not go on without the notes. Throws db::DbError.
    void loadNotes(const QModelIndex &index);
    bool hasNotes(const QModelIndex &index) const;
    // How many records hold their notes at most (the rows on screen and a margin).
    static constexpr int NotesKept = 512;

    // A record was added or changed and committed: its node is read again and moves to its sorted
    // place (or leaves the tree when it no longer matches), group counts follow, expanded groups
    // stay expanded, and when it is the selWID record it is selected. False when this view cannot
    // place it exactly (then the caller refills).
    bool refreshRecord(qint32 wid);
    // Takes a record's node out of the tree, its group's count with it. The statement deleting it
    // is the caller's.
    void removeRecord(qint32 wid);

    // Records shown by the last refill (the sum of the group counts when grouped).
    int VisCount() const { return m_visCount; }
    // A record to select when it is next filled into the tree; -1 for none.
    int selWID() const { return m_selWID; }
    void setSelWID(int wid) { m_selWID = wid; }

    const CatalogueNodeData &nodeData(const QModelIndex &index) const;    // index must be valid
    const CatalogueNodeData *nodeDataPtr(const QModelIndex &index) const; // nullptr when invalid
    // Quick edits change a node in place; its row is repainted, its height kept.
    void changeNodeData(const QModelIndex &index,
                        const std::function<void(CatalogueNodeData &)> &change);
    // The first loaded node showing the record, or an invalid index.
    QModelIndex indexOfRecord(int wid) const;

    // Row heights. A node that has not been measured (or was invalidated) answers the estimate
    // for its kind until measureRows() settles it.
    // The measure may keep what it needs to measure the row again in `shape` (the node's own,
    // emptied when the record changes): a row with a shape is measured without its notes.
    using RowMeasure =
        std::function<int(const CatalogueNodeData &node, int level, RowShape &shape)>;
    int rowHeight(const QModelIndex &index) const;
    bool isHeightExact(const QModelIndex &index) const;
    void setHeightEstimates(int recordHeight, int groupHeight);
    // Measures the rows first..last of parent that are not exact; one dataChanged for the rows
    // whose height changed, a row measured for the first time always among them (a view may hold
    // an estimate given out before the last setHeightEstimates()). Returns how many were measured.
    // With `changed` given, no signal is sent: the rows whose height changed are widened into it
    // (first > last when empty) and the caller announces them later with heightsChanged(), which
    // lets a long pass notify views seldom (each notice costs a view time in proportion to all its
    // rows).
    struct RowRange {
        int first = 0;
        int last = -1;
    };
    int measureRows(const QModelIndex &parent, int first, int last, const RowMeasure &measure,
                    RowRange *changed = nullptr);
    void heightsChanged(const QModelIndex &parent, RowRange rows);
    // Marks every node at all levels as needing a new height (the tree's width changed).
    void invalidateHeights();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // selWID was matched: the view selects, focuses and scrolls to this record.
    void recordSelectionRequested(const QModelIndex &index);
    // A group's records were loaded; the caller updates the status line.
    void groupLoaded(const QModelIndex &group);
    // A view-driven expansion (fetchMore), a batch read from the event loop, or reading notes
    // failed; the message is the engine's.
    void loadFailed(const QString &message);
    // The last row of a refill has joined the tree; VisCount is final.
    void loadFinished();
    // A background refill has shown its first rows (where RefreshCatalogue() returns).
    void refillShown();

private:
    // The first rows come before the refill returns; the rest in batches short enough that
    // typing and scrolling never wait for them.
    static constexpr int FirstBatchRows = 100;
    static constexpr qint64 FirstBatchMs = 30;
    static constexpr int BatchRows = 4096;
    static constexpr qint64 BatchMs = 12;
    static constexpr qint64 JoinMs = 100;

    // One refill or expansion being read: the open statement, where its rows go.
    struct Load {
        bool active = false;
        bool refill = false;
        CatalogueNode *parent = nullptr;
        int groupSelector = -1;
        CatalogueColumns columns;
        TextPool pool;
        db::BottleStates bottles; // the stored ones, read once with a load of records
        std::vector<std::unique_ptr<CatalogueNode>> waiting; // read, not yet in the tree
        QElapsedTimer sinceJoined;                           // since rows last joined the tree
        // A read committed cursor sees commits made while it streams: a record changed after
        // it was read may come again further on, and shows once.
        QSet<qint32> seen;
    };

    // A background refill until its statement has its first row.
    struct Opening {
        bool active = false;
        // A record changed in place meanwhile: the statement may have read it before.
        bool stale = false;
        ViewChoices choices;
        db::BottleStates bottles;
    };

    CatalogueNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const CatalogueNode *node) const;
    void keepSelectionForLater();
    void startLoad(const QString &sql, CatalogueNode &parent, int groupSelector, bool refill);
    // startLoad() for a list already open.
    void beginLoad(CatalogueNode &parent, int groupSelector, bool refill, db::BottleStates bottles);
    // The choices of the next refill (bottle states looked up) and its statement.
    QString prepareRefill(ViewChoices &choices);
    // Replaces the tree by the rows `open` makes ready: the first batch now, the rest streamed.
    void showRefill(const ViewChoices &choices, const std::function<void()> &open);
    // A background refill's statement is done: its rows replace the tree.
    void takeOpened(quint64 serial);
    // A record changes in place: a background refill under way reads again when done.
    void changingInPlace();
    // Reads up to `rows` rows or `budgetMs` of them; ends the load at the last row.
    void readRows(std::vector<std::unique_ptr<CatalogueNode>> &into, int rows, qint64 budgetMs);
    // Reads a slice of rows; they join the tree once enough have come (at once with showNow) or
    // with the last row.
    void readBatch(int rows, qint64 budgetMs, bool showNow = false);
    void continueLoading();
    void endLoad();
    void emitPendingSelection();
    void loadNotesOf(CatalogueNode &node);
    // loadNotesOf() for the view's own needs: false when reading failed (reported later).
    bool wantNotes(CatalogueNode &node);
    void forgetNotes(const CatalogueNode &node);
    void forgetNotesUnder(const CatalogueNode &node);
    void insertNode(CatalogueNode &parent, int row, std::unique_ptr<CatalogueNode> node);
    std::unique_ptr<CatalogueNode> takeNode(CatalogueNode &node);
    CatalogueNode *findRecord(qint32 wid) const;
    void countInGroup(int groupId, const QString &value, int delta);
    // Moves a node to another row under the same parent.
    void moveNode(CatalogueNode &node, int row);
    // Whether a changed record's node stays under its parent.
    bool staysUnder(const CatalogueNode &old, int groupKey, std::optional<qint32> lookupId) const;
    // The row a node's values give it among its siblings.
    int sortedRow(const CatalogueNode &node) const;

    db::CatalogueSession &m_session;
    // The session's ReadTransaction: reads run there, never in the transaction holding the
    // user's pending edits.
    db::Transaction &m_read;
    db::Query m_list;
    db::Query m_record;
    Load m_load;
    Opening m_opening;
    quint64 m_openings = 0;
    QTimer m_loadTimer;
    // Records holding their notes, oldest wish first (entries whose stamp is stale are skipped).
    std::deque<std::pair<CatalogueNode *, quint32>> m_notesOrder;
    int m_notesHeld = 0;
    quint32 m_notesStamp = 0;
    bool m_notesFailureQueued = false;
    // The connection the stored notes' ids belong to.
    const void *m_notesAttachment = nullptr;
    ViewChoices m_choices;
    ViewChoices m_shownChoices; // the choices of the last refill
    CatalogueNode m_root;
    int m_visCount = 0;
    int m_selWID = -1;
    int m_recordEstimate = DefaultRowHeight;
    int m_groupEstimate = DefaultRowHeight;
    const CatalogueNode *m_pendingSelection = nullptr;
};

Q_DECLARE_METATYPE(const CatalogueNodeData *)
