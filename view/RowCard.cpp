/*
 * Measures and paints one catalogue tree row from layout metrics and a node. A group row is a
 * title-high line with the group text and its count; a record row is a framed card with a title
 * line (bottle block, name, price, rating and BFYB boxes), labelled detail lines, and a thumbnail
 * column on the right. Height is the single-line areas plus the wrapped multi-line areas; the
 * wrapping input is summed up once into a RowShape (font tag, line height, wrap units) that
 * WhiskyTreeMeasureItem keeps in the caller's shape and rebuilds when the text font changes.
 * Positions are fixed offsets from the content's right edge.
 */
#include "RowCard.h"

#include "CatalogueNode.h"
#include "PictureCache.h"
#include "RowArea.h"
#include "RowColors.h"
#include "RowTexts.h"
#include "RowWrap.h"
#include "WhiskyTree.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int SingleLine = Qt::TextSingleLine;
constexpr int GaugeWidth = 9;
constexpr int BottleFontPixels = 12;
constexpr QRgb GaugeFill = 0xC8892E;

} // namespace

RowCard::RowCard(const LayoutMetrics &metrics, const CatalogueNodeData &node)
    : m_metrics(metrics), m_node(node)
{
}

QString RowCard::ElideEnd(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    qsizetype low = 0;
    qsizetype high = text.size();
    // Binary search on the prefix length; `mid` rounds up so `low` always moves and the loop ends.
    // Example: if 7 characters plus the dots fit and 8 do not, the result is the first 7 and
    // "...".
    while (low < high) { // the longest prefix that fits with the dots
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + dots) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low) + dots;
}

int RowCard::height(int displayWidth, int level) const
{
    // A group's height never reads the shape, so an empty one is passed.
    return height(displayWidth, level, m_node.isGroup() ? RowShape() : shapeOf());
}

// A shape starts with the tag of the font it was made with and the font's line height.
RowShape RowCard::shapeOf() const
{
    // shape[0] is the font tag and shape[1] the line height; from index 2 come the wrap units of
    // each non-empty multi-line area (Nose to URL).
    RowShape shape{RowWrapUnits::fontTag(m_metrics.TextFont),
                   quint16(QFontMetrics(m_metrics.TextFont).height())};
    for (int area = LastSingleLineArea + 1; area <= LastDetailArea; ++area) {
        const QString text = DetailText(m_node, area);
        if (!text.isEmpty())
            RowWrapUnits::append(shape, text, m_metrics.TextFont);
    }
    // Shapes are kept per row by callers, so the spare capacity is dropped.
    shape.shrink_to_fit();
    return shape;
}

bool RowCard::fitsShape(const RowShape &shape) const
{
    // An empty shape, or one made with another font, fails, and WhiskyTreeMeasureItem rebuilds it.
    return shape.size() >= 2 && shape[0] == RowWrapUnits::fontTag(m_metrics.TextFont);
}

int RowCard::height(int displayWidth, int level, const RowShape &shape) const
{
    if (m_node.isGroup())
        return m_metrics.TitleLineHeight;
    int h = m_metrics.TitleLineHeight + m_metrics.VertGap;
    // Each non-empty single-line area, Distillery to Color, adds one text line and 2 pixels.
    for (int area = FirstDetailArea; area <= LastSingleLineArea; ++area)
        if (!DetailText(m_node, area).isEmpty())
            h += m_metrics.TextLineHeight + 2;
    // The thumbnail column, the label column and the gap, the tree's indent, and the indent again
    // inside a group.
    const int wrapWidth = displayWidth - (ThumbnailAreaWidth + 100 + m_metrics.HorzGap) -
                          WhiskyTree::Indent * (1 + (level > 0 ? 1 : 0));
    const int lineHeight = shape.size() > 1 ? shape[1] : 0;
    std::size_t at = 2;
    int wrapped = 0;
    // Each call yields the wrapped height of the next area at wrapWidth, plus the 2-pixel gap
    // detailLines also leaves.
    while (RowWrapUnits::next(shape, at, wrapWidth, lineHeight, wrapped))
        h += wrapped + 2;
    // Never shorter than MinimumRecordHeight, even for a record with no details.
    return std::max(h, MinimumRecordHeight);
}

