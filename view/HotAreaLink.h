#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Links in a record's URL field come from catalogue data, which may come from someone else's
// file, so only web addresses are ever handed to the desktop: http, https and ftp URLs, and a
// piece without a scheme (www.example.com/page) read as http. Anything else (a local path, a
// file: URL, another scheme) gives an invalid URL.
QUrl WebLinkOf(const QString &piece);

// The pieces of a URL field, one per link (split at spaces and line breaks, empty pieces dropped).
QStringList UrlPieces(const QString &url);

// Which piece a click `offset` pixels below the top of the URL area names, the pieces being
// `lineHeight` apart; -1 above the area or for a zero line height.
int LinkLineIndex(int offset, int lineHeight);
