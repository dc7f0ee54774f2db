#pragma once

#include "ReportStyle.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <array>

class QPainter;
struct CatalogueNodeData;

namespace report {

// The inventory: one line per record under a row of column heads, with an optional thumbnail
// column in front.
class TableLayout final {
public:
    TableLayout(const ReportStyle &style, qreal width, bool thumbnails);

    qreal headHeight() const { return m_headHeight; }
    qreal rowHeight() const { return m_rowHeight; }
    bool thumbnails() const { return m_thumbnails; }
    QSizeF thumbnailInches() const;

    void drawHead(QPainter &painter, const QRectF &rect) const;
    // `shaded` alternates the rows' background for the eye.
    void drawRow(QPainter &painter, const QRectF &rect, const CatalogueNodeData &record,
                 const QImage &thumbnail, bool shaded) const;

    static constexpr int ColumnCount = 8;

private:
    struct Column {
        const char *title;
        qreal share; // of the width left after the thumbnail column
        bool figure; // right-aligned
    };
    static const std::array<Column, ColumnCount> Columns;

    QRectF cell(const QRectF &row, int column) const;

    const ReportStyle &m_style;
    bool m_thumbnails;
    qreal m_thumbWidth;
    qreal m_headHeight;
    qreal m_rowHeight;
    std::array<qreal, ColumnCount + 1> m_edges{}; // left edge of each column, then the right end
};

// The cells of a record's line, in column order.
std::array<QString, TableLayout::ColumnCount> InventoryCells(const CatalogueNodeData &record);

} // namespace report