std::vector<RowDetailLine> RowCard::detailLines(int left, int right, int top, bool rawUrl) const
{
    std::vector<RowDetailLine> lines;
    int y = top;
    // Lines stack from `top` with 2 pixels between; each rect's height is WrapRowText's measured
    // height at width right - left.
    for (int area = FirstDetailArea; area <= LastDetailArea; ++area) {
        QString text = DetailText(m_node, area, rawUrl);
        if (text.isEmpty())
            continue;
        const int h = WrapRowText(text, m_metrics.TextFont, right - left);
        lines.push_back({area, std::move(text), EdgeRect(left, y, right, y + h)});
        y += h + 2;
    }
    return lines;
}

QRect RowCard::nameRect(const QRect &c) const
{
    const int R = c.left() + c.width();
    // The name runs from 4 pixels in to 262 short of the right edge, leaving room for the band.
    return EdgeRect(c.left() + 4, c.top() + 4, R - 262, c.top() + m_metrics.TitleLineHeight);
}

QRect RowCard::bandRect(const QRect &c) const
{
    const int R = c.left() + c.width();
    // The band spans the three boxes, from 260 to 4 pixels short of the right edge.
    return EdgeRect(R - 260, c.top() + 3, R - 4, c.top() + m_metrics.TitleLineHeight);
}

QRect RowCard::boxRect(const QRect &c, int area) const
{
    // Price, rating and BFYB boxes, 86 wide with 2 between them.
    const int R = c.left() + c.width();
    int left = R - 258;
    if (area == int(RowArea::Rating))
        left = R - 170;
    else if (area == int(RowArea::BFYBRating))
        left = R - 82;
    return EdgeRect(left, c.top() + 3, left + HeaderBoxWidth, c.top() + m_metrics.TitleLineHeight);
}

QRect RowCard::groupTextRect(const QRect &c) const
{
    const int R = c.left() + c.width();
    const int B = c.top() + c.height();
    return EdgeRect(c.left() + WhiskyTree::Indent + 9, c.top() + 4, R - 4, B - 4);
}

QFont RowCard::bottleFont() const
{
    QFont font = m_metrics.TextFont;
    font.setPixelSize(BottleFontPixels);
    return font;
}

QRect RowCard::bottleRect(const QRect &c, QDate today) const
{
    // Groups have no bottle block.
    if (!m_node.isRecord())
        return {};
    const QStringList lines = BottleLines(m_node, today);
    // Only an open bottle shows the fill gauge.
    const bool gauge = m_node.bottle.stage == db::BottleStage::Open;
    if (lines.isEmpty() && !gauge)
        return {};
    const QFontMetrics metrics(bottleFont());
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // With text, the gauge is followed by a 4-pixel gap.
    if (gauge)
        width += GaugeWidth + (lines.isEmpty() ? 0 : 4);
    const QRect name = nameRect(c);
    // Capped at a third of the name's width: a 600-pixel name rect allows at most 200.
    width = std::min(width, name.width() / 3);
    return EdgeRect(name.left() + 2, name.top(), name.left() + 2 + width, name.bottom() - 1);
}

QString RowCard::nameText(const QFontMetrics &metrics, int width) const
{
    const QString suffix = VolumeSuffix(m_node.volume);
    const QString full = m_node.name + suffix;
    if (metrics.horizontalAdvance(full) <= width)
        return full;
    // The volume suffix always stays whole; only the name is elided, into the width left after the
    // suffix.
    return ElideEnd(metrics, m_node.name, width - metrics.horizontalAdvance(suffix)) + suffix;
}

QString RowCard::groupText() const
{
    return QStringLiteral("%1 [%2]").arg(m_node.groupText, QString::number(m_node.vcount));
}

