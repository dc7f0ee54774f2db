/*
 * Draws the inventory table: a head row of column titles and one line per record. The constructor
 * fixes the column edges once, from the width, the optional thumbnail column and each column's
 * share. cell() turns those edges into padded rectangles that both drawHead and drawRow use, so
 * titles sit over their values. A row is as tall as the taller of a text line and a thumbnail,
 * each plus 1 mm.
 */
#include "ReportTable.h"

#include <CatalogueNode.h>
#include <RowTexts.h>

#include <QPainter>

namespace report {

namespace {

constexpr qreal ThumbMm = 9;
constexpr qreal CellPadMm = 1;
constexpr QRgb HeadBand = 0xFABF8F; // the cards' header band
constexpr QRgb Shade = 0xF3F3F3;

} // namespace

// The shares add up to 1 over the width left after the thumbnails. Figure columns are
// right-aligned.
const std::array<TableLayout::Column, TableLayout::ColumnCount> TableLayout::Columns{{
    {"Name", 0.28, false},
    {"Distillery", 0.17, false},
    {"Age", 0.06, true},
    {"Strength", 0.08, true},
    {"Volume", 0.07, true},
    {"Location", 0.14, false},
    {"Price", 0.11, true},
    {"Rating", 0.09, true},
}};

std::array<QString, TableLayout::ColumnCount> InventoryCells(const CatalogueNodeData &r)
{
    // Age and volume stay empty unless above 0.
    return {r.name,
            r.distillery,
            r.age > 0 ? QString::number(r.age) : QString(),
            StrengthText(r.strength),
            r.volume > 0 ? FormatG4(r.volume) + QStringLiteral(" L") : QString(),
            r.location,
            PriceText(r.price),
            BoxNumberText(r.rating)};
}

TableLayout::TableLayout(const ReportStyle &style, qreal width, bool thumbnails)
    : m_style(style), m_thumbnails(thumbnails), m_thumbWidth(thumbnails ? style.mm(ThumbMm) : 0),
      m_headHeight(style.lineHeight(style.labelFont) + style.mm(1.5)),
      m_rowHeight(qMax(style.lineHeight(style.textFont) + style.mm(1),
                       thumbnails ? style.mm(ThumbMm) + style.mm(1) : 0))
{
    // Text columns start after the thumbnail column plus one padding gap. For example, a 180 mm
    // width with thumbnails leaves 170 mm, so Name gets 0.28 × 170 = 47.6 mm.
    qreal x = m_thumbWidth + (thumbnails ? style.mm(CellPadMm) : 0);
    const qreal rest = width - x;
    for (int c = 0; c < ColumnCount; ++c) {
        m_edges[std::size_t(c)] = x;
        x += rest * Columns[std::size_t(c)].share;
    }
    // The last edge is set to the width exactly, so rounding in the shares cannot leave a gap on
    // the right.
    m_edges[ColumnCount] = width;
}

QSizeF TableLayout::thumbnailInches() const
{
    // The thumbnail box is square, as wide as the thumbnail column.
    return {m_style.inches(m_thumbWidth), m_style.inches(m_thumbWidth)};
}

QRectF TableLayout::cell(const QRectF &row, int column) const
{
    // Each cell is padded on both sides inside its column edges, keeping neighbouring texts apart.
    const qreal pad = m_style.mm(CellPadMm);
    const qreal left = row.left() + m_edges[std::size_t(column)] + pad;
    const qreal right = row.left() + m_edges[std::size_t(column) + 1] - pad;
    return QRectF(left, row.top(), right - left, row.height());
}

void TableLayout::drawHead(QPainter &painter, const QRectF &rect) const
{
    // save and restore keep this fill, font and pen from reaching the caller's painter.
    painter.save();
    painter.fillRect(rect, QColor(HeadBand));
    painter.setFont(m_style.labelFont);
    painter.setPen(Qt::black);
    for (int c = 0; c < ColumnCount; ++c) {
        const Column &col = Columns[std::size_t(c)];
        painter.drawText(cell(rect, c),
                         Qt::AlignVCenter | (col.figure ? Qt::AlignRight : Qt::AlignLeft),
                         QLatin1String(col.title));
    }
    painter.restore();
}

void TableLayout::drawRow(QPainter &painter, const QRectF &rect, const CatalogueNodeData &record,
                          const QImage &thumbnail, bool shaded) const
{
    painter.save();
    if (shaded)
        painter.fillRect(rect, QColor(Shade));
    if (m_thumbnails && !thumbnail.isNull()) {
        const QSizeF box(m_thumbWidth, m_thumbWidth);
        // The picture is scaled into the square box and centred across the thumbnail column and
        // down the row.
        const QSizeF shown = QSizeF(thumbnail.size()).scaled(box, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(rect.left() + (box.width() - shown.width()) / 2,
                                 rect.top() + (rect.height() - shown.height()) / 2, shown.width(),
                                 shown.height()),
                          thumbnail);
    }
    painter.setFont(m_style.textFont);
    painter.setPen(Qt::black);
    const auto cells = InventoryCells(record);
    for (int c = 0; c < ColumnCount; ++c) {
        const QRectF r = cell(rect, c);
        const bool figure = Columns[std::size_t(c)].figure;
        // Values are elided to the cell's width, so a long name never runs into the next column.
        painter.drawText(r, Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft),
                         m_style.elided(m_style.textFont, cells[std::size_t(c)], r.width()));
    }
    painter.restore();
}

} // namespace report
