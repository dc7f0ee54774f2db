/*
 * Paints the options dialog's icons at run time onto transparent square pixmaps, each returned as
 * a QIcon: a bulleted list and a globe at 32 pixels, and a filled triangle pointing up or down at
 * 16. Each function makes its own pixmap and painter, and the calls share no state.
 */
#include "OptionIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace options {

namespace {

// Every icon starts from a fully transparent pixmap, because a new QPixmap's contents are
// undefined, so only the painted shapes show.
QPixmap Canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon ListsTabIcon()
{
    QPixmap pixmap = Canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0xFF, 0xFF, 0xF4));
    // The half-pixel offsets put the 1-pixel border on pixel centres, so it stays sharp under
    // antialiasing.
    p.drawRoundedRect(QRectF(3.5, 2.5, 25, 27), 2, 2);
    for (int row = 0; row < 4; ++row) {
        const qreal y = 8 + row * 6;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8B, 0x45, 0x13));
        p.drawEllipse(QPointF(9, y), 2, 2);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
        // Rows 0 and 2 end at x 24 and rows 1 and 3 at x 20, so the lines look like text of uneven
        // length. The row y values step through 8, 14, 20 and 26.
        p.drawLine(QPointF(13, y), QPointF(24 - (row % 2) * 4, y));
    }
    return QIcon(pixmap);
}

QIcon WebTabIcon()
{
    QPixmap pixmap = Canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF globe(3, 3, 26, 26);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1.5));
    p.setBrush(QColor(0xCF, 0xE4, 0xFA));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 3, 12, 26));
    p.drawLine(QPointF(16, 3), QPointF(16, 29));
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
    p.drawLine(QPointF(5.5, 9.5), QPointF(26.5, 9.5));
    p.drawLine(QPointF(5.5, 22.5), QPointF(26.5, 22.5));
    return QIcon(pixmap);
}

QIcon ArrowIcon(bool up)
{
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(8, 3);
        path.lineTo(14, 12);
        path.lineTo(2, 12);
    } else {
        path.moveTo(2, 4);
        path.lineTo(14, 4);
        path.lineTo(8, 13);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(0x20, 0x20, 0x20));
    return QIcon(pixmap);
}

} // namespace options
