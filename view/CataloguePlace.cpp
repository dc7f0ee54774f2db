// Changes of single records shown in place: the record's node is read again and put where a
// refill would put it, without reading the rest of the catalogue again.
#include "CatalogueModel.h"

#include "CatalogueField.h"
#include "CatalogueSession.h"
#include "QueryBuilder.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

constexpr int BfybField = 22;
constexpr int PricePerLiterField = 23;

template <typename T> int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The order of the sort field as the engine gives it (a missing date before every date).
int compareBySortField(const CatalogueNodeData &a, const CatalogueNodeData &b, int field)
{
    switch (field) {
    case 0: return threeWay(a.name.compare(b.name), 0);
    case 1: return threeWay(a.age, b.age);
    case 2: return threeWay(a.strength, b.strength);
    case 3: return threeWay(a.volume, b.volume);
    case 4: return threeWay(a.price, b.price);
    case 5: return threeWay(a.rating, b.rating);
    case 6: return threeWay(a.dateadded, b.dateadded);
    case 7: return threeWay(a.datetasted, b.datetasted);
    case 8: return threeWay(a.distilled, b.distilled);
    case 9: return threeWay(a.bottled, b.bottled);
    default: return 0;
    }
}

// Records a group lists when expanded: those of its lookup row, or for both kinds of "Undefined"
// group those without a lookup row (the group statement asks IS NULL for a negative id).
bool listsRecordsOf(const CatalogueNodeData &group, std::optional<qint32> lookupId)
{
    return group.groupId >= 0 ? lookupId == group.groupId : !lookupId.has_value();
}

} // namespace

void CatalogueModel::insertNode(CatalogueNode &parent, int row, std::unique_ptr<CatalogueNode> node)
{
    beginInsertRows(indexOfNode(&parent), row, row);
    node->parent = &parent;
    parent.children.insert(parent.children.begin() + row, std::move(node));
    for (std::size_t i = std::size_t(row); i < parent.children.size(); ++i)
        parent.children[i]->row = int(i);
    endInsertRows();
}

std::unique_ptr<CatalogueNode> CatalogueModel::takeNode(CatalogueNode &node)
{
    CatalogueNode &parent = *node.parent;
    const int row = node.row;
    beginRemoveRows(indexOfNode(&parent), row, row);
    forgetNotesUnder(node);
    auto taken = std::move(parent.children[std::size_t(row)]);
    parent.children.erase(parent.children.begin() + row);
    for (std::size_t i = std::size_t(row); i < parent.children.size(); ++i)
        parent.children[i]->row = int(i);
    endRemoveRows();
    return taken;
}

void CatalogueModel::moveNode(CatalogueNode &node, int row)
{
    CatalogueNode &parent = *node.parent;
    const int from = node.row;
    if (row == from)
        return;
    const QModelIndex owner = indexOfNode(&parent);
    // The view is told where the row goes among the rows as they stand before the move.
    beginMoveRows(owner, from, from, owner, row > from ? row + 1 : row);
    auto &rows = parent.children;
    if (row < from)
        std::rotate(rows.begin() + row, rows.begin() + from, rows.begin() + from + 1);
    else
        std::rotate(rows.begin() + from, rows.begin() + from + 1, rows.begin() + row + 1);
    for (int i = std::min(row, from); i <= std::max(row, from); ++i)
        rows[std::size_t(i)]->row = i;
    endMoveRows();
}

