#pragma once

#include <CatalogueBackup.h>

#include <QDateTime>
#include <QString>
#include <vector>

struct DataFolders;

// The folder of automatic backups: the user's data folder + "Drammery/backups/" when installed,
// beside the settings in the portable layouts. Ends with "/".
QString BackupsFolder(const DataFolders &folders, bool portable);

// One backup the store knows of.
struct BackupEntry {
    QString catalogue; // full path of the catalogue it was taken from; empty when not noted
    QString name;      // the catalogue's name as the list shows it
    QString file;      // full path of the backup
    QDateTime written;
    qint64 size = 0;
    qint64 records = -1;   // -1 for a backup in the folder that was never noted
    bool automatic = true; // automatic ones are rotated; the user's own are never removed
};

// The backups folder with its state file, which remembers per catalogue the mark of its last
// backup and the backups written for it. Reading and writing go through a lock file, so two
// running copies of the program do not lose each other's entries.
class BackupStore final {
public:
    explicit BackupStore(const QString &folder);
    const QString &folder() const { return m_folder; }

    // "whisky 2026-12-13 05-40-12.fbk": the catalogue's name, then date and time.
    static QString BackupName(const QString &catalogue, const QDateTime &when);
    // That name in the folder, with " (2)", " (3)"... before the suffix when it is taken.
    QString newBackupFile(const QString &catalogue, const QDateTime &when) const;

    // True unless the catalogue's last backup (automatic or not) had this mark.
    bool changedSince(const QString &catalogue, const QString &fingerprint) const;
    // Notes a backup that was written; for an automatic one, removes that catalogue's oldest
    // automatic backups beyond `keep` and returns their paths.
    QStringList record(const BackupEntry &entry, const QString &fingerprint, int keep);
    // Every backup noted whose file still exists, and every other backup file of the folder
    // (written by another tool, or copied there), newest first.
    std::vector<BackupEntry> backups() const;

private:
    QString m_folder;
};

enum class AutomaticBackup { Off, Unchanged, Written };

// The backup taken when a catalogue is closed: nothing when `keep` is 0 or the catalogue has not
// changed since its last backup; otherwise a new backup in the store's folder and the rotation.
// Runs on any thread; throws DbError with a message for the user. `starting` learns the number of
// rows the backup will write before the first line comes.
AutomaticBackup RunAutomaticBackup(const QString &folder, const QString &catalogue,
                                   const db::Credentials &credentials, int keep,
                                   const db::ServiceLines &lines = {},
                                   const std::function<void(qint64 rows)> &starting = {});
