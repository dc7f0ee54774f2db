#pragma once

#include <QString>

// "Whisky in database %d", or "Visible records %d of %d" while a search or filter hides some.
QString StatusLineText(int totalCount, int visCount);
// The status line's note after an import: "Imported 2 records".
QString ImportedText(qint64 records);
// "Drammery - whisky" for .../whisky.wdb: folder and last extension removed.
QString CatalogueCaption(const QString &path);
// The message of an error box: a full stop is added unless the text already ends in "." or a
// character of lower code.
QString ErrorBoxText(const QString &message);
