/*
 * Lays out a report for one paint device and draws it page by page. The renderer measures fonts,
 * cards and table rows on the device and hands those heights to the page plan at construction, so
 * the plan matches what drawPage paints later. Each page gets a header with the title and date, a
 * footer with its page number, and then its planned items. Each item is drawn in a rectangle
 * offset from the body's top by the item's top. PaintReport walks the pages in order and starts a
 * new device page before every page after the first.
 */
#include "ReportRender.h"

#include "ReportText.h"

#include <ProgressReporter.h>
#include <UserLocale.h>

#include <QObject>
#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

namespace {

constexpr QRgb HeadingBand = 0xFDE3CC;
constexpr QRgb RuleInk = 0x808080;
// Gap between two cards. Table rows have no gap.
constexpr qreal CardSpacingMm = 3;

} // namespace

// Members are initialised in declaration order, so m_style, m_card and m_table already exist when
// PlanPages calls measures(). They must stay declared before m_pages.
ReportRenderer::ReportRenderer(QPaintDevice &device, const ReportData &data,
                               const ReportOptions &options)
    : m_style(device), m_data(data), m_options(options), m_card(m_style, m_style.body().width()),
      m_table(m_style, m_style.body().width(),
              options.thumbnails && options.layout == ReportLayout::Inventory),
      m_pages(PlanPages(data, measures()))
{
}

PlanMeasures ReportRenderer::measures() const
{
    PlanMeasures m;
    const bool cards = m_options.layout == ReportLayout::Cards;
    m.body = m_style.body().height();
    // Cards have no column heads. Table rows all share one height, while each card is measured
    // from its own record.
    m.columnHeads = cards ? 0 : m_table.headHeight();
    m.heading = m_style.lineHeight(m_style.headingFont) + m_style.mm(2);
    m.spacing = cards ? m_style.mm(CardSpacingMm) : 0;
    // Room for three text lines below a 3 mm gap, matching drawTotals, which draws its rule 1.5 mm
    // down and starts its text 3 mm down.
    m.totals = m_style.mm(3) + 3 * m_style.lineHeight(m_style.textFont);
    m.empty = 2 * m_style.lineHeight(m_style.headingFont);
    // The lambdas capture this and are called only while PlanPages runs inside the constructor.
    if (cards)
        m.record = [this](const CatalogueNodeData &r) { return m_card.height(r); };
    else
        m.record = [this](const CatalogueNodeData &) { return m_table.rowHeight(); };
    return m;
}

QImage ReportRenderer::pictureOf(const CatalogueNodeData &record, QSizeF inches,
                                 const PictureLoader &pictures) const
{
    // No picture when the record has no image id or no loader was given. The loader may throw, and
    // undecodable bytes give a null image.
    if (record.img == 0 || !pictures)
        return {};
    return PrintPicture(pictures(record.img), inches);
}

void ReportRenderer::drawPage(QPainter &painter, int index, const PictureLoader &pictures) const
{
    const QRectF header = m_style.header();
    painter.setPen(Qt::black);
    painter.setFont(m_style.titleFont);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignTop, m_data.title);
    painter.setFont(m_style.textFont);
    painter.drawText(header, Qt::AlignRight | Qt::AlignTop, db::formatUserDate(m_data.date));
    painter.setPen(QPen(QColor(RuleInk), m_style.mm(0.3)));
    // The rule lies 2.5 mm above the header's bottom edge, below the title and date.
    const qreal rule = header.bottom() - m_style.mm(2.5);
    painter.drawLine(QPointF(header.left(), rule), QPointF(header.right(), rule));

    const QRectF footer = m_style.footer();
    painter.drawLine(QPointF(footer.left(), footer.top() + m_style.mm(2)),
                     QPointF(footer.right(), footer.top() + m_style.mm(2)));
    painter.setPen(Qt::black);
    painter.setFont(m_style.smallFont);
    // The page count is known here because the whole plan was made before any page is drawn.
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                     PageNumberText(index + 1, pageCount()));

    for (const PlacedItem &item : m_pages[std::size_t(index)].items)
        drawItem(painter, item, pictures);
}

