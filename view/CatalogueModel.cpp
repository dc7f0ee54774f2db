/*
 * Keeps the catalogue as a tree of CatalogueNode objects under m_root and answers the view's
 * QAbstractItemModel queries from the node pointer stored in each index. A refill commits the main
 * transaction, builds the statement, resets the model in showRefill and reads a first batch;
 * m_loadTimer then streams the remaining rows. Groups are loaded either by fetchMore, which
 * streams and reports DbError through loadFailed, or by WhiskyTreeInitChildren, which reads to the
 * end and throws. A selection found during a load waits in m_pendingSelection and is emitted after
 * the load, or returned to m_selWID when the load fails. Row heights are cached on nodes, and
 * estimates stand in until measureRows settles them.
 */
#include "CatalogueModel.h"

#include "CatalogueFill.h"
#include "CatalogueSession.h"
#include "DbError.h"
#include "QueryBuilder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSize>

namespace {

// The busy cursor for the length of a load, restored also when the load fails.
class BusyCursor {
public:
    // Only a QGuiApplication has a cursor, so under a plain QCoreApplication m_on stays false and
    // both the constructor and the destructor do nothing.
    BusyCursor() : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    // Copies are deleted so each override cursor that is set is restored exactly once.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on;
};

} // namespace

// m_list and m_record are both bound to the read transaction, so no catalogue read runs in the
// transaction that holds pending edits.
CatalogueModel::CatalogueModel(db::CatalogueSession &session, QObject *parent)
    : QAbstractItemModel(parent), m_session(session), m_read(session.ReadTransaction),
      m_list(m_read), m_record(m_read)
{
    m_root.childrenLoaded = true;
    // The list statement leaves blobs alone; notes are read later, one row at a time.
    m_list.setFetchBlobs(false);
    m_loadTimer.setSingleShot(true);
    // A zero-interval single shot runs continueLoading from the event loop, so input and painting
    // get their turn between batches.
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &CatalogueModel::continueLoading);
}

// Stops any streamed load first, so no timer-driven batch runs against a model that is being
// destroyed.
CatalogueModel::~CatalogueModel() { cancelLoading(); }

void CatalogueModel::setViewChoices(const ViewChoices &choices)
{
    m_choices = choices;
    sanitizeViewChoices(m_choices);
}

QString CatalogueModel::prepareRefill(ViewChoices &choices)
{
    // Committing first lets the read-committed read transaction see the user's latest edits.
    m_session.MainTransaction.commit();
    choices = m_choices;
    // Bottle states are looked up only when drinkMode is non-zero.
    if (choices.drinkMode != 0)
        choices.bottleStates = m_session.Bottles.exists(m_read);
    // false and -1 ask for the top-level list, not for one group's records.
    return BuildCatalogueQuery(choices, choices.GroupField, false, -1);
}

void CatalogueModel::RefreshCatalogue()
{
    // Without this, rows left over from the old load could join the new tree.
    cancelLoading();
    ViewChoices choices;
    const QString sql = prepareRefill(choices);
    // The cursor covers the model reset and the first batch, and it is restored even when
    // showRefill throws.
    BusyCursor busy;
    // The lambda captures by reference, which is sound because showRefill calls it before it
    // returns.
    showRefill(choices, [&] { startLoad(sql, m_root, choices.GroupField, true); });
}

void CatalogueModel::showRefill(const ViewChoices &choices, const std::function<void()> &open)
{
    m_visCount = 0;
    m_shownChoices = choices;
    m_pendingSelection = nullptr;
    // A long list takes longer to free than the first screen of the next takes to read and
    // paint, so it is freed after that (the view's paint is queued first).
    auto shown = std::make_shared<decltype(m_root.children)>();
    try {
        // The scope guard runs endResetModel even when open() or readRows() throws, so the view is
        // never left inside a reset.
        beginResetModel();
        const auto endReset = qScopeGuard([this] { endResetModel(); });
        *shown = std::move(m_root.children);
        // Clearing after the move makes the moved-from vector definitely empty.
        m_root.children.clear();
        // The notes bookkeeping points into the nodes being retired, so it is dropped along with
        // them.
        m_notesOrder.clear();
        m_notesHeld = 0;
        open();
        // The first batch is read inside the reset, so the view's first layout already has rows.
        readRows(m_root.children, FirstBatchRows, FirstBatchMs);
    } catch (...) {
        // Rows read before the failure stay in the tree, and the wanted record is kept for the
        // next load.
        endLoad();
        keepSelectionForLater();
        throw;
    }
    // Emitted after endResetModel, so the index is valid for the view that receives it.
    emitPendingSelection();
    // The shared_ptr keeps the old nodes alive until this queued call runs, which is after the
    // paint that was queued earlier.
    QMetaObject::invokeMethod(
        this, [shown] { shown->clear(); }, Qt::QueuedConnection);
    // The timer starts only when readRows left rows still to come.
    if (m_load.active)
        m_loadTimer.start();
}

