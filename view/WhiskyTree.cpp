#include "WhiskyTree.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Several rows may be selected only when they are siblings: a selection reaching into another
// parent keeps the part under the current row's parent and drops what was selected elsewhere.
class SiblingSelectionModel final : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;

    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        if (selection.isEmpty() || !(command & (Select | Toggle))) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        QModelIndex parent = selection.first().parent();
        const QModelIndex current = currentIndex();
        for (const QItemSelectionRange &range : selection) {
            if (current.isValid() && range.parent() == current.parent()) {
                parent = current.parent();
                break;
            }
        }
        QItemSelection kept;
        for (const QItemSelectionRange &range : selection)
            if (range.parent() == parent)
                kept.append(range);
        if (!(command & Clear)) {
            for (const QItemSelectionRange &range : this->selection()) {
                if (range.parent() != parent) {
                    command |= Clear;
                    break;
                }
            }
        }
        QItemSelectionModel::select(kept, command);
    }
};

// A slice of the background pass, telling the view its new heights included: what an event from
// outside waits for at most, give or take a chunk (rows whose notes are read cost some 70 µs each).
constexpr int ChunkRows = 16;
constexpr qint64 SliceMs = 6;
// Telling the view new heights costs it about a microsecond a row plus one pass over the heights
// it keeps, so a run this long is told within a few milliseconds.
constexpr int AnnounceRows = 2048;

} // namespace

WhiskyTree::WhiskyTree(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setIndentation(Indent);
    setUniformRowHeights(false);
    setAnimated(false);
    // Row-wide focus would be drawn over the owner-drawn cards (a tinted overlay in some styles);
    // the rows carry their own colours.
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(ScrollStep);

    header()->setFixedHeight(HeaderHeight);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);

    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, QColor::fromRgb(SelectionColor));
        p.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(p);

    m_background.setSingleShot(true);
    m_background.setInterval(0);
    connect(&m_background, &QTimer::timeout, this, [this] {
        if (measureSlice(SliceMs))
            m_background.start();
    });
}

WhiskyTree::~WhiskyTree() { emit destroying(); }

void WhiskyTree::setCatalogueModel(CatalogueModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    QItemSelectionModel *previous = selectionModel();
    setModel(model);
    QItemSelectionModel *madeByView = selectionModel();
    setSelectionModel(new SiblingSelectionModel(model, this));
    // The view never deletes a selection model it lets go of.
    for (QItemSelectionModel *unused : {previous, madeByView})
        if (unused && unused != selectionModel())
            unused->deleteLater();
    if (!model)
        return;
    connect(model, &CatalogueModel::modelAboutToBeReset, this, &WhiskyTree::dropUnannounced);
    connect(model, &CatalogueModel::modelReset, this, [this] {
        m_held = false;
        restartBackground();
        // The first screen of a refill is painted before its next batch is read: a paint
        // request would wait behind the batches, which are already due. Queued, so it shows
        // the refill's selection too.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    viewport()->repaint();
            },
            Qt::QueuedConnection);
    });
    connect(model, &CatalogueModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first) {
                announceHeights();
                // Rows streaming in at the end are reached by the pass under way.
                const int top = parent.isValid() ? parent.row() : -1;
                const bool ahead =
                    top > m_cursorParent || (top == m_cursorParent && first >= m_cursorRow);
                if (!m_pending || !ahead)
                    restartBackground();
            });
    connect(model, &CatalogueModel::rowsRemoved, this, [this] {
        m_removingRows = false;
        if (std::exchange(m_scrollAfterRemoval, false) && currentIndex().isValid())
            scrollTo(currentIndex());
    });
    connect(model, &CatalogueModel::recordSelectionRequested, this, &WhiskyTree::selectRecord);
    connect(model, &CatalogueModel::loadFinished, this, &WhiskyTree::restartBackground);
    connect(model, &CatalogueModel::groupLoaded, this, &WhiskyTree::restartBackground);
    m_model->setHeightEstimates(m_recordCount ? int(m_recordSum / m_recordCount) : DefaultRowHeight,
                                m_groupCount ? int(m_groupSum / m_groupCount) : DefaultRowHeight);
    restartBackground();
}

void WhiskyTree::setRowMeasure(RowMeasure measure)
{
    m_measure = std::move(measure);
    m_recordSum = m_recordCount = m_groupSum = m_groupCount = 0;
    m_measuredWidth = -1;
    checkWidth();
    restartBackground();
    viewport()->update();
}

