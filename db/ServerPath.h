#pragma once

#include <QString>
#include <optional>

namespace db {

// A catalogue on a Firebird server, in the engine's own connection-string forms: "host:/path",
// "host/port:/path", "host:alias" and "inet://host:port/path".
struct ServerAddress {
    QString host;
    QString port;     // service name or number; empty for the server's default
    QString database; // path on the server, or an alias the server knows
};

// The server address in `path`, or nothing when it names a local file. A path that names an
// existing local file stays local, whatever it looks like.
std::optional<ServerAddress> ParseServerPath(const QString &path);
bool IsServerPath(const QString &path);
// The connection string the engine takes: "host/port:database", or "host:database" without port.
// Empty when a part cannot be carried in that form.
QString ServerConnectionString(const ServerAddress &address);
// A local path made absolute against the current folder; a server path as it stands.
QString AbsoluteCataloguePath(const QString &path);
// What a caption or a message calls the catalogue: its file name without extension (the alias as
// it stands).
QString CatalogueDisplayName(const QString &path);

} // namespace db
