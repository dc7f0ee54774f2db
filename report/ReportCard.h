#pragma once

#include "ReportStyle.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QPainter;
struct CatalogueNodeData;

namespace report {

// Drawn in a card's picture box when the stored picture cannot be decoded.
QString UnreadablePictureText();

// A record as a card: its picture on the left, the name, lookups and figures in three columns,
// then the full tasting notes. Measuring and drawing share one layout, so a card is drawn exactly
// as high as the page plan made room for.
class CardLayout final {
public:
    CardLayout(const ReportStyle &style, qreal width);

    qreal height(const CatalogueNodeData &record) const;
    // The picture box, in inches, for the picture decoder.
    QSizeF pictureInches() const;
    // Draws the card at rect (as high as the plan gave it; a card taller than a page is cut at
    // its bottom). A null picture of a record that has one says it cannot be read.
    void draw(QPainter &painter, const QRectF &rect, const CatalogueNodeData &record,
              const QImage &picture) const;

private:
    struct Block {
        QString label; // drawn in the label column; empty for none
        QString text;
        const QFont *font = nullptr;
        QRectF labelRect;
        QRectF textRect;
    };
    std::vector<Block> blocks(const CatalogueNodeData &record) const;
    qreal contentHeight(const CatalogueNodeData &record, const std::vector<Block> &blocks) const;

    const ReportStyle &m_style;
    qreal m_width;
    qreal m_pad;
    QRectF m_pictureBox; // relative to the card's top left
};

} // namespace report
