/*
 * Turns a record's URL field into links a click can open. UrlPieces splits the field,
 * LinkLineIndex picks a piece from the click's pixel offset, and WebLinkOf turns that piece into a
 * URL only when it is a web address.
 */
#include "HotAreaLink.h"

#include "SplitText.h"

#include <QRegularExpression>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp");
}

} // namespace

QUrl WebLinkOf(const QString &piece)
{
    // A scheme is letters, digits, "+", "-" or "." after a letter, then ":"; "host:8080" is a
    // host with a port, not a scheme.
    static const QRegularExpression schemePrefix(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    QString text = piece.trimmed();
    if (text.isEmpty())
        return {};
    const QRegularExpressionMatch match = schemePrefix.match(text);
    if (match.hasMatch()) {
        if (!isWebScheme(match.captured(1).toLower()))
            return {};
    } else {
        if (text.startsWith(u'/') || text.startsWith(u'\\') || text.startsWith(u'.') ||
            text.startsWith(u'~'))
            return {};
        text.prepend(QStringLiteral("http://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !isWebScheme(url.scheme().toLower()))
        return {};
    return url;
}

QStringList UrlPieces(const QString &url) { return SplitText(url, QStringLiteral(" \r\n")); }

int LinkLineIndex(int offset, int lineHeight)
{
    if (offset < 0 || lineHeight <= 0)
        return -1;
    // Integer division: offset 35 at line height 16 names piece 2.
    return offset / lineHeight;
}