QRect RowCard::ThumbnailRect(const LayoutMetrics &metrics, const QRect &content, QSize picture)
{
    const int W = picture.width();
    const int H = picture.height();
    if (W <= 0 || H <= 0)
        return {};
    // The height is limited to what the content leaves under the title block.
    int h = std::min(H, content.height() - metrics.TitleBlockHeight);
    // The width follows the picture's aspect: a 400 x 300 picture at h = 150 gives w = floor(150 *
    // 133.33... / 100) = 200.
    int w = int(std::floor(h * (W * 100.0 / H) / 100.0));
    // Too wide for the column: the width is two less than the column and the height follows the
    // aspect.
    if (w > ThumbnailAreaWidth) {
        w = ThumbnailAreaWidth - 2;
        h = int(std::floor(w * (H * 100.0 / W) / 100.0));
    }
    if (w <= 0 || h <= 0)
        return {};
    const int R = content.left() + content.width();
    // Centred in the thumbnail column, which starts 215 pixels from the right edge.
    const int x = R - 215 + (ThumbnailAreaWidth - w) / 2;
    const int top = content.top() + metrics.TitleLineHeight + 7;
    return EdgeRect(x, top, x + w, top + h);
}

void RowCard::draw(QPainter &painter, const QRect &content, const RowDrawState &state,
                   PictureCache *pictures) const
{
    // Fonts, pens and brushes set below stay inside this row.
    painter.save();
    painter.fillRect(content, RowBackground(state.selected, m_node.bookmark, m_node.wish));
    if (m_node.isGroup())
        drawGroup(painter, content);
    else
        drawRecord(painter, content, state, pictures);
    painter.restore();
}

void RowCard::drawGroup(QPainter &painter, const QRect &content) const
{
    painter.setFont(m_metrics.GroupFont);
    painter.setPen(Qt::black);
    painter.drawText(groupTextRect(content), Qt::AlignLeft | Qt::AlignVCenter | SingleLine,
                     groupText());
}

void RowCard::drawRecord(QPainter &painter, const QRect &content, const RowDrawState &state,
                         PictureCache *pictures) const
{
    const int L = content.left();
    const int T = content.top();
    const int R = L + content.width();
    const int B = T + content.height();
    // The frame; a one-pixel outline of a QRect covers its right and bottom edge, hence the -1.
    // Its inside already has the row's background (draw()).
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(L + 2, T + 2, (R - 2) - (L + 2) - 1, (B - 2) - (T + 2) - 1));

    drawHeader(painter, content, state);
    painter.setPen(Qt::black);
    // A line's end point is drawn too, so it stops one short of R - 3.
    painter.drawLine(L + 2, T + m_metrics.TitleLineHeight, R - 4, T + m_metrics.TitleLineHeight);
    drawDetails(painter, content, state);
    if (pictures && m_node.img > 0)
        drawThumbnail(painter, content, *pictures);
}

void RowCard::drawHeader(QPainter &painter, const QRect &content, const RowDrawState &state) const
{
    // The hot area is drawn white, the rest black.
    const auto colourOf = [&state](RowArea area) {
        return state.hotArea == int(area) ? Qt::white : Qt::black;
    };
    QFont nameFont = m_metrics.TitleFont;
    nameFont.setItalic(true);
    painter.setFont(nameFont);
    painter.setPen(colourOf(RowArea::Name));
    QRect name = nameRect(content);
    const QDate today = QDate::currentDate();
    if (const QRect block = bottleRect(content, today); !block.isEmpty()) {
        // The name then starts 4 pixels after the bottle block.
        name.setLeft(block.left() + block.width() + 4);
        drawBottle(painter, block, today);
        painter.setFont(nameFont);
        painter.setPen(colourOf(RowArea::Name));
    }
    painter.drawText(name, Qt::AlignCenter | SingleLine,
                     nameText(painter.fontMetrics(), name.width()));

    // Filled after the name and before the box texts, so they sit on the band.
    painter.fillRect(bandRect(content), HeaderBandColor(state.selected));
    painter.setFont(m_metrics.TitleFont);
    const struct {
        RowArea area;
        QString text;
    } boxes[] = {{RowArea::Price, PriceText(m_node.price)},
                 {RowArea::Rating, BoxNumberText(m_node.rating)},
                 {RowArea::BFYBRating, BoxNumberText(m_node.bfyb)}};
    for (const auto &box : boxes) {
        painter.setPen(colourOf(box.area));
        painter.drawText(boxRect(content, int(box.area)), Qt::AlignCenter | SingleLine, box.text);
    }
}