void CatalogueModel::WhiskyTreeInitChildren(const QModelIndex &group)
{
    CatalogueNode *node = nodeOf(group);
    // The list statement is busy with the refill that replaces this group.
    if (!node || !node->data.isGroup() || node->childrenLoaded || m_opening.active)
        return;
    // Any running load is completed first because the list statement is about to be reused.
    finishLoading();
    m_session.MainTransaction.commit();
    const QString sql =
        BuildCatalogueQuery(m_shownChoices, m_shownChoices.GroupField, true, node->data.groupId);

    BusyCursor busy;
    // Set before reading, so a failed load is not fetched again automatically; the records read
    // before the failure stay.
    node->childrenLoaded = true;
    m_pendingSelection = nullptr;
    try {
        startLoad(sql, *node, -1, false);
        // Reads the whole group in batches before returning.
        while (m_load.active)
            readBatch(BatchRows, BatchMs);
    } catch (...) {
        endLoad();
        keepSelectionForLater();
        throw;
    }
}

// A load that fails shows no selection, so the record stays wanted for the next one.
void CatalogueModel::keepSelectionForLater()
{
    if (const CatalogueNode *node = std::exchange(m_pendingSelection, nullptr))
        m_selWID = node->data.wid;
}

void CatalogueModel::emitPendingSelection()
{
    if (const CatalogueNode *node = std::exchange(m_pendingSelection, nullptr))
        emit recordSelectionRequested(indexOfNode(node));
}

const CatalogueNodeData &CatalogueModel::nodeData(const QModelIndex &index) const
{
    return nodeOf(index)->data;
}

const CatalogueNodeData *CatalogueModel::nodeDataPtr(const QModelIndex &index) const
{
    const CatalogueNode *node = nodeOf(index);
    return node ? &node->data : nullptr;
}

void CatalogueModel::changeNodeData(const QModelIndex &index,
                                    const std::function<void(CatalogueNodeData &)> &change)
{
    CatalogueNode *node = nodeOf(index);
    if (!node)
        return;
    // Called before the change so that a background refill under way knows to read again.
    changingInPlace();
    change(node->data);
    // The shape is dropped so the next measure reads the notes again; the height stays until the
    // row is measured.
    node->shape = {};
    emit dataChanged(index, index, {Qt::DisplayRole, NodeDataRole});
}

CatalogueNode *CatalogueModel::findRecord(qint32 wid) const
{
    // Searches only two levels (top-level records, then each group's children) and returns the
    // first match.
    for (const auto &top : m_root.children) {
        if (top->data.isRecord() && top->data.wid == wid)
            return top.get();
        for (const auto &child : top->children)
            if (child->data.wid == wid)
                return child.get();
    }
    return nullptr;
}

QModelIndex CatalogueModel::indexOfRecord(int wid) const { return indexOfNode(findRecord(wid)); }

int CatalogueModel::rowHeight(const QModelIndex &index) const
{
    const CatalogueNode *node = nodeOf(index);
    if (!node)
        return 0;
    if (node->height > 0)
        return node->height;
    // An unmeasured node answers the estimate for its kind.
    return node->data.isGroup() ? m_groupEstimate : m_recordEstimate;
}

bool CatalogueModel::isHeightExact(const QModelIndex &index) const
{
    const CatalogueNode *node = nodeOf(index);
    return node && node->heightExact;
}

void CatalogueModel::setHeightEstimates(int recordHeight, int groupHeight)
{
    // Estimates never fall below 1 pixel.
    m_recordEstimate = qMax(1, recordHeight);
    m_groupEstimate = qMax(1, groupHeight);
}

int CatalogueModel::measureRows(const QModelIndex &parent, int first, int last,
                                const RowMeasure &measure, RowRange *changed)
{
    CatalogueNode *owner = parent.isValid() ? nodeOf(parent) : &m_root;
    if (!owner || owner->children.empty())
        return 0;
    // Clamps the range; for example first -3 and last 50 over 10 children becomes 0..9.
    first = qMax(0, first);
    last = qMin(last, int(owner->children.size()) - 1);
    // Children of a group are measured at level 1, top-level rows at 0.
    const int level = parent.isValid() ? 1 : 0;
    int measured = 0;
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = first; row <= last; ++row) {
        CatalogueNode &node = *owner->children[std::size_t(row)];
        if (node.heightExact)
            continue;
        // A shape made without the notes (reading them failed) is not kept.
        const bool shaped = !node.shape.empty();
        if (!shaped)
            wantNotes(node);
        // A view may hold any estimate given out earlier for a row never measured.
        const int before = node.height;
        // Heights are at least 1.
        node.height = qMax(1, measure(node.data, level, node.shape));
        node.heightExact = true;
        // A shape built without notes is thrown away, so the next measure tries the notes again.
        if (!shaped && !node.notesLoaded)
            node.shape = {};
        ++measured;
        // The range spans from the first changed row to the last; if rows 3 and 7 change, rows
        // 3..7 are announced.
        if (node.height != before) {
            if (firstChanged < 0)
                firstChanged = row;
            lastChanged = row;
        }
    }
    if (firstChanged < 0)
        return measured;
    if (!changed) {
        heightsChanged(parent, {firstChanged, lastChanged});
    } else if (changed->first > changed->last) {
        *changed = {firstChanged, lastChanged};
    } else {
        changed->first = qMin(changed->first, firstChanged);
        changed->last = qMax(changed->last, lastChanged);
    }
    return measured;
}