void ReportRenderer::drawItem(QPainter &painter, const PlacedItem &item,
                              const PictureLoader &pictures) const
{
    const QRectF body = m_style.body();
    // Item tops are relative to the body. The height is the one the plan cut, so an oversized
    // record stops at the body's bottom.
    const QRectF rect(body.left(), body.top() + item.top, body.width(), item.height);
    switch (item.kind) {
    case ItemKind::ColumnHeads: m_table.drawHead(painter, rect); break;
    case ItemKind::GroupHeading: drawHeading(painter, rect, item); break;
    case ItemKind::Record: {
        const CatalogueNodeData &record =
            m_data.groups[std::size_t(item.group)].records[std::size_t(item.record)];
        if (m_options.layout == ReportLayout::Cards)
            m_card.draw(painter, rect, record, pictureOf(record, m_card.pictureInches(), pictures));
        else
            m_table.drawRow(painter, rect, record,
                            m_table.thumbnails()
                                ? pictureOf(record, m_table.thumbnailInches(), pictures)
                                : QImage(),
                            item.record % 2 == 1);
        break;
    }
    case ItemKind::Totals: drawTotals(painter, rect); break;
    case ItemKind::Empty:
        painter.setFont(m_style.headingFont);
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, EmptyViewText());
        break;
    }
}

void ReportRenderer::drawHeading(QPainter &painter, const QRectF &rect,
                                 const PlacedItem &item) const
{
    const ReportGroup &group = m_data.groups[std::size_t(item.group)];
    // The band is inset 0.5 mm at the top and bottom, so consecutive bands do not touch.
    const QRectF band = rect.adjusted(0, m_style.mm(0.5), 0, -m_style.mm(0.5));
    painter.fillRect(band, QColor(HeadingBand));
    const QRectF text = band.adjusted(m_style.mm(1.5), 0, -m_style.mm(1.5), 0);
    painter.setPen(Qt::black);
    painter.setFont(m_style.textFont);
    const QString sum = GroupSumText(group.sum);
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, sum);
    painter.setFont(m_style.headingFont);
    // The sum is drawn first and the label gets what is left. For example, a 180 mm text width
    // with a 40 mm sum leaves the label 136 mm before it is elided.
    const qreal room = text.width() - m_style.textWidth(m_style.textFont, sum) - m_style.mm(4);
    const QString label = item.continued ? ContinuedHeading(group.label) : group.label;
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     m_style.elided(m_style.headingFont, label, room));
}

void ReportRenderer::drawTotals(QPainter &painter, const QRectF &rect) const
{
    painter.setPen(QPen(QColor(RuleInk), m_style.mm(0.3)));
    const qreal top = rect.top() + m_style.mm(1.5);
    painter.drawLine(QPointF(rect.left(), top), QPointF(rect.right(), top));
    painter.setPen(Qt::black);
    painter.setFont(m_style.textFont);
    qreal y = rect.top() + m_style.mm(3);
    const qreal line = m_style.lineHeight(m_style.textFont);
    for (const QString &text : TotalsLines(m_data.total())) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), line), Qt::AlignLeft, text);
        y += line;
    }
}

bool PaintReport(QPagedPaintDevice &device, const ReportData &data, const ReportOptions &options,
                 const PictureLoader &pictures, exchange::ProgressReporter *progress)
{
    // The renderer measures on the device and plans every page before the painter begins.
    const ReportRenderer renderer(device, data, options);
    QPainter painter;
    // This is a plain runtime_error, not a ReportError.
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be drawn on this device");
    exchange::ProgressEnd ending(progress);
    if (progress)
        progress->begin(QObject::tr("Drawing the pages..."), renderer.pageCount(), true);
    for (int p = 0; p < renderer.pageCount(); ++p) {
        // Progress is asked before each page. A refusal ends the painter and keeps the pages drawn
        // so far.
        if (progress && !progress->advance(p)) {
            painter.end();
            return false;
        }
        // The device already holds a first page once painting begins, so newPage comes only
        // between pages.
        if (p > 0)
            device.newPage();
        renderer.drawPage(painter, p, pictures);
    }
    painter.end();
    return true;
}

} // namespace report