void CatalogueModel::countInGroup(int groupId, const QString &value, int delta)
{
    m_visCount += delta;
    for (const auto &top : m_root.children) {
        if (!top->data.isGroup() || top->data.groupId != groupId)
            continue;
        top->data.vcount += delta;
        if (top->data.vcount <= 0) {
            takeNode(*top);
        } else {
            const QModelIndex index = indexOfNode(top.get());
            emit dataChanged(index, index, {Qt::DisplayRole, NodeDataRole});
        }
        return;
    }
    if (delta <= 0)
        return;
    // A group of its own, placed by value as the group list orders them (no value first).
    auto group = std::make_unique<CatalogueNode>();
    CatalogueNodeData &d = group->data;
    d.wid = -1;
    d.groupField = m_shownChoices.GroupField;
    d.groupId = groupId;
    d.vcount = delta;
    d.groupText = GroupLabel(value, groupId);
    // A new group holds just this record, which is placed in it next; only a group of a lookup
    // row without a value lists other records (those without a row) when opened.
    group->childrenLoaded = groupId != UndefinedGroupNoValue;
    const bool noValue = groupId < 0;
    int row = 0;
    for (; row < int(m_root.children.size()); ++row) {
        const CatalogueNodeData &other = m_root.children[std::size_t(row)]->data;
        if (noValue)
            break;
        if (other.groupId >= 0 && other.groupText.compare(value) > 0)
            break;
    }
    insertNode(m_root, row, std::move(group));
}

bool CatalogueModel::refreshRecord(qint32 wid)
{
    const int sortField = m_shownChoices.SortField;
    // The node keeps these computed values only where they mean something, so it cannot tell
    // their order.
    if (sortField == BfybField || sortField == PricePerLiterField)
        return false;
    changingInPlace();
    finishLoading();
    m_session.MainTransaction.commit();

    const bool grouped = m_shownChoices.GroupField >= 0;
    auto fresh = std::make_unique<CatalogueNode>();
    bool matches = false;
    std::optional<qint32> lookupId;
    QString groupValue;
    int groupKey = UndefinedGroupNoRow;
    {
        m_record.setFetchBlobs(false);
        m_record.setSql(BuildRecordQuery(m_shownChoices, wid));
        m_record.open();
        const auto close = qScopeGuard([this] { m_record.close(); });
        if (!m_record.eof()) {
            matches = true;
            TextPool pool;
            FillRecordNodeDeferred(*fresh, m_record, CatalogueColumns::ofRecords(m_record), pool);
            if (grouped) {
                const int idColumn = m_record.columnIndex(QLatin1String(RecordGroupIdColumn));
                const int valueColumn = m_record.columnIndex(
                    QLatin1String(catalogueField(m_shownChoices.GroupField).resultColumn));
                if (!m_record.isNull(idColumn))
                    lookupId = qint32(m_record.asInteger(idColumn));
                groupValue = m_record.asString(valueColumn);
                if (!lookupId)
                    groupKey = UndefinedGroupNoRow;
                else if (m_record.isNull(valueColumn))
                    groupKey = UndefinedGroupNoValue;
                else
                    groupKey = *lookupId;
            }
        }
    }

    if (matches) {
        fresh->data.bottle = db::ReadBottleState(m_record, m_session.Bottles, wid)
                                 .value_or(db::DefaultBottleState(fresh->data.wish));
    }

    // Still in its parent (the common edit): the node takes the new values and, when its sort
    // value moved it, its new row, so the view keeps its selection and lays its rows out at
    // most once.
    if (CatalogueNode *old = findRecord(wid);
        old && matches && staysUnder(*old, groupKey, lookupId)) {
        old->data = fresh->data;
        old->shape = {};
        old->noteIds = fresh->noteIds;
        forgetNotes(*old);
        old->notesStamp = 0;
        old->notesLoaded = fresh->notesLoaded;
        old->notesFailed = false;
        old->heightExact = false;
        moveNode(*old, sortedRow(*old));
        const QModelIndex index = indexOfNode(old);
        emit dataChanged(index, index, {Qt::DisplayRole, NodeDataRole});
        if (m_selWID == wid) {
            m_selWID = -1;
            emit recordSelectionRequested(index);
        }
        return true;
    }

    // Out with the old node: its group loses it.
    if (CatalogueNode *old = findRecord(wid)) {
        const CatalogueNode *parent = old->parent;
        const int oldGroup = parent == &m_root ? 0 : parent->data.groupId;
        while (CatalogueNode *node = findRecord(wid))
            takeNode(*node);
        if (!grouped)
            --m_visCount;
        else
            countInGroup(oldGroup >= 0 ? oldGroup : UndefinedGroupNoRow, QString(), -1);
    }
    if (!matches)
        return true;

    const auto place = [&](CatalogueNode &parent, std::unique_ptr<CatalogueNode> node) {
        const bool descending = m_shownChoices.sortDescending;
        int row = 0;
        for (; row < int(parent.children.size()); ++row) {
            const int c =
                compareBySortField(parent.children[std::size_t(row)]->data, node->data, sortField);
            if (descending ? c < 0 : c > 0)
                break;
        }
        CatalogueNode *placed = node.get();
        insertNode(parent, row, std::move(node));
        return placed;
    };
    CatalogueNode *shown = nullptr;
    if (!grouped) {
        ++m_visCount;
        shown = place(m_root, std::move(fresh));
    } else {
        countInGroup(groupKey, groupValue, +1);
        for (std::size_t i = 0; i < m_root.children.size(); ++i) {
            CatalogueNode &group = *m_root.children[i];
            if (!group.childrenLoaded || !listsRecordsOf(group.data, lookupId) ||
                std::any_of(group.children.begin(), group.children.end(),
                            [wid](const auto &child) { return child->data.wid == wid; }))
                continue;
            auto copy = std::make_unique<CatalogueNode>();
            copy->data = fresh->data;
            copy->noteIds = fresh->noteIds;
            copy->notesLoaded = fresh->notesLoaded;
            CatalogueNode *placed = place(group, std::move(copy));
            if (!shown)
                shown = placed;
        }
    }
    if (shown && m_selWID == wid) {
        m_selWID = -1;
        emit recordSelectionRequested(indexOfNode(shown));
    }
    return true;
}

