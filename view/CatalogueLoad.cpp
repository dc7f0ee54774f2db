// Reading the tree's rows: refills and expansions streamed in batches, and notes on demand.
#include "CatalogueModel.h"

#include "CatalogueSession.h"
#include "DbError.h"
#include "ErrorKind.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

QString cutShort()
{
    return QStringLiteral("Reading the list was cut short: another read on the catalogue failed. "
                          "Refresh to see every row.");
}

} // namespace

void CatalogueModel::startLoad(const QString &sql, CatalogueNode &parent, int groupSelector,
                               bool refill)
{
    m_load = Load();
    db::BottleStates bottles;
    if (groupSelector < 0)
        bottles = db::ReadBottleStates(m_record, m_session.Bottles);
    m_list.setSql(sql);
    m_list.open();
    beginLoad(parent, groupSelector, refill, std::move(bottles));
}

void CatalogueModel::beginLoad(CatalogueNode &parent, int groupSelector, bool refill,
                               db::BottleStates bottles)
{
    m_load = Load();
    m_load.parent = &parent;
    m_load.groupSelector = groupSelector;
    m_load.refill = refill;
    m_load.bottles = std::move(bottles);
    m_notesAttachment = m_session.CatalogueDb.attachment();
    m_load.active = true;
    m_load.sinceJoined.start();
    m_load.columns = groupSelector >= 0 ? CatalogueColumns::ofGroups(m_list)
                                        : CatalogueColumns::ofRecords(m_list);
}

void CatalogueModel::refillInBackground()
{
    cancelLoading();
    Opening opening;
    const QString sql = prepareRefill(opening.choices);
    const quint64 serial = ++m_openings;
    try {
        if (opening.choices.GroupField < 0)
            opening.bottles = db::ReadBottleStates(m_record, m_session.Bottles);
        m_list.setSql(sql);
        // Called on the engine's side: the rows are taken here, from the event loop. A refill
        // cancelled meanwhile has a newer serial, or none.
        m_list.openInBackground([this, serial] {
            QMetaObject::invokeMethod(
                this, [this, serial] { takeOpened(serial); }, Qt::QueuedConnection);
        });
    } catch (const db::DbError &e) {
        // Failing where a foreground refill fails, it leaves what that one leaves.
        showRefill(opening.choices, [&] { throw e; });
    }
    m_opening = std::move(opening);
    m_opening.active = true;
}

void CatalogueModel::changingInPlace()
{
    if (m_opening.active)
        m_opening.stale = true;
}

void CatalogueModel::takeOpened(quint64 serial)
{
    if (!m_opening.active || serial != m_openings)
        return;
    Opening opening = std::exchange(m_opening, Opening());
    // Its rows were sorted and counted before the change the tree shows now.
    if (opening.stale) {
        m_list.close();
        try {
            refillInBackground();
        } catch (const db::DbError &e) {
            emit loadFailed(e.message());
        }
        return;
    }
    // The read transaction ended under the statement (a failing read elsewhere, or the
    // catalogue closing) and took it along.
    if (!m_list.isOpening()) {
        if (m_session.CatalogueDb.isConnected())
            emit loadFailed(cutShort());
        return;
    }
    try {
        m_list.waitOpened();
    } catch (const db::DbError &e) {
        // Cancelled by someone else: a new refill is theirs to make; the rows shown stay.
        if (db::KindOf(e) == db::ErrorKind::Cancelled)
            return;
        // As a refill failing in the foreground: the tree empties and the engine's words are
        // shown.
        try {
            showRefill(opening.choices, [&] { throw e; });
        } catch (const db::DbError &) {
        }
        emit loadFailed(e.message());
        return;
    }
    try {
        showRefill(opening.choices, [&] {
            beginLoad(m_root, opening.choices.GroupField, true, std::move(opening.bottles));
        });
    } catch (const db::DbError &e) {
        emit loadFailed(e.message());
        return;
    }
    emit refillShown();
}

