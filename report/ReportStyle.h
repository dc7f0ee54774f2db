#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;

namespace report {

// Fonts and measures of a report on one device, in the device's own units. The page is the
// device's paintable area; every page has a header (catalogue name and date) and a footer
// ("Page n of m") around its body.
class ReportStyle final {
public:
    explicit ReportStyle(QPaintDevice &device);

    QPaintDevice &device() const { return *m_device; }
    qreal mm(qreal millimetres) const { return millimetres * m_dpi / 25.4; }
    qreal inches(qreal units) const { return units / m_dpi; }
    // Height of one line of `font` on this device.
    qreal lineHeight(const QFont &font) const;
    // Height of `text` wrapped at `width` (at least one line).
    qreal wrappedHeight(const QFont &font, const QString &text, qreal width) const;
    QString elided(const QFont &font, const QString &text, qreal width) const;
    qreal textWidth(const QFont &font, const QString &text) const;

    QRectF page() const { return m_page; }
    QRectF header() const;
    QRectF footer() const;
    QRectF body() const;

    QFont titleFont;   // page header
    QFont textFont;    // rows and card texts
    QFont labelFont;   // labels of card texts, table heads
    QFont nameFont;    // a card's name
    QFont headingFont; // group headings
    QFont smallFont;   // page footer

private:
    QPaintDevice *m_device;
    qreal m_dpi;
    QRectF m_page;
};

// Text flags for wrapped paragraphs: at word boundaries, mid-word only for a word wider than the
// line.
constexpr int WrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace report
