#include "ServerPath.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace db {

namespace {

// A host name, an IPv4 address or a bracketed IPv6 one; then an optional "/port".
const QRegularExpression &plainForm()
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([A-Za-z0-9][A-Za-z0-9.-]*|\[[0-9A-Fa-f:.]+\])(?:/([A-Za-z0-9_-]+))?:(.+)$)"));
    return re;
}

const QRegularExpression &urlForm()
{
    static const QRegularExpression re(
        QStringLiteral(
            R"(^inet[46]?://([A-Za-z0-9][A-Za-z0-9.-]*|\[[0-9A-Fa-f:.]+\])(?::([A-Za-z0-9_-]+))?/(.+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool validPart(const QString &part)
{
    // The engine parses the string again: a colon in the host or port, or a control character
    // anywhere, would make it read something else than what was shown.
    for (QChar c : part)
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            return false;
    return true;
}

} // namespace

std::optional<ServerAddress> ParseServerPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || !validPart(path) || QFileInfo::exists(path))
        return std::nullopt;
    if (const auto m = urlForm().match(path); m.hasMatch())
        return ServerAddress{m.captured(1), m.captured(2), m.captured(3)};
    if (const auto m = plainForm().match(path); m.hasMatch())
        return ServerAddress{m.captured(1), m.captured(2), m.captured(3)};
    return std::nullopt;
}

bool IsServerPath(const QString &path) { return ParseServerPath(path).has_value(); }

QString ServerConnectionString(const ServerAddress &address)
{
    const QString host = address.host.trimmed();
    const QString port = address.port.trimmed();
    const QString database = address.database.trimmed();
    const QString s =
        port.isEmpty() ? host + u':' + database : host + u'/' + port + u':' + database;
    const auto parsed = ParseServerPath(s);
    if (!parsed || parsed->host != host || parsed->port != port || parsed->database != database)
        return {};
    return s;
}

QString AbsoluteCataloguePath(const QString &path)
{
    return IsServerPath(path) ? path : QFileInfo(path).absoluteFilePath();
}

QString CatalogueDisplayName(const QString &path)
{
    if (const auto address = ParseServerPath(path)) {
        const QString base = QFileInfo(address->database).completeBaseName();
        return base.isEmpty() ? address->database : base;
    }
    return QFileInfo(path).completeBaseName();
}

} // namespace db
