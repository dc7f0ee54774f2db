/*
 * Paints each catalogue row by reading the node pointer from the model's NodeDataRole and passing
 * it to WhiskyTreeDrawNode with the row's selection and hot area. paint() remembers the widget it
 * last drew into, so the cache's pictureReady signal can repaint that viewport.
 */
#include "RowDelegate.h"

#include "CatalogueModel.h"
#include "RowCard.h"

#include "PictureCache.h"

#include <QAbstractItemView>
#include <QPainter>

RowDelegate::RowDelegate(const LayoutMetrics &metrics, PictureCache *pictures, QObject *parent)
    : QStyledItemDelegate(parent), m_metrics(metrics), m_pictures(pictures)
{
    if (m_pictures) {
        // Decodes finish outside paint(), so the viewport is reached through m_view, which is null
        // until the first paint and clears itself when the widget is destroyed.
        connect(m_pictures, &PictureCache::pictureReady, this, [this] {
            auto *view = qobject_cast<QAbstractItemView *>(m_view.data());
            if (view)
                view->viewport()->update();
        });
    }
}

void RowDelegate::setHotArea(const CatalogueNodeData *node, int area)
{
    // A negative area drops the node and a null node drops the area, so the pair is either (node,
    // area >= 0) or (nullptr, -1).
    m_hotNode = area >= 0 ? node : nullptr;
    m_hotArea = m_hotNode ? area : -1;
}

WhiskyTree::RowMeasure RowDelegate::rowMeasure() const
{
    const LayoutMetrics *metrics = &m_metrics;
    // The lambda holds a pointer to this delegate's own metrics, so it must not be called once the
    // delegate is gone.
    return [metrics](const CatalogueNodeData &node, int displayWidth, int level, RowShape &shape) {
        return WhiskyTreeMeasureItem(*metrics, node, displayWidth, level, shape);
    };
}

void RowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    const auto *node = index.data(CatalogueModel::NodeDataRole).value<const CatalogueNodeData *>();
    if (!node)
        return;
    m_view = const_cast<QWidget *>(option.widget);
    RowDrawState state;
    state.selected = option.state.testFlag(QStyle::State_Selected);
    state.hotArea = node == m_hotNode ? m_hotArea : -1;
    WhiskyTreeDrawNode(*painter, *node, option.rect, m_metrics, state, m_pictures);
}
