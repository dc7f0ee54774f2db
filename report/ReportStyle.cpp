#include "ReportStyle.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>

namespace report {

namespace {

QFont reportFont(qreal points, bool bold = false)
{
    // The cards' typeface, so paper and screen look alike.
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // Letter spacing keeps the shaper from joining letters into ligatures, whose glyphs a PDF
    // reader cannot map back to text ("ti" would be found as one unknown character). A
    // sixty-fourth of a device unit is the least that counts and cannot be seen.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return font;
}

constexpr qreal HeaderMm = 9;
constexpr qreal FooterMm = 8;

} // namespace

ReportStyle::ReportStyle(QPaintDevice &device)
    : titleFont(reportFont(12, true)), textFont(reportFont(9)), labelFont(reportFont(8.5, true)),
      nameFont(reportFont(13, true)), headingFont(reportFont(11, true)), smallFont(reportFont(8)),
      m_device(&device), m_dpi(device.logicalDpiY() > 0 ? device.logicalDpiY() : 72),
      m_page(0, 0, device.width(), device.height())
{
}

qreal ReportStyle::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font, m_device).lineSpacing();
}

qreal ReportStyle::wrappedHeight(const QFont &font, const QString &text, qreal width) const
{
    const QRectF r =
        QFontMetricsF(font, m_device).boundingRect(QRectF(0, 0, width, 1e9), WrapFlags, text);
    return qMax(r.height(), lineHeight(font));
}

QString ReportStyle::elided(const QFont &font, const QString &text, qreal width) const
{
    return QFontMetricsF(font, m_device).elidedText(text, Qt::ElideRight, width);
}

qreal ReportStyle::textWidth(const QFont &font, const QString &text) const
{
    return QFontMetricsF(font, m_device).horizontalAdvance(text);
}

QRectF ReportStyle::header() const
{
    return QRectF(m_page.left(), m_page.top(), m_page.width(), mm(HeaderMm));
}

QRectF ReportStyle::footer() const
{
    return QRectF(m_page.left(), m_page.bottom() - mm(FooterMm), m_page.width(), mm(FooterMm));
}

QRectF ReportStyle::body() const
{
    return QRectF(m_page.left(), header().bottom(), m_page.width(),
                  footer().top() - header().bottom());
}

} // namespace report
