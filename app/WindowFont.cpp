#include "WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

QFont WindowFont()
{
    QString family = QStringLiteral("DejaVu Sans");
    for (const QString &have : QFontDatabase::families())
        if (have.compare(u"Tahoma", Qt::CaseInsensitive) == 0)
            family = have;
    QFont f(family);
    f.setPointSize(8);
    f.setStyleHint(QFont::SansSerif);
    return f;
}
