/*
 * Builds the tool-bar and program icons by painting vector shapes into transparent pixmaps while
 * the program runs. Most icons go through drawn(), which paints a 24×24 logical picture at device
 * pixel ratios 1, 2 and 3 and gathers the results in one QIcon. DropDown takes the same path at
 * 8×8, and Donate paints a single pixmap at the application's current ratio. Application paints
 * three plain pixmaps at 16, 32 and 64 pixels from one 32-unit design.
 */
#include "Icons.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// A picture drawn once for each screen scale (1x to 3x) in logical coordinates, so it stays sharp
// on a high-density screen instead of being blown up.
QPixmap drawnAt(QSize size, qreal ratio, const std::function<void(QPainter &)> &draw)
{
    // The pixmap holds size × ratio physical pixels, and the ratio keeps the painter's coordinates
    // logical, so a 24×24 drawing at ratio 2 fills a 48×48 pixmap.
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined and the shapes cover only part of it, so it is cleared
    // first.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

QIcon drawnIcon(QSize size, const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    // QIcon chooses the pixmap whose ratio suits the screen, and each one is painted from scratch
    // rather than scaled up.
    for (qreal ratio : {1.0, 2.0, 3.0})
        icon.addPixmap(drawnAt(size, ratio, draw));
    return icon;
}

QIcon drawn(const std::function<void(QPainter &)> &draw) { return drawnIcon(QSize(24, 24), draw); }

} // namespace

namespace icons {

QIcon Open()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1.2));
        p.setBrush(QColor(0xf2, 0xc0, 0x4c));
        p.drawRect(QRectF(2.5, 6.5, 18, 13));
        p.setBrush(QColor(0xf8, 0xd8, 0x7a));
        QPainterPath lid;
        lid.moveTo(2.5, 19.5);
        lid.lineTo(6.5, 10.5);
        lid.lineTo(22.5, 10.5);
        lid.lineTo(18.5, 19.5);
        lid.closeSubpath();
        p.drawPath(lid);
    });
}

QIcon Add()
{
    return drawn([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0x8b, 0x3e));
        p.drawRoundedRect(QRectF(10, 3, 4, 18), 1, 1);
        p.drawRoundedRect(QRectF(3, 10, 18, 4), 1, 1);
    });
}

QIcon Edit()
{
    return drawn([](QPainter &p) {
        // Positive angles turn clockwise on screen, so the tip drawn at (0,10) lands near
        // (4.9,19.1): the pencil lies diagonally with its point at the lower left.
        p.translate(12, 12);
        p.rotate(45);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(QColor(0xe8, 0xa8, 0x30));
        p.drawRect(QRectF(-3, -10, 6, 15));
        p.setBrush(QColor(0x40, 0x40, 0x40));
        QPainterPath tip;
        tip.moveTo(-3, 5);
        tip.lineTo(3, 5);
        tip.lineTo(0, 10);
        tip.closeSubpath();
        p.drawPath(tip);
    });
}

QIcon Delete()
{
    return drawn([](QPainter &p) {
        // Bright enough to stand out on a dark tool bar as well as on a light one.
        p.setPen(QPen(QColor(0xe0, 0x30, 0x30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
    });
}

QIcon Web()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0x1f, 0x5f, 0xb0), 1.4));
        p.setBrush(QColor(0xd8, 0xe8, 0xfa));
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 4.5, 9.5);
        p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
        p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
    });
}

QIcon Application()
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The design is drawn in a 32-unit square and scaled by size / 32, giving 0.5 at 16 pixels
        // and 2 at 64. These pixmaps carry no device pixel ratio, so QIcon picks among them by
        // pixel size.
        p.scale(size / 32.0, size / 32.0);
        QPainterPath glass;
        glass.moveTo(5, 4);
        glass.lineTo(27, 4);
        glass.lineTo(25, 29);
        glass.lineTo(7, 29);
        glass.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0x7a, 0x1e));
        // The amber fill is painted first and the glass outline over it, so the outline covers the
        // edges of the fill.
        p.drawRect(QRectF(6.2, 15, 19.6, 13.5));
        p.setPen(QPen(QColor(0x50, 0x50, 0x58), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(glass);
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon DropDown()
{
    // In the buttons' own text colour, so it shows on a dark theme too.
    const QColor colour = QGuiApplication::palette().color(QPalette::ButtonText);
    return drawnIcon(QSize(8, 8), [colour](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(0.5, 2.5), QPointF(7.5, 2.5), QPointF(4, 6.5)}));
    });
}

QPixmap Donate()
{
    // Only one pixmap is painted, at the application's reported ratio, or at 1 when no
    // QGuiApplication exists yet.
    return drawnAt(QSize(22, 22), qGuiApp ? qGuiApp->devicePixelRatio() : 1.0, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd0, 0x30, 0x50));
        QPainterPath heart;
        heart.moveTo(11, 19);
        heart.cubicTo(0, 11, 3, 2, 11, 7);
        heart.cubicTo(19, 2, 22, 11, 11, 19);
        p.drawPath(heart);
    });
}

} // namespace icons
