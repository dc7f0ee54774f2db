/*
 * Finds which part of a drawn record row lies under a point, so a click can act on that field's
 * text. The four header boxes along the title line are tested first, then the detail lines RowCard
 * lays out, then the image box at the lower right. The first rectangle that holds the point wins.
 */
#include "HotAreaTable.h"

#include "CatalogueNode.h"
#include "RowArea.h"
#include "RowCard.h"
#include "RowTexts.h"

HotAreaHit HitTestRecordRow(const LayoutMetrics &m, const CatalogueNodeData &node, const QRect &row,
                            QPoint point)
{
    const int L = row.x();
    const int T = row.y();
    // R and B are x + width and y + height, the edges just past the row.
    const int R = row.x() + row.width();
    const int B = row.y() + row.height();
    const int titleBottom = T + m.TitleLineHeight;

    const HotAreaHit header[] = {
        {int(RowArea::Name), EdgeRect(L, T, R - 258, titleBottom), node.name},
        {int(RowArea::Price), EdgeRect(R - 248, T, R - 162, titleBottom), FormatG4(node.price)},
        {int(RowArea::Rating), EdgeRect(R - 160, T, R - 74, titleBottom),
         QString::number(node.rating)},
        {int(RowArea::BFYBRating), EdgeRect(R - 72, T, R + 14, titleBottom),
         QString::number(node.bfyb)},
    };
    for (const HotAreaHit &area : header) {
        if (area.rect.contains(point))
            return area;
    }

    const RowCard card(m, node);
    for (const RowDetailLine &line :
         card.detailLines(L + 110, R - 217, titleBottom + m.VertGap, /*rawUrl=*/true)) {
        if (line.rect.contains(point))
            return {line.area, line.rect, line.text};
    }

    const QRect image = EdgeRect(R - 216, titleBottom + m.VertGap, R - 3, B);
    if (image.contains(point))
        return {int(RowArea::Image), image, QString()};
    return {};
}
