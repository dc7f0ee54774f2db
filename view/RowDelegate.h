#pragma once

#include "LayoutMetrics.h"
#include "WhiskyTree.h"

#include <QPointer>
#include <QStyledItemDelegate>

struct CatalogueNodeData;
class PictureCache;

// Paints the catalogue tree's rows as cards (RowCard). Row heights stay with the model's cached
// height (QStyledItemDelegate::sizeHint reads it); rowMeasure() is what the tree measures with.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `pictures` may be null (no thumbnails); it must outlive the delegate. Pictures it decodes in
    // the background repaint the view they are drawn in.
    RowDelegate(const LayoutMetrics &metrics, PictureCache *pictures, QObject *parent = nullptr);

    // The hot area: its text is drawn white in the row of `node`. (nullptr, -1) for none.
    void setHotArea(const CatalogueNodeData *node, int area);
    const LayoutMetrics &metrics() const { return m_metrics; }
    WhiskyTree::RowMeasure rowMeasure() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    LayoutMetrics m_metrics;
    PictureCache *m_pictures;
    mutable QPointer<QWidget> m_view;
    const CatalogueNodeData *m_hotNode = nullptr;
    int m_hotArea = -1;
};
