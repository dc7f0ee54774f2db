#include "RowWrap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

int WrapRowText(const QString &text, const QFont &font, int width, QPainter *painter,
                QPoint topLeft)
{
    if (text.isEmpty())
        return 0;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    const int lineHeight = QFontMetrics(font).height();
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    int y = 0;
    for (const QString &paragraph : normalised.split(u'\n')) {
        if (paragraph.isEmpty()) {
            y += lineHeight;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.setCacheEnabled(painter != nullptr);
        const int top = y;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y - top));
            y += lineHeight;
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(topLeft.x(), topLeft.y() + top));
    }
    return y;
}