void WhiskyTree::setRowMeasure(
    std::function<int(const CatalogueNodeData &node, int displayWidth, int level)> measure)
{
    setRowMeasure(
        [measure = std::move(measure)](const CatalogueNodeData &node, int displayWidth, int level,
                                       RowShape &) { return measure(node, displayWidth, level); });
}

CatalogueModel::RowMeasure WhiskyTree::boundMeasure()
{
    const int width = viewport()->width();
    return [this, width](const CatalogueNodeData &node, int level, RowShape &shape) {
        const int h = m_measure(node, width, level, shape);
        if (node.isGroup()) {
            m_groupSum += h;
            ++m_groupCount;
        } else {
            m_recordSum += h;
            ++m_recordCount;
        }
        return h;
    };
}

void WhiskyTree::checkWidth()
{
    if (!m_model || !m_measure || viewport()->width() == m_measuredWidth)
        return;
    m_measuredWidth = viewport()->width();
    m_model->invalidateHeights();
    restartBackground();
}

void WhiskyTree::settleVisibleHeights()
{
    if (!m_model || !m_measure || m_settling)
        return;
    const QScopedValueRollback<bool> guard(m_settling, true);
    checkWidth();
    announceHeights();
    const auto measure = boundMeasure();
    // Measured rows may be taller than their estimates, which changes what is on screen: repeat
    // until a pass finds nothing new (heights only settle, so this ends quickly).
    for (int pass = 0; pass < 16; ++pass) {
        executeDelayedItemsLayout();
        int measured = 0;
        QModelIndex runParent;
        int runFirst = -1, runLast = -1;
        const auto flush = [&] {
            if (runFirst >= 0) {
                m_model->ensureNotes(runParent, runFirst, runLast);
                measured += m_model->measureRows(runParent, runFirst, runLast, measure);
            }
            runFirst = -1;
        };
        const int bottom = viewport()->height();
        for (QModelIndex i = indexAt(QPoint(0, 0)); i.isValid(); i = indexBelow(i)) {
            const QRect r = visualRect(i);
            if (r.top() >= bottom)
                break;
            if (runFirst >= 0 && (i.parent() != runParent || i.row() != runLast + 1))
                flush();
            if (runFirst < 0) {
                runParent = i.parent();
                runFirst = i.row();
            }
            runLast = i.row();
        }
        flush();
        if (measured == 0)
            break;
    }
    if (m_recordCount || m_groupCount)
        m_model->setHeightEstimates(
            m_recordCount ? int(m_recordSum / m_recordCount) : DefaultRowHeight,
            m_groupCount ? int(m_groupSum / m_groupCount) : DefaultRowHeight);
}

bool WhiskyTree::measureSlice(qint64 budgetMs)
{
    // Rows still streaming in come first; the pass goes on when the last of them has joined.
    if (!m_model || !m_measure || !m_pending || m_model->isLoading())
        return false;
    checkWidth();
    const auto measure = boundMeasure();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < budgetMs) {
        if (m_cursorParent >= m_model->rowCount()) {
            m_pending = false;
            // Taking in the heights may change the width (a scroll bar comes or goes), which
            // starts a new pass.
            announceHeights();
            return m_pending;
        }
        const QModelIndex parent =
            m_cursorParent < 0 ? QModelIndex() : m_model->index(m_cursorParent, 0);
        const int rows = m_model->rowCount(parent);
        if (m_cursorRow >= rows) {
            ++m_cursorParent;
            m_cursorRow = 0;
            continue;
        }
        if (m_unannouncedParent != m_cursorParent)
            announceHeights();
        m_unannouncedParent = m_cursorParent;
        const int last = qMin(rows - 1, m_cursorRow + ChunkRows - 1);
        m_model->measureRows(parent, m_cursorRow, last, measure, &m_unannounced);
        m_cursorRow = last + 1;
        if (m_unannounced.last - m_unannounced.first + 1 >= AnnounceRows)
            announceHeights();
    }
    return true;
}

