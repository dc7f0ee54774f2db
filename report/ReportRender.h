#pragma once

#include "ReportCard.h"
#include "ReportData.h"
#include "ReportPictures.h"
#include "ReportPlan.h"
#include "ReportStyle.h"
#include "ReportTable.h"

class QPagedPaintDevice;
class QPainter;

namespace exchange {
class ProgressReporter;
}

namespace report {

// A report laid out for one device: the page plan, and each page drawn from it.
class ReportRenderer final {
public:
    ReportRenderer(QPaintDevice &device, const ReportData &data, const ReportOptions &options);

    const std::vector<ReportPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    // Draws page `index` (from 0) on a painter that is active on the device.
    void drawPage(QPainter &painter, int index, const PictureLoader &pictures) const;

private:
    void drawItem(QPainter &painter, const PlacedItem &item, const PictureLoader &pictures) const;
    void drawHeading(QPainter &painter, const QRectF &rect, const PlacedItem &item) const;
    void drawTotals(QPainter &painter, const QRectF &rect) const;
    QImage pictureOf(const CatalogueNodeData &record, QSizeF inches,
                     const PictureLoader &pictures) const;
    PlanMeasures measures() const;

    ReportStyle m_style;
    const ReportData &m_data;
    ReportOptions m_options;
    CardLayout m_card;
    TableLayout m_table;
    std::vector<ReportPage> m_pages;
};

// Paints every page on a paged device (a PDF writer or a printer). False when the user cancelled
// through `progress` (may be null); the pages drawn until then stay on the device.
bool PaintReport(QPagedPaintDevice &device, const ReportData &data, const ReportOptions &options,
                 const PictureLoader &pictures, exchange::ProgressReporter *progress);

} // namespace report