bool CatalogueModel::staysUnder(const CatalogueNode &old, int groupKey,
                                std::optional<qint32> lookupId) const
{
    const CatalogueNode &parent = *old.parent;
    if (&parent == &m_root)
        return m_shownChoices.GroupField < 0;
    // The same group, and the only one listing it.
    const int oldKey = parent.data.groupId >= 0 ? parent.data.groupId : UndefinedGroupNoRow;
    return oldKey == groupKey && listsRecordsOf(parent.data, lookupId) && groupKey >= 0;
}

int CatalogueModel::sortedRow(const CatalogueNode &node) const
{
    const auto &siblings = node.parent->children;
    const int field = m_shownChoices.SortField;
    const bool descending = m_shownChoices.sortDescending;
    // A sibling's place against the record's in the shown order: below 0 before it, above after.
    const auto order = [&](const CatalogueNode &sibling) {
        const int c = compareBySortField(sibling.data, node.data, field);
        return descending ? -c : c;
    };
    // Still between its neighbours: among records of an equal value it keeps its place, as the
    // refill reading the unchanged order of those records would.
    const int row = node.row;
    const int count = int(siblings.size());
    if ((row == 0 || order(*siblings[std::size_t(row - 1)]) <= 0) &&
        (row + 1 == count || order(*siblings[std::size_t(row + 1)]) >= 0))
        return row;
    // Else before the first other sibling after it, as a record placed anew.
    for (int i = 0; i < count; ++i)
        if (i != row && order(*siblings[std::size_t(i)]) > 0)
            return i < row ? i : i - 1;
    return count - 1;
}

void CatalogueModel::removeRecord(qint32 wid)
{
    changingInPlace();
    finishLoading();
    CatalogueNode *old = findRecord(wid);
    if (!old)
        return;
    const bool grouped = old->parent != &m_root;
    const int oldGroup = grouped ? old->parent->data.groupId : 0;
    while (CatalogueNode *node = findRecord(wid))
        takeNode(*node);
    if (!grouped)
        --m_visCount;
    else
        countInGroup(oldGroup >= 0 ? oldGroup : UndefinedGroupNoRow, QString(), -1);
}
