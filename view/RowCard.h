#pragma once

#include "CatalogueNode.h"
#include "LayoutMetrics.h"

#include <QDate>
#include <QRect>
#include <QString>

#include <vector>

class PictureCache;
class QFontMetrics;
class QPainter;

// What the drawing of a row needs beyond its data.
struct RowDrawState {
    bool selected = false;
    int hotArea = -1; // the hot area when it lies in this row, else -1
};

// One detail line of a record row: its area, its text and the rectangle of its (wrapped) value.
struct RowDetailLine {
    int area = 0;
    QString text;
    QRect rect;
};

// Layout rectangles are given by their edges, right and bottom exclusive.
inline QRect EdgeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// One row of the catalogue tree laid out as a card (a record) or a labelled line (a group). The
// same object measures the row and draws it, and gives the rectangles that hit testing shares, so
// the three cannot drift apart.
class RowCard final {
public:
    static constexpr int MinimumRecordHeight = 220;
    static constexpr int HeaderBoxWidth = 86;
    static constexpr int ThumbnailAreaWidth = 210;

    RowCard(const LayoutMetrics &metrics, const CatalogueNodeData &node);

    // The row height in a tree whose rows are `displayWidth` wide; `level` is 1 for a record
    // inside a group.
    int height(int displayWidth, int level) const;
    // The same from the record's plain values and a shape made by shapeOf() (its notes need not
    // be there): a width change measures every row again this way, by adding up numbers.
    int height(int displayWidth, int level, const RowShape &shape) const;
    // The record's wrapped detail lines as the widths of their pieces (RowWrapUnits).
    RowShape shapeOf() const;
    bool fitsShape(const RowShape &shape) const;
    // Draws the row into the content rectangle the tree hands over. The thumbnail comes from
    // `pictures` (none is drawn without one).
    void draw(QPainter &painter, const QRect &content, const RowDrawState &state,
              PictureCache *pictures) const;

    // The detail lines whose values wrap between `left` and `right` (exclusive), the first at
    // `top`, each the next 2 pixels below the last. With `rawUrl` the URL line holds the field
    // itself, as hit testing measures it.
    std::vector<RowDetailLine> detailLines(int left, int right, int top, bool rawUrl = false) const;

    QRect nameRect(const QRect &content) const;
    QRect bandRect(const QRect &content) const;
    // The header box of area Price, Rating or BFYBRating.
    QRect boxRect(const QRect &content, int area) const;
    QRect groupTextRect(const QRect &content) const;
    // The bottle block (fill gauge of an open bottle, BottleLines) at the left end of the name's
    // rectangle, on `today`; empty when there is nothing to show. The name's rectangle and its hit
    // rectangle stay where they are: only the name's text moves aside.
    QRect bottleRect(const QRect &content, QDate today) const;
    // The name as drawn in a rectangle `width` wide: the volume suffix kept, the name shortened
    // with a trailing "..." when the two do not fit.
    QString nameText(const QFontMetrics &metrics, int width) const;
    QString groupText() const;

    // Where a picture of `picture` size is drawn in a row with this content rectangle; empty when
    // nothing is drawn.
    static QRect ThumbnailRect(const LayoutMetrics &metrics, const QRect &content, QSize picture);
    // `text` cut to fit `width` with a trailing "..." when it is wider.
    static QString ElideEnd(const QFontMetrics &metrics, const QString &text, int width);

private:
    void drawGroup(QPainter &painter, const QRect &content) const;
    void drawRecord(QPainter &painter, const QRect &content, const RowDrawState &state,
                    PictureCache *pictures) const;
    void drawHeader(QPainter &painter, const QRect &content, const RowDrawState &state) const;
    void drawDetails(QPainter &painter, const QRect &content, const RowDrawState &state) const;
    void drawThumbnail(QPainter &painter, const QRect &content, PictureCache &pictures) const;
    void drawBottle(QPainter &painter, const QRect &block, QDate today) const;
    QFont bottleFont() const;

    const LayoutMetrics &m_metrics;
    const CatalogueNodeData &m_node;
};

// The tree's events in the names the rest of the view uses.
void WhiskyTreeDrawNode(QPainter &canvas, const CatalogueNodeData &node, const QRect &content,
                        const LayoutMetrics &metrics, const RowDrawState &state,
                        PictureCache *pictures);
int WhiskyTreeMeasureItem(const LayoutMetrics &metrics, const CatalogueNodeData &node,
                          int displayWidth, int level);
// The same keeping the row's shape: made when it does not fit these metrics (the notes must then
// be in the node), read otherwise.
int WhiskyTreeMeasureItem(const LayoutMetrics &metrics, const CatalogueNodeData &node,
                          int displayWidth, int level, RowShape &shape);
