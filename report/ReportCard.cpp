/*
 * Lays out and paints one record as a report card. CardLayout::blocks computes every text
 * rectangle from the record and the style: the name across the full text width, then the non-empty
 * facts three to a row, then each non-blank tasting note with its label. height measures those
 * same blocks, and draw computes them again, so the space a page plan reserves matches what is
 * painted. All the sizes below are in millimetres and are converted through ReportStyle::mm.
 */
#include "ReportCard.h"

#include <CatalogueNode.h>
#include <RowTexts.h>
#include <UserLocale.h>

#include <QPainter>

namespace report {

namespace {

constexpr qreal PadMm = 2.5;
constexpr qreal PictureWidthMm = 32;
constexpr qreal PictureHeightMm = 32;
constexpr qreal GapMm = 4;
constexpr qreal FactLabelMm = 16;
constexpr std::size_t FactColumns = 3;
constexpr qreal NoteLabelMm = 14;
constexpr QRgb CardLine = 0xB0B0B0;
constexpr QRgb LabelInk = 0x5A4632;

struct Fact {
    const char *label;
    QString text;
};

// Only facts with text are kept, in the order listed, so empty fields leave no gaps in the
// columns. Example: a record with only a distillery and a price gives two facts, both in the first
// row.
std::vector<Fact> factsOf(const CatalogueNodeData &r)
{
    std::vector<Fact> all{
        {"Distillery", r.distillery},
        {"Bottler", r.bottler},
        {"Category", r.category},
        {"Type", r.type},
        {"Group", r.group},
        {"Colour", r.color},
        {"Location", r.location},
        {"Age", AgeText(r.age, r.distilled, r.bottled)},
        {"Strength", StrengthText(r.strength)},
        {"Volume", r.volume > 0 ? FormatG4(r.volume) + QStringLiteral(" L") : QString()},
        {"Price", PriceText(r.price)},
        {"Rating", BoxNumberText(r.rating)},
        {"Added", db::formatUserDate(r.dateadded)},
        {"Tasted", db::formatUserDate(r.datetasted)},
    };
    std::vector<Fact> given;
    for (Fact &f : all)
        if (!f.text.isEmpty())
            given.push_back(std::move(f));
    return given;
}

} // namespace

QString UnreadablePictureText() { return QStringLiteral("Picture cannot be read"); }

CardLayout::CardLayout(const ReportStyle &style, qreal width)
    : m_style(style), m_width(width), m_pad(style.mm(PadMm)),
      m_pictureBox(m_pad, m_pad, style.mm(PictureWidthMm), style.mm(PictureHeightMm))
{
}

QSizeF CardLayout::pictureInches() const
{
    return {m_style.inches(m_pictureBox.width()), m_style.inches(m_pictureBox.height())};
}

std::vector<CardLayout::Block> CardLayout::blocks(const CatalogueNodeData &r) const
{
    std::vector<Block> out;
    // The text starts after the picture box and a gap only when the record has a picture.
    // Otherwise it uses the whole width inside the padding.
    const qreal left = r.img != 0 ? m_pictureBox.right() + m_style.mm(GapMm) : m_pad;
    const qreal width = m_width - left - m_pad;
    qreal y = m_pad;

    const qreal nameHeight = m_style.wrappedHeight(m_style.nameFont, r.name, width);
    out.push_back({{}, r.name, &m_style.nameFont, {}, QRectF(left, y, width, nameHeight)});
    y += nameHeight + m_style.mm(1);

    // Facts in columns, row by row.
    const qreal gap = m_style.mm(GapMm);
    // Three columns share the width minus two gaps. Example: a width of 100 and a gap of 4 give
    // columns of (100 - 8) / 3, about 30.67 each.
    const qreal column = (width - (FactColumns - 1) * gap) / FactColumns;
    const qreal labelWidth = m_style.mm(FactLabelMm);
    const std::vector<Fact> facts = factsOf(r);
    for (std::size_t i = 0; i < facts.size(); i += FactColumns) {
        qreal rowHeight = 0;
        for (std::size_t k = i; k < qMin(i + FactColumns, facts.size()); ++k) {
            const qreal x = left + qreal(k - i) * (column + gap);
            const qreal h =
                m_style.wrappedHeight(m_style.textFont, facts[k].text, column - labelWidth);
            out.push_back({QLatin1String(facts[k].label), facts[k].text, &m_style.textFont,
                           QRectF(x, y, labelWidth, h),
                           QRectF(x + labelWidth, y, column - labelWidth, h)});
            // A row is as tall as its tallest fact, so the next row starts below all three.
            rowHeight = qMax(rowHeight, h);
        }
        y += rowHeight;
    }

    const std::pair<const char *, const QString *> notes[] = {
        {"Nose", &r.nose}, {"Taste", &r.taste}, {"Finish", &r.finish}, {"Comment", &r.comment}};
    const qreal noteLabel = m_style.mm(NoteLabelMm);
    bool first = true;
    for (const auto &[label, text] : notes) {
        if (text->trimmed().isEmpty())
            continue;
        // std::exchange returns true only on the first note, so the extra space goes above the
        // first note alone and separates the notes from the facts.
        if (std::exchange(first, false))
            y += m_style.mm(1.5);
        const QString note = text->trimmed();
        const qreal h = m_style.wrappedHeight(m_style.textFont, note, width - noteLabel);
        out.push_back({QLatin1String(label), note, &m_style.textFont, QRectF(left, y, noteLabel, h),
                       QRectF(left + noteLabel, y, width - noteLabel, h)});
        y += h + m_style.mm(0.8);
    }
    return out;
}

// The card's height reaches the lower of the picture box and the last text block, plus padding
// below. That way a short text beside a picture still leaves room for the picture.
qreal CardLayout::contentHeight(const CatalogueNodeData &r, const std::vector<Block> &blocks) const
{
    qreal bottom = r.img != 0 ? m_pictureBox.bottom() : 0;
    for (const Block &b : blocks)
        bottom = qMax(bottom, b.textRect.bottom());
    return bottom + m_pad;
}

qreal CardLayout::height(const CatalogueNodeData &record) const
{
    return contentHeight(record, blocks(record));
}

void CardLayout::draw(QPainter &painter, const QRectF &rect, const CatalogueNodeData &record,
                      const QImage &picture) const
{
    const std::vector<Block> laid = blocks(record);
    // Half a unit of tolerance keeps small rounding differences from marking a card as cut.
    const bool cut = contentHeight(record, laid) > rect.height() + 0.5;
    painter.save();
    painter.translate(rect.topLeft());
    const QRectF card(0, 0, rect.width(), rect.height());
    // Clipping to the card keeps a card that is taller than rect from drawing outside it.
    painter.setClipRect(card);
    const qreal line = m_style.mm(0.25);
    painter.setPen(QPen(QColor(CardLine), line));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is inset by half the pen width, so the whole border line lies inside the clip.
    painter.drawRect(card.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    if (!picture.isNull()) {
        // The picture is scaled to fit the box with its aspect ratio kept, centred horizontally
        // and aligned to the box's top.
        QSizeF shown = QSizeF(picture.size()).scaled(m_pictureBox.size(), Qt::KeepAspectRatio);
        const QRectF target(m_pictureBox.left() + (m_pictureBox.width() - shown.width()) / 2,
                            m_pictureBox.top(), shown.width(), shown.height());
        painter.drawImage(target, picture);
    } else if (record.img != 0) {
        // The stored bytes are no picture the program can decode: say so rather than leave a
        // blank the reader takes for a missing page.
        painter.setFont(m_style.smallFont);
        painter.setPen(QColor(LabelInk));
        painter.drawText(m_pictureBox, Qt::AlignCenter | Qt::TextWordWrap, UnreadablePictureText());
    }
    for (const Block &b : laid) {
        if (!b.label.isEmpty()) {
            painter.setFont(m_style.labelFont);
            painter.setPen(QColor(LabelInk));
            painter.drawText(b.labelRect, Qt::AlignLeft | Qt::AlignTop, b.label);
        }
        painter.setFont(*b.font);
        painter.setPen(Qt::black);
        painter.drawText(b.textRect, WrapFlags, b.text);
    }
    if (cut) {
        // Only a card taller than a whole page gets here; say that its text goes on.
        painter.setFont(m_style.labelFont);
        painter.drawText(card.adjusted(0, 0, -m_pad, 0), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("..."));
    }
    painter.restore();
}

} // namespace report
