#include "ShellTexts.h"

#include "AppInfo.h"

#include <ServerPath.h>

#include <QFileInfo>

// Builds the short texts the window shows: the status line's record counts, the import note, the
// window caption for a catalogue path and the wording of an error box.
QString StatusLineText(int totalCount, int visCount)
{
    // A visible count of zero or below counts as no filter, so StatusLineText(40, 0) gives "Whisky
    // in database 40".
    if (visCount <= 0 || visCount == totalCount)
        return QStringLiteral("Whisky in database %1").arg(totalCount);
    return QStringLiteral("Visible records %1 of %2")
        .arg(QString::number(visCount), QString::number(totalCount));
}

QString ImportedText(qint64 records)
{
    return records == 1 ? QStringLiteral("Imported 1 record")
                        : QStringLiteral("Imported %1 records").arg(records);
}

QString CatalogueCaption(const QString &path)
{
    const QString caption = appinfo::Title + QStringLiteral(" - ") + db::CatalogueDisplayName(path);
    // A catalogue on a server gets its host in parentheses after the name.
    if (const auto address = db::ParseServerPath(path))
        return caption + QStringLiteral(" (%1)").arg(address->host);
    return caption;
}

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}
