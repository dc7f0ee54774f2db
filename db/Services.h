#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// Receives each line a running service writes, as it comes.
using ServiceLines = std::function<void(const QString &line)>;

// The engine's own utilities run inside this process through its service manager. Each call
// attaches to the service manager, runs one action to its end and detaches; a failure throws
// DbError with the engine's message. The paths go to the engine as they are (no SQL is built).
namespace services {

// The engine's backup format, readable by its gbak. Consistent while the file is open elsewhere
// in this process: the backup reads one snapshot.
void Backup(const QString &database, const QString &backupFile, const Credentials &credentials,
            const ServiceLines &lines = {});
// Creates `database` (which must not exist) from a backup file.
void Restore(const QString &backupFile, const QString &database, const Credentials &credentials,
             const ServiceLines &lines = {});
// Online validation, read-only: returns every line the engine wrote.
QStringList Validate(const QString &database, const Credentials &credentials,
                     const ServiceLines &lines = {});

} // namespace services
} // namespace db
