#include "LayoutMetrics.h"

#include <QFontMetrics>
#include <QImage>

#include <cmath>

namespace {

// The size of the system pointer is not exposed by Qt; X11 keeps it in XCURSOR_SIZE, and 32 is
// the common default on every desktop.
int cursorSize()
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
    return ok && size > 0 ? size : 32;
}

int textHeight(const QFont &font, const QString &text)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &scratch);
    return metrics.boundingRect(text).height() > 0 ? metrics.height() : 0;
}

} // namespace

QFont CalibriFont(int points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

LayoutMetrics InitLayoutMetrics()
{
    LayoutMetrics m;
    m.TitleFont = CalibriFont(22);
    m.TextFont = CalibriFont(11);
    m.GroupFont = CalibriFont(18);
    m.GroupFont.setBold(true);
    m.TitleLineHeight = textHeight(m.TitleFont, QStringLiteral("W")) + 2;
    m.TextLineHeight = textHeight(m.TextFont, QStringLiteral("W")) + 4;
    m.TitleBlockHeight = m.TitleLineHeight + m.VertGap + 10;
    m.CursorHalfWidth = cursorSize() / 2;
    m.CursorHalfHeight = cursorSize() / 2;
    return m;
}
