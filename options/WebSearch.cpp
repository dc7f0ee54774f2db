/*
 * Turns a web search template into browser URLs. DoWebSearch splits the template at '|' and strips
 * each piece's code page suffix. It then fills the name and distillery placeholders with values
 * encoded in that code page and hands each result to the opener. RunWebSearches repeats this for
 * each selected record, in order.
 */
#include "WebSearch.h"

#include "CodePage.h"
#include "SplitText.h"
#include "UrlValue.h"

#include <QDesktopServices>
#include <QUrl>

namespace options {

namespace {

struct UrlAndCodePage {
    QString text;
    int codePage = SystemCodePage;
};

UrlAndCodePage SplitCodePage(const QString &url)
{
    // A trailing "%u" in any case selects UTF-8, and the size check leaves a bare "%u" as it is.
    // Example: "x?q=%N%u" gives "x?q=%N".
    if (url.size() >= 3 && url.endsWith(QLatin1String("%u"), Qt::CaseInsensitive))
        return {url.left(url.size() - 2), Utf8CodePage};
    static const QString Marker = QStringLiteral("%cp=");
    const qsizetype at = url.indexOf(Marker);
    if (at < 0)
        return {url, SystemCodePage};
    bool ok = false;
    const int cp = url.mid(at + Marker.size()).trimmed().toInt(&ok);
    // The URL ends where the marker starts, and the rest must be a number. "%cp=1252" gives code
    // page 1252, while "%cp=abc" falls back to UTF-8.
    return {url.left(at), ok ? cp : Utf8CodePage};
}

QString LowerAsciiLetters(QString text)
{
    // Only A to Z are lowered, unlike QString::toLower, so letters outside ASCII keep their case.
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// All four placeholders in one pass, so an encoded value that itself holds "%D" (the byte D0 to
// DF) is never replaced again.
QString FillPlaceholders(const QString &text, const QString &name, const QString &dist, int cp)
{
    const QString values[4] = {
        EncodeUrlValue(name, cp), EncodeUrlValue(LowerAsciiLetters(name), cp),
        EncodeUrlValue(dist, cp), EncodeUrlValue(LowerAsciiLetters(dist), cp)};
    QString result;
    result.reserve(text.size() + 64);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            // The character's index in "NnDd" picks one of the four values. A '%' followed by any
            // other character, or at the end of the text, is copied as is.
            const int which = QStringLiteral("NnDd").indexOf(text[i + 1]);
            if (which >= 0) {
                result += values[which];
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

} // namespace

void OpenInDefaultBrowser(const QString &url)
{
    // Whether the system can open it is not checked: nothing is reported either way.
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void DoWebSearch(const QStringList &webUrls, const QString &AName, const QString &ADist, int N,
                 const UrlOpener &open)
{
    if (N < 0 || N >= webUrls.size() || webUrls[N].isEmpty())
        return;
    // Example: the name "Alpha Beta 12" with no distillery searches with distillery "Alpha".
    const QString dist = ADist.isEmpty() ? AName.section(QLatin1Char(' '), 0, 0) : ADist;
    for (const QString &url : SplitText(webUrls[N], QStringLiteral("|"))) {
        const UrlAndCodePage u = SplitCodePage(url);
        open(FillPlaceholders(u.text, AName, dist, u.codePage));
    }
}

void RunWebSearches(const std::vector<std::optional<WebSearchTarget>> &selected,
                    const QStringList &webUrls, int curWebMode, const UrlOpener &open)
{
    // A negative mode means no search is current; BuildWebSearchMenu returns -1 for an empty menu.
    if (curWebMode < 0)
        return;
    for (const auto &target : selected) {
        if (!target)
            break;
        DoWebSearch(webUrls, target->name, target->distillery, curWebMode, open);
    }
}

} // namespace options
