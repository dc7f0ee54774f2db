/*
 * Watches the tree viewport's mouse events to track the "hot area": the record-row area under the
 * pointer, held in ClipField, ClipNode, ClipRect and ClipText. A move beyond RestDistance clears
 * it. A rest of HintDelayMs lets HintTimerTimer hit-test and act through the hooks, while presses
 * and releases hit-test at once to open links or the Copy menu. Each change is announced through
 * hotAreaChanged. Model resets and removal of the hot row drop the stored index.
 */
#include "HotArea.h"

#include "CatalogueModel.h"
#include "CatalogueNode.h"
#include "HotAreaLink.h"
#include "RowArea.h"
#include "RowHint.h"
#include "WhiskyTree.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cstdlib>

HotArea::HotArea(WhiskyTree &tree, const LayoutMetrics &metrics, Hooks hooks, QObject *parent)
    : QObject(parent), HintWnd(new RowHintWindow(&tree)), PopupMenu(new QMenu(&tree)), m_tree(tree),
      m_metrics(metrics), m_hooks(std::move(hooks))
{
    // Without a hook, links go to QDesktopServices.
    if (!m_hooks.openUrl)
        m_hooks.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    HintTimer.setSingleShot(true);
    HintTimer.setInterval(HintDelayMs);
    ResetTimer.setSingleShot(true);
    // ResetTimer hides the name hint HintShowMs after it is shown.
    ResetTimer.setInterval(HintShowMs);
    connect(&HintTimer, &QTimer::timeout, this, &HotArea::HintTimerTimer);
    connect(&ResetTimer, &QTimer::timeout, this, &HotArea::ResetTimerTimer);

    CopyItem = PopupMenu->addAction(tr("&Copy"));
    connect(CopyItem, &QAction::triggered, this, &HotArea::CopyItemClick);
    // The copied area stays white while its menu is open.
    connect(PopupMenu, &QMenu::aboutToHide, this, [this] {
        if (ClipField >= 0) {
            ClipField = -1;
            emit hotAreaChanged(nullptr, -1);
            repaintClipNode();
        }
    });

    // Mouse tracking makes move events arrive without a button held, which the rest timer needs.
    m_tree.viewport()->setMouseTracking(true);
    m_tree.viewport()->installEventFilter(this);
    // The filter comes off the viewport before the tree goes, so no event reaches this object
    // through a dying widget.
    connect(&m_tree, &WhiskyTree::destroying, this,
            [this] { m_tree.viewport()->removeEventFilter(this); });
    // Only the model set at construction is watched; a model set later is not connected.
    if (QAbstractItemModel *model = m_tree.model()) {
        // A refill frees every node: nothing may keep naming one.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // The index is dropped before the reset, and ResetHotArea then runs on modelReset to
            // clear the rest and call the hooks.
            ClipField = -1;
            ClipNode = QPersistentModelIndex();
            emit hotAreaChanged(nullptr, -1);
        });
        connect(model, &QAbstractItemModel::modelReset, this, &HotArea::ResetHotArea);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &parent, int first, int last) {
                    // The reset happens only when the removed range, first to last under the same
                    // parent, covers the hot row.
                    if (ClipNode.isValid() && ClipNode.parent() == parent &&
                        ClipNode.row() >= first && ClipNode.row() <= last)
                        ResetHotArea();
                });
    }
}

HotArea::~HotArea() = default;

QRect HotArea::rowRect(const QModelIndex &index) const
{
    const QRect visual = m_tree.visualRect(index);
    // The rectangle spans the whole viewport width from x 0, keeping the row's own height and top.
    return QRect(0, visual.y(), m_tree.viewport()->width(), visual.height());
}

const CatalogueNodeData *HotArea::clipData() const
{
    if (!ClipNode.isValid())
        return nullptr;
    // Null when there is no valid hot row; otherwise the node pointer the model hands out through
    // NodeDataRole.
    return ClipNode.data(CatalogueModel::NodeDataRole).value<const CatalogueNodeData *>();
}

void HotArea::setHit(const QModelIndex &index, const HotAreaHit &hit)
{
    ClipField = hit.field;
    ClipNode = index;
    ClipRect = hit.rect;
    ClipText = hit.text;
}

void HotArea::HitTestRow(int x, int y, bool repaint)
{
    // Cleared first, so a miss leaves -1. ClipNode, ClipRect and ClipText keep their older values
    // until the next hit.
    ClipField = -1;
    const QModelIndex index = m_tree.indexAt(QPoint(x, y));
    const auto *node = index.data(CatalogueModel::NodeDataRole).value<const CatalogueNodeData *>();
    // Group rows draw none of the record areas, so they have none to hit.
    if (node && node->isRecord()) {
        const HotAreaHit hit = HitTestRecordRow(m_metrics, *node, rowRect(index), QPoint(x, y));
        if (hit.found())
            setHit(index, hit);
    }
    // The node is sent only with a hit, so listeners get (nullptr, -1) on a miss.
    emit hotAreaChanged(ClipField >= 0 ? node : nullptr, ClipField);
    // Only a found area is repainted.
    if (ClipField >= 0 && repaint)
        repaintClipNode();
}

void HotArea::ResetHotArea()
{
    ClipField = -1;
    ClipNode = QPersistentModelIndex();
    ClipText.clear();
    emit hotAreaChanged(nullptr, -1);
    if (m_hooks.updateStatusLine)
        m_hooks.updateStatusLine();
    if (m_hooks.hidePicture)
        m_hooks.hidePicture();
    HintWnd->hide();
    // Drops the hand cursor that a rest on a URL area sets.
    m_tree.viewport()->unsetCursor();
}

