#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace options {

// Hands one finished URL to whoever shows it; the desktop's default browser unless a caller (a
// test) records the URLs instead.
using UrlOpener = std::function<void(const QString &url)>;
void OpenInDefaultBrowser(const QString &url);

// Runs web search N of webUrls for a whisky: every URL of the template ("|" between URLs) with
// %N, %n, %D, %d filled in, encoded in the URL's code page (suffix "%u" or "%cp=<number>").
// An empty distillery is replaced by the first word of the name. Out-of-range N or an empty
// template does nothing.
void DoWebSearch(const QStringList &webUrls, const QString &AName, const QString &ADist, int N,
                 const UrlOpener &open = OpenInDefaultBrowser);

struct WebSearchTarget {
    QString name;
    QString distillery;
};

// The main window's web search command: runs search curWebMode for the selected records in
// their order; an empty entry (a node without record data) ends the run.
void RunWebSearches(const std::vector<std::optional<WebSearchTarget>> &selected,
                    const QStringList &webUrls, int curWebMode,
                    const UrlOpener &open = OpenInDefaultBrowser);

} // namespace options
