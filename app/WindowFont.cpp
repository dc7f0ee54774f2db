#include "WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

QFont WindowFont()
{
    // The filter panel's fixed positions were laid out for Tahoma; the condensed DejaVu face is
    // the closest in width that Debian ships.
    const QStringList installed = QFontDatabase::families();
    QString family = QStringLiteral("DejaVu Sans");
    for (const char *wanted : {"DejaVu Sans Condensed", "Tahoma"})
        for (const QString &have : installed)
            if (have.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                family = have;
    QFont f(family);
    f.setPointSize(8);
    f.setStyleHint(QFont::SansSerif);
    return f;
}
