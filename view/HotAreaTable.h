#pragma once

#include "LayoutMetrics.h"

#include <QRect>
#include <QString>

struct CatalogueNodeData;

// The part of a record row under a point: its RowArea, its rectangle and the text "Copy" takes.
struct HotAreaHit {
    int field = -1; // -1: no area
    QRect rect;
    QString text;

    bool found() const { return field >= 0; }
};

// The area of the record row `node` that holds `point`. `row` is the row's whole display
// rectangle; the rectangles here are measured from it, not from the drawing's content rectangle,
// and the detail lines measure the URL field itself rather than its host list.
HotAreaHit HitTestRecordRow(const LayoutMetrics &metrics, const CatalogueNodeData &node,
                            const QRect &row, QPoint point);
