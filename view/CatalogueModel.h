#pragma once

#include "CatalogueNode.h"
#include "ViewChoices.h"

#include <QAbstractItemModel>

#include <functional>
#include <memory>

namespace db {
struct CatalogueSession;
class Query;
}

// The catalogue as a tree: record nodes when the view is not grouped, else group nodes whose
// records are loaded the first time the group is expanded. Every refill runs one query on the
// session's MainQuery after committing MainTransaction; nodes own their data and are freed at the
// next refill. One column.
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
    // grouped (every group collapsed and not loaded). Throws db::DbError; the nodes read until the
    // failure stay.
    void RefreshCatalogue();
    // Loads the records of a group node (commits MainTransaction first). Nothing when already
    // loaded. Throws db::DbError; the records read until the failure stay.
    void WhiskyTreeInitChildren(const QModelIndex &group);

    // Records shown by the last refill (the sum of the group counts when grouped).
    int VisCount() const { return m_visCount; }
    // A record to select when it is next filled into the tree; -1 for none.
    int selWID() const { return m_selWID; }
    void setSelWID(int wid) { m_selWID = wid; }

    const CatalogueNodeData &nodeData(const QModelIndex &index) const; // index must be valid
    const CatalogueNodeData *nodeDataPtr(const QModelIndex &index) const; // nullptr when invalid
    // Quick edits change a node in place; its row is repainted, its height kept.
    void changeNodeData(const QModelIndex &index,
                        const std::function<void(CatalogueNodeData &)> &change);
    // The first loaded node showing the record, or an invalid index.
    QModelIndex indexOfRecord(int wid) const;

    // Row heights. A node that has not been measured (or was invalidated) answers the estimate
    // for its kind until measureRows() settles it.
    using RowMeasure = std::function<int(const CatalogueNodeData &node, int level)>;
    int rowHeight(const QModelIndex &index) const;
    bool isHeightExact(const QModelIndex &index) const;
    void setHeightEstimates(int recordHeight, int groupHeight);
    // Measures the rows first..last of parent that are not exact; one dataChanged for the rows
    // whose height changed. Returns how many were measured. With `changed` given, no signal is
    // sent: the rows whose height changed are widened into it (first > last when empty) and the
    // caller announces them later with heightsChanged(), which lets a long pass notify views
    // seldom (each notice costs a view time in proportion to all its rows).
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
    // A view-driven expansion (fetchMore) failed; the message is the engine's.
    void loadFailed(const QString &message);

private:
    CatalogueNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const CatalogueNode *node) const;
    void keepSelectionForLater();
    void fillRows(db::Query &query, int groupSelector, CatalogueNode &parent,
                  std::vector<std::unique_ptr<CatalogueNode>> &into);

    db::CatalogueSession &m_session;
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