void CatalogueModel::readRows(std::vector<std::unique_ptr<CatalogueNode>> &into, int rows,
                              qint64 budgetMs)
{
    if (!m_load.active)
        return;
    // The transaction ended under the cursor: the catalogue was closed (nothing more to read),
    // or a failing read elsewhere in the shared transaction cut the list short (said as a
    // failure, never shown as the whole list).
    if (!m_list.isOpen()) {
        endLoad();
        if (m_notesAttachment && m_session.CatalogueDb.attachment() == m_notesAttachment)
            throw db::DbError(cutShort());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    CatalogueNode &parent = *m_load.parent;
    const bool groups = m_load.groupSelector >= 0;
    const bool countRecords = m_shownChoices.GroupField < 0;
    // Rows go straight into the parent inside a reset, else into a batch appended after its rows.
    const std::size_t base = &into == &parent.children ? 0 : parent.children.size();
    for (int n = 0; !m_list.eof() && n < rows; ++n) {
        if ((n & 15) == 15 && clock.elapsed() >= budgetMs)
            break;
        auto node = std::make_unique<CatalogueNode>();
        node->parent = &parent;
        node->row = int(base + into.size());
        if (groups) {
            FillGroupNode(node->data, m_list, m_load.columns, m_load.groupSelector);
            m_visCount += node->data.vcount;
        } else {
            FillRecordNodeDeferred(*node, m_list, m_load.columns, m_load.pool);
            if (m_load.seen.contains(node->data.wid)) {
                m_list.next();
                continue;
            }
            m_load.seen.insert(node->data.wid);
            node->data.bottle =
                m_load.bottles.value(node->data.wid, db::DefaultBottleState(node->data.wish));
            if (countRecords)
                ++m_visCount;
            if (m_selWID >= 0 && node->data.wid == m_selWID) {
                m_pendingSelection = node.get();
                m_selWID = -1;
            }
        }
        into.push_back(std::move(node));
        m_list.next();
    }
    if (m_list.eof())
        endLoad();
}

void CatalogueModel::readBatch(int rows, qint64 budgetMs, bool showNow)
{
    CatalogueNode *parent = m_load.parent;
    const bool refill = m_load.refill;
    const bool wasActive = m_load.active;
    std::vector<std::unique_ptr<CatalogueNode>> &waiting = m_load.waiting;
    // Whatever was read joins the tree, also when reading fails half way.
    const auto insert = [&] {
        if (waiting.empty())
            return;
        const int first = int(parent->children.size());
        beginInsertRows(indexOfNode(parent), first, first + int(waiting.size()) - 1);
        for (auto &node : waiting)
            parent->children.push_back(std::move(node));
        waiting.clear();
        endInsertRows();
    };
    try {
        readRows(waiting, rows, budgetMs);
    } catch (...) {
        insert();
        throw;
    }
    // Every insertion makes the view lay out all its rows again and repaint them, so rows join in
    // steps that grow with the tree and come JoinMs apart at the least: a handful of layouts
    // whatever its size, while reading stays in short slices. The record to select joins at once.
    const std::size_t step = std::max<std::size_t>(FirstBatchRows, parent->children.size() / 2);
    if (!showNow && m_load.active && !m_pendingSelection &&
        (waiting.size() < step || m_load.sinceJoined.elapsed() < JoinMs))
        return;
    insert();
    m_load.sinceJoined.start();
    emitPendingSelection();
    if (wasActive && !m_load.active) {
        if (refill)
            emit loadFinished();
        else
            emit groupLoaded(indexOfNode(parent));
    }
}

void CatalogueModel::continueLoading()
{
    if (!m_load.active)
        return;
    try {
        readBatch(BatchRows, BatchMs);
    } catch (const db::DbError &e) {
        endLoad();
        keepSelectionForLater();
        emit loadFailed(e.message());
        return;
    }
    if (m_load.active)
        m_loadTimer.start();
}

void CatalogueModel::endLoad()
{
    m_loadTimer.stop();
    m_list.close();
    m_load.active = false;
    m_load.pool = TextPool();
    m_load.seen = {};
    m_load.bottles = {}; // every stored state: the nodes hold their own now
}

void CatalogueModel::cancelLoading()
{
    if (std::exchange(m_opening, Opening()).active)
        m_list.close(); // stops the engine and waits for its thread
    if (!m_load.active)
        return;
    endLoad();
    keepSelectionForLater();
    m_load.waiting.clear(); // read, never shown
}

void CatalogueModel::finishLoading()
{
    if (!m_load.active)
        return;
    try {
        while (m_load.active)
            readBatch(BatchRows, BatchMs);
    } catch (...) {
        endLoad();
        keepSelectionForLater();
        throw;
    }
}

bool CatalogueModel::hasNotes(const QModelIndex &index) const
{
    const CatalogueNode *node = nodeOf(index);
    return node && node->notesLoaded;
}

void CatalogueModel::loadNotesOf(CatalogueNode &node)
{
    const quint32 stamp = ++m_notesStamp;
    if (node.notesLoaded) {
        // Only a record near the end of the queue needs a fresh place in it.
        if (node.notesStamp != 0 && stamp - node.notesStamp > quint32(NotesKept / 2)) {
            node.notesStamp = stamp;
            m_notesOrder.emplace_back(&node, stamp);
        }
        return;
    }
    if (!m_notesAttachment || m_session.CatalogueDb.attachment() != m_notesAttachment)
        throw db::DbError(QStringLiteral("The catalogue these notes belong to is closed"));
    m_read.start();
    try {
        ReadNotes(node, m_read);
    } catch (...) {
        node.notesFailed = true;
        throw;
    }
    node.notesFailed = false;
    node.notesStamp = stamp;
    m_notesOrder.emplace_back(&node, stamp);
    ++m_notesHeld;
    while (m_notesHeld > NotesKept && !m_notesOrder.empty()) {
        const auto [oldest, when] = m_notesOrder.front();
        m_notesOrder.pop_front();
        if (oldest->notesStamp != when || oldest == &node)
            continue;
        DropNotes(*oldest);
        oldest->notesStamp = 0;
        --m_notesHeld;
    }
}

void CatalogueModel::forgetNotes(const CatalogueNode &node)
{
    if (node.notesStamp == 0)
        return;
    for (auto it = m_notesOrder.begin(); it != m_notesOrder.end();)
        it = it->first == &node ? m_notesOrder.erase(it) : it + 1;
    --m_notesHeld;
}

void CatalogueModel::forgetNotesUnder(const CatalogueNode &node)
{
    forgetNotes(node);
    for (const auto &child : node.children)
        forgetNotes(*child);
}

void CatalogueModel::loadNotes(const QModelIndex &index)
{
    if (CatalogueNode *node = nodeOf(index))
        loadNotesOf(*node);
}

void CatalogueModel::ensureNotes(const QModelIndex &parent, int first, int last)
{
    CatalogueNode *owner = parent.isValid() ? nodeOf(parent) : &m_root;
    if (!owner)
        return;
    first = qMax(0, first);
    last = qMin(last, int(owner->children.size()) - 1);
    for (int row = first; row <= last; ++row)
        if (!wantNotes(*owner->children[std::size_t(row)]))
            break;
}

bool CatalogueModel::wantNotes(CatalogueNode &node)
{
    // After the catalogue was closed the ids mean nothing; the refill that follows reads anew.
    // While a background refill runs, the engine would make the reading wait for it, and these
    // rows go with its first row.
    if (node.notesFailed || m_opening.active || !m_notesAttachment ||
        m_session.CatalogueDb.attachment() != m_notesAttachment)
        return true;
    try {
        loadNotesOf(node);
        return true;
    } catch (const db::DbError &e) {
        // Called while painting or measuring: the message waits for the event loop, once.
        if (!std::exchange(m_notesFailureQueued, true)) {
            QMetaObject::invokeMethod(
                this,
                [this, message = e.message()] {
                    m_notesFailureQueued = false;
                    emit loadFailed(message);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
}
