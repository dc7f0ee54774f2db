#pragma once

#include "DbError.h"
#include "Services.h"

#include <QString>
#include <QStringList>

namespace db {

// What a catalogue's data looked like, read without changing the file: per table its row count
// and the sum and maximum of its record versions (the engine stamps every new row version with
// its transaction number, so any insert, update or delete moves them; reading does not).
struct CatalogueMark {
    QString fingerprint; // a digest of the per-table figures
    qint64 records = 0;  // rows of WHISKY
    qint64 rows = 0;     // rows of every table, for progress
};
// Attaches on its own (never inside the window's transactions) and detaches again.
CatalogueMark ReadCatalogueMark(const QString &catalogue, const Credentials &credentials);

// Writes a backup of the catalogue to `backupFile`: under a temporary name in the same folder,
// then renamed over it, so an interrupted backup never stands under the final name.
void BackupCatalogue(const QString &catalogue, const QString &backupFile,
                     const Credentials &credentials, const ServiceLines &lines = {});

// Restores a backup into a new catalogue file, checks it and only then gives it its name. Refuses
// an existing target; a failure leaves nothing at the target or beside it.
void RestoreCatalogue(const QString &backupFile, const QString &catalogue,
                      const Credentials &credentials, const ServiceLines &lines = {});

// The engine's validation of a catalogue (read-only, nothing repaired).
struct CheckResult {
    bool sound = true;
    QStringList findings; // the engine's lines that report a fault
};
CheckResult CheckCatalogue(const QString &catalogue, const Credentials &credentials,
                           const ServiceLines &lines = {});

// Follows the verbose output of a backup or restore and counts the rows done so far.
class RowProgress final {
public:
    void take(const QString &line);
    qint64 rows() const { return m_finished + m_current; }

private:
    qint64 m_finished = 0;
    qint64 m_current = 0;
};

} // namespace db
