#pragma once

// The record rows' reaction to the mouse, area by area: a name hint after the mouse rests, texts
// in the status line for type, group, rating and BFYB, the full-size picture for the thumbnail, a
// hand cursor and a left click for links, and a Copy menu on a right click.
//
// Wiring in the main window (after the tree has its model and delegate):
//     auto *hot = new HotArea(*tree, metrics, {
//         .showStatus = [this](const QString &t) { m_status->setText(t); },
//         .updateStatusLine = [this] { UpdateStatusLine(); },
//         .showPicture = [this](qint32 img, QPoint at) { ShowPicturePopup(*popup, session(), img,
//         at); }, .hidePicture = [popup] { popup->hide(); },
//     }, this);
//     connect(hot, &HotArea::hotAreaChanged, delegate, &RowDelegate::setHotArea);
// The hot area resets itself whenever the model is reset (every refill), so it never names a
// freed node.

#include "HotAreaTable.h"
#include "LayoutMetrics.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QUrl>

#include <functional>

struct CatalogueNodeData;
class QAction;
class QMenu;
class QMouseEvent;
class RowHintWindow;
class WhiskyTree;

class HotArea final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString &)> showStatus; // a text of its own in the status line
        std::function<void()> updateStatusLine;          // the record counts back
        std::function<void(qint32 imageId, QPoint screenPos)> showPicture;
        std::function<void()> hidePicture;
        // Opens a web address with the desktop; QDesktopServices when not set.
        std::function<void(const QUrl &)> openUrl;
    };

    static constexpr int HintDelayMs = 800;
    static constexpr int HintShowMs = 2000;
    static constexpr int RestDistance = 3; // pixels the mouse may move and still rest

    HotArea(WhiskyTree &tree, const LayoutMetrics &metrics, Hooks hooks, QObject *parent = nullptr);
    ~HotArea() override;

    // Sets the hot area for the point (viewport coordinates); repaints its row when found and
    // `repaint` is set.
    void HitTestRow(int x, int y, bool repaint);
    void ResetHotArea();
    // Opens the link of the hot row's URL field on the line at `y`.
    void OpenRowLink(int y);

    int ClipField = -1;
    QPersistentModelIndex ClipNode;
    QString ClipText;
    QRect ClipRect;
    int lastX = -1;
    int lastY = -1;

    QTimer HintTimer;
    QTimer ResetTimer;
    RowHintWindow *HintWnd;
    QMenu *PopupMenu;
    QAction *CopyItem;

    // The whole row of `index`, in viewport coordinates: the rectangle hit testing measures from.
    QRect rowRect(const QModelIndex &index) const;

signals:
    // For the row drawing: the hot area's text is drawn white. (nullptr, -1) when none.
    void hotAreaChanged(const CatalogueNodeData *node, int area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WhiskyTreeMouseMove(QPoint pos);
    void WhiskyTreeMouseDown(Qt::MouseButton button, QPoint pos);
    void WhiskyTreeMouseUp(Qt::MouseButton button, QPoint pos);
    void HintTimerTimer();
    void ResetTimerTimer();
    void CopyItemClick();
    void repaintClipNode();
    void setHit(const QModelIndex &index, const HotAreaHit &hit);
    const CatalogueNodeData *clipData() const;

    WhiskyTree &m_tree;
    LayoutMetrics m_metrics;
    Hooks m_hooks;
};