void CatalogueModel::heightsChanged(const QModelIndex &parent, RowRange rows)
{
    // Clamped because the tree may have shrunk since the range was collected.
    rows.last = qMin(rows.last, rowCount(parent) - 1);
    if (rows.first < 0 || rows.first > rows.last)
        return;
    emit dataChanged(index(rows.first, 0, parent), index(rows.last, 0, parent),
                     {Qt::SizeHintRole, RowHeightRole});
}

void CatalogueModel::invalidateHeights()
{
    // Only two levels exist: top-level nodes and one level of children.
    for (const auto &top : m_root.children) {
        top->heightExact = false;
        for (const auto &child : top->children)
            child->heightExact = false;
    }
}

CatalogueNode *CatalogueModel::nodeOf(const QModelIndex &index) const
{
    // An index from another model gives null, not a wrong cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<CatalogueNode *>(index.internalPointer());
}

QModelIndex CatalogueModel::indexOfNode(const CatalogueNode *node) const
{
    if (!node || node == &m_root)
        return {};
    // Relies on node->row, which insertNode, takeNode and moveNode keep current.
    return createIndex(node->row, 0, const_cast<CatalogueNode *>(node));
}

QModelIndex CatalogueModel::index(int row, int column, const QModelIndex &parent) const
{
    const CatalogueNode *owner = parent.isValid() ? nodeOf(parent) : &m_root;
    if (!owner || column != 0 || row < 0 || row >= int(owner->children.size()))
        return {};
    return createIndex(row, 0, owner->children[std::size_t(row)].get());
}

QModelIndex CatalogueModel::parent(const QModelIndex &child) const
{
    const CatalogueNode *node = nodeOf(child);
    // For a top-level node the parent is the root, which maps to an invalid index.
    return node ? indexOfNode(node->parent) : QModelIndex();
}

int CatalogueModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const CatalogueNode *owner = parent.isValid() ? nodeOf(parent) : &m_root;
    return owner ? int(owner->children.size()) : 0;
}

int CatalogueModel::columnCount(const QModelIndex &) const { return 1; }

bool CatalogueModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_root.children.empty();
    const CatalogueNode *node = nodeOf(parent);
    // A group reports children even before they are loaded, so the view shows an expander and asks
    // canFetchMore.
    return node && parent.column() == 0 && node->data.isGroup();
}

bool CatalogueModel::canFetchMore(const QModelIndex &parent) const
{
    const CatalogueNode *node = nodeOf(parent);
    return node && parent.column() == 0 && node->data.isGroup() && !node->childrenLoaded;
}

void CatalogueModel::fetchMore(const QModelIndex &parent)
{
    // The view asks from inside its own event handling, where an exception must not pass. The
    // group's first rows are read now, the rest stream in.
    CatalogueNode *node = nodeOf(parent);
    // While a background refill is opening, the list statement belongs to it.
    if (!node || !node->data.isGroup() || node->childrenLoaded || m_opening.active)
        return;
    try {
        finishLoading();
        m_session.MainTransaction.commit();
        const QString sql = BuildCatalogueQuery(m_shownChoices, m_shownChoices.GroupField, true,
                                                node->data.groupId);
        BusyCursor busy;
        node->childrenLoaded = true;
        m_pendingSelection = nullptr;
        startLoad(sql, *node, -1, false);
        // showNow makes the first rows join at once instead of waiting for more.
        readBatch(FirstBatchRows, FirstBatchMs, true);
    } catch (const db::DbError &e) {
        endLoad();
        keepSelectionForLater();
        emit loadFailed(e.message());
        return;
    }
    if (m_load.active)
        m_loadTimer.start();
}

QVariant CatalogueModel::data(const QModelIndex &index, int role) const
{
    const CatalogueNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // For example, groupText "Islay" with vcount 12 is shown as "Islay [12]".
        if (node->data.isGroup())
            return QStringLiteral("%1 [%2]").arg(node->data.groupText,
                                                 QString::number(node->data.vcount));
        return node->data.name;
    // The pointer is valid only until its node is freed, which happens at the next refill or on
    // removal.
    case NodeDataRole: return QVariant::fromValue(&node->data);
    case RowHeightRole: return rowHeight(index);
    // A width of -1 leaves the width to the view.
    case Qt::SizeHintRole: return QSize(-1, rowHeight(index));
    default: return {};
    }
}

QVariant CatalogueModel::headerData(int, Qt::Orientation, int) const { return {}; }

Qt::ItemFlags CatalogueModel::flags(const QModelIndex &index) const
{
    const CatalogueNode *node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Record nodes are marked as never having children, so the view can skip the expander check
    // for them.
    if (node->data.isRecord())
        f |= Qt::ItemNeverHasChildren;
    return f;
}