void WhiskyTree::announceHeights()
{
    if (!m_model || m_unannounced.first > m_unannounced.last)
        return;
    const CatalogueModel::RowRange rows = std::exchange(m_unannounced, {});
    const QModelIndex parent =
        m_unannouncedParent < 0 ? QModelIndex() : m_model->index(m_unannouncedParent, 0);
    // Rows above the screen change the offset of the rows on it: keep the top row in place.
    const QModelIndex anchor = indexAt(QPoint(0, 0));
    const int anchorTop = anchor.isValid() ? visualRect(anchor).top() : 0;
    m_model->heightsChanged(parent, rows);
    if (anchor.isValid()) {
        const int moved = visualRect(anchor).top() - anchorTop;
        if (moved != 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
    }
}

void WhiskyTree::dropUnannounced() { m_unannounced = {}; }

void WhiskyTree::settleAllHeights()
{
    while (measureSlice(1000)) {
    }
}

bool WhiskyTree::allHeightsSettled() const
{
    return !m_measure || (!m_pending && m_unannounced.first > m_unannounced.last);
}

void WhiskyTree::restartBackground()
{
    announceHeights();
    m_cursorParent = -1;
    m_cursorRow = 0;
    m_pending = m_model && m_measure;
    if (m_pending && !m_held)
        m_background.start();
}

void WhiskyTree::holdBackground()
{
    m_held = true;
    m_background.stop();
}

void WhiskyTree::resumeBackground()
{
    if (!std::exchange(m_held, false))
        return;
    if (m_pending)
        m_background.start();
}

void WhiskyTree::selectRecord(const QModelIndex &index)
{
    if (!index.isValid() || !selectionModel())
        return;
    // The record and the rows that may share the screen above it get their true heights first,
    // so measuring them later cannot push the record out of view.
    if (m_model && m_measure) {
        checkWidth();
        const auto measure = boundMeasure();
        int covered = 0;
        for (QModelIndex i = index; i.isValid() && covered < viewport()->height();
             i = indexAbove(i)) {
            m_model->measureRows(i.parent(), i.row(), i.row(), measure);
            covered += m_model->rowHeight(i);
        }
    }
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void WhiskyTree::paintEvent(QPaintEvent *event)
{
    settleVisibleHeights();
    QTreeView::paintEvent(event);
}

void WhiskyTree::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    checkWidth();
}

void WhiskyTree::updateGeometries()
{
    QTreeView::updateGeometries();
    checkWidth(); // the vertical scroll bar may have come or gone
}

void WhiskyTree::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    m_removingRows = m_model != nullptr; // its rowsRemoved ends it
}

void WhiskyTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The current row leaving moves the current index while the view has dropped its layout:
    // scrolling then would lay out every row, and the removal lays them out again.
    if (m_removingRows && hasAutoScroll() && isVisible()) {
        setAutoScroll(false);
        QTreeView::currentChanged(current, previous);
        setAutoScroll(true);
        m_scrollAfterRemoval = current.isValid();
        return;
    }
    QTreeView::currentChanged(current, previous);
}

void WhiskyTree::drawBranches(QPainter *, const QRect &, const QModelIndex &) const {}

void WhiskyTree::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                             const QList<int> &roles)
{
    // The base class takes new heights in by asking only these rows again and adding up the
    // heights it keeps for the scroll range; then it asks each row's rectangle to repaint it, and
    // finding a rectangle adds up the heights of every row above, a pass per row. It repaints the
    // viewport itself when a height changed, so those rectangles are not needed.
    const bool heightsOnly =
        !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
            return role == Qt::SizeHintRole || role == CatalogueModel::RowHeightRole;
        });
    if (!heightsOnly) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QScopedValueRollback<bool> quiet(m_noRowRects, true);
    withOneItemOption([&] { QTreeView::dataChanged(topLeft, bottomRight, roles); });
}

QRect WhiskyTree::visualRect(const QModelIndex &index) const
{
    return m_noRowRects ? QRect() : QTreeView::visualRect(index);
}

void WhiskyTree::doItemsLayout()
{
    withOneItemOption([this] { QTreeView::doItemsLayout(); });
}

void WhiskyTree::withOneItemOption(const std::function<void()> &work)
{
    const QScopedValueRollback<bool> once(m_oneItemOption, true);
    work();
    m_itemOption.reset();
}

void WhiskyTree::initViewItemOption(QStyleOptionViewItem *option) const
{
    if (m_oneItemOption && m_itemOption) {
        *option = *m_itemOption;
        return;
    }
    QTreeView::initViewItemOption(option);
    if (m_oneItemOption)
        m_itemOption = *option;
}