void HotArea::repaintClipNode()
{
    if (ClipNode.isValid())
        m_tree.viewport()->update(rowRect(ClipNode));
}

bool HotArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree.viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            WhiskyTreeMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            WhiskyTreeMouseDown(mouse->button(), mouse->position().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            WhiskyTreeMouseUp(mouse->button(), mouse->position().toPoint());
            break;
        }
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HotArea::WhiskyTreeMouseMove(QPoint pos)
{
    // An event at the same point is ignored, so it neither restarts nor stops anything.
    if (pos.x() == lastX && pos.y() == lastY)
        return;
    // With last (100,50), a move to (104,50) jumps 4 > 3: the timer stops and a hot area is reset.
    // A move to (102,51) counts as resting. Since lastX and lastY start at -1, the first move
    // usually counts as a jump.
    if (std::abs(pos.x() - lastX) > RestDistance || std::abs(pos.y() - lastY) > RestDistance) {
        HintTimer.stop();
        if (ClipField >= 0)
            ResetHotArea();
    } else if (!HintTimer.isActive()) {
        // Small moves do not restart a running timer, so the hint follows HintDelayMs after the
        // first small move.
        HintTimer.start();
    }
    lastX = pos.x();
    lastY = pos.y();
}

void HotArea::HintTimerTimer()
{
    HintTimer.stop();
    // The cursor is read again because it may have left since the last move event; if it is now
    // too far away, nothing is shown.
    const QPoint mouse = m_tree.viewport()->mapFromGlobal(QCursor::pos());
    if (std::abs(mouse.x() - lastX) > RestDistance || std::abs(mouse.y() - lastY) > RestDistance)
        return;
    // No repaint here: a rest only shows hints and does not highlight.
    HitTestRow(lastX, lastY, false);
    const CatalogueNodeData *node = clipData();
    if (ClipField < 0 || !node) {
        ResetHotArea();
        return;
    }
    auto status = [this](const QString &text) {
        if (m_hooks.showStatus)
            m_hooks.showStatus(text);
    };
    switch (RowArea(ClipField)) {
    case RowArea::Name: {
        ResetTimer.stop();
        // The offset puts the hint just past the cursor's half size, below and to the right of it.
        const QPoint offset(m_metrics.CursorHalfWidth + 1, m_metrics.CursorHalfHeight + 1);
        HintWnd->ShowRowHint(QCursor::pos() + offset, NameHintText(*node), m_tree.window());
        // Restarted after each hint, so the hint stays HintShowMs from its latest showing.
        ResetTimer.start();
        break;
    }
    case RowArea::Type: status(TypeDescription(node->type)); break;
    case RowArea::Group: status(ClusterDescription(node->group)); break;
    // Resting on a link only changes the cursor; the link opens on a left release.
    case RowArea::URL: m_tree.viewport()->setCursor(Qt::PointingHandCursor); break;
    case RowArea::Rating: status(QString::fromLatin1(RatingStatusText)); break;
    case RowArea::BFYBRating: status(QString::fromLatin1(BfybStatusText)); break;
    case RowArea::Image:
        if (m_hooks.showPicture)
            m_hooks.showPicture(node->img, QCursor::pos());
        break;
    default: break;
    }
}

void HotArea::ResetTimerTimer()
{
    ResetTimer.stop();
    HintWnd->hide();
}

void HotArea::WhiskyTreeMouseDown(Qt::MouseButton button, QPoint pos)
{
    HintWnd->hide();
    // A right press repaints so the area is drawn white while its menu is open.
    HitTestRow(pos.x(), pos.y(), button == Qt::RightButton);
    // A left press keeps a URL area until its release opens the link; any other left press, or a
    // miss, resets.
    if (button != Qt::RightButton && ClipField != int(RowArea::URL))
        ResetHotArea();
}

void HotArea::WhiskyTreeMouseUp(Qt::MouseButton button, QPoint pos)
{
    HintWnd->hide();
    // Nothing is done when nothing was hot at the press.
    if (ClipField == -1)
        return;
    // The Price area gets no Copy menu; its release just clears the area.
    if (button == Qt::RightButton && ClipField != int(RowArea::Price)) {
        // The area is let go when the menu closes.
        PopupMenu->popup(m_tree.viewport()->mapToGlobal(pos));
        return;
    }
    // Only a left release on a URL area opens a link; the y of the release picks the line.
    if (button == Qt::LeftButton && ClipField == int(RowArea::URL))
        OpenRowLink(pos.y());
    // Without a menu, the highlight ends at the release.
    ClipField = -1;
    emit hotAreaChanged(nullptr, -1);
    repaintClipNode();
}

void HotArea::CopyItemClick() { QGuiApplication::clipboard()->setText(ClipText); }

void HotArea::OpenRowLink(int y)
{
    const CatalogueNodeData *node = clipData();
    if (!node)
        return;
    const QStringList pieces = UrlPieces(node->url);
    // The line is found from the release's offset below the area's top and the text font's line
    // height.
    const int line = LinkLineIndex(y - ClipRect.y(), QFontMetrics(m_metrics.TextFont).height());
    // A line outside the address pieces opens nothing.
    if (line < 0 || line >= pieces.size())
        return;
    const QUrl url = WebLinkOf(pieces.at(line));
    // An address that does not make a valid web link opens nothing.
    if (url.isValid())
        m_hooks.openUrl(url);
}