void RowCard::drawDetails(QPainter &painter, const QRect &content, const RowDrawState &state) const
{
    const int L = content.left();
    const int R = L + content.width();
    QFont linkFont = m_metrics.TextFont;
    linkFont.setUnderline(true);
    const int top = content.top() + m_metrics.TitleLineHeight + m_metrics.VertGap;
    // From past the label column to the start of the thumbnail column.
    for (const RowDetailLine &line : detailLines(L + 108, R - 215, top)) {
        const int y = line.rect.top();
        painter.setFont(m_metrics.TextFont);
        painter.setPen(Qt::black);
        // The label takes the first text line of its detail rect, 100 wide.
        painter.drawText(EdgeRect(L + m_metrics.HorzGap, y, L + m_metrics.HorzGap + 100,
                                  y + m_metrics.TextLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | SingleLine, RowAreaLabel(line.area));
        // The URL is always link-coloured and underlined; it is not whitened when hot.
        if (line.area == int(RowArea::URL)) {
            painter.setFont(linkFont);
            painter.setPen(QColor(RowColors::Link));
        } else {
            painter.setPen(state.hotArea == line.area ? Qt::white : Qt::black);
        }
        // Drawn with the same call and width that measured the line in detailLines, so the text
        // fills its rect.
        WrapRowText(line.text, painter.font(), line.rect.width(), &painter, line.rect.topLeft());
    }
}

void RowCard::drawBottle(QPainter &painter, const QRect &block, QDate today) const
{
    painter.save();
    painter.setClipRect(block);
    int textLeft = block.left();
    if (m_node.bottle.stage == db::BottleStage::Open) {
        const QRect gauge = EdgeRect(block.left(), block.top() + 3, block.left() + GaugeWidth,
                                     block.top() + block.height() - 3);
        // The fill is clamped to 0 to 100 and drawn from the bottom: a 30-pixel gauge at fill 50
        // gets 15 pixels.
        const int level = gauge.height() * std::clamp(m_node.bottle.fill, 0, 100) / 100;
        painter.fillRect(EdgeRect(gauge.left(), gauge.top() + gauge.height() - level,
                                  gauge.left() + gauge.width(), gauge.top() + gauge.height()),
                         QColor(GaugeFill));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(gauge.adjusted(0, 0, -1, -1));
        textLeft = gauge.left() + gauge.width() + 4;
    }
    const QStringList lines = BottleLines(m_node, today);
    painter.setFont(bottleFont());
    painter.setPen(Qt::black);
    const int lineHeight = painter.fontMetrics().height();
    // The lines are centred vertically as a block.
    int y = block.top() + (block.height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        painter.drawText(EdgeRect(textLeft, y, block.left() + block.width(), y + lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | SingleLine, line);
        y += lineHeight;
    }
    painter.restore();
}

void RowCard::drawThumbnail(QPainter &painter, const QRect &content, PictureCache &pictures) const
{
    // Placed by the stored picture's size, then fetched at just the target size.
    const QRect target = ThumbnailRect(m_metrics, content, pictures.pictureSize(m_node.img));
    if (target.isEmpty())
        return;
    const QImage thumbnail = pictures.thumbnail(m_node.img, target.size());
    if (!thumbnail.isNull())
        painter.drawImage(target, thumbnail);
}

void WhiskyTreeDrawNode(QPainter &canvas, const CatalogueNodeData &node, const QRect &content,
                        const LayoutMetrics &metrics, const RowDrawState &state,
                        PictureCache *pictures)
{
    RowCard(metrics, node).draw(canvas, content, state, pictures);
}

int WhiskyTreeMeasureItem(const LayoutMetrics &metrics, const CatalogueNodeData &node,
                          int displayWidth, int level)
{
    return RowCard(metrics, node).height(displayWidth, level);
}

int WhiskyTreeMeasureItem(const LayoutMetrics &metrics, const CatalogueNodeData &node,
                          int displayWidth, int level, RowShape &shape)
{
    const RowCard card(metrics, node);
    // A group's height ignores the shape; for a record the caller's shape is rebuilt when it fails
    // fitsShape, so later measurements at other widths reuse it.
    if (node.isGroup())
        return card.height(displayWidth, level, shape);
    if (!card.fitsShape(shape))
        shape = card.shapeOf();
    return card.height(displayWidth, level, shape);
}
