/*
 * Keeps backups.json in the backups folder, with one object per catalogue under "catalogues". Each
 * object is keyed by the catalogue's canonical path and holds the fingerprint ("mark") of its last
 * backup and the list of backups written for it. record does its read-modify-write under a lock
 * file and rewrites the whole file through QSaveFile; changedSince and backups read it without
 * taking the lock. backups merges the noted entries whose files still exist with any other .fbk
 * file in the folder. RunAutomaticBackup ties these together: it reads the catalogue's mark, stops
 * when nothing changed, writes a new backup file, then records it and rotates.
 */
#include "BackupStore.h"

#include "AppInfo.h"
#include "DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

const QString StateFileName = QStringLiteral("backups.json");
const QString LockFileName = QStringLiteral("backups.lock");
const QString NameTimeFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");

// A backup file of the folder that was never noted: the catalogue's name and the time from its
// name when it has the form the program gives, else its name and modification time.
BackupEntry unnoted(const QFileInfo &file)
{
    // Matches a name such as "whisky 2024-01-02 03-04-05 (2)": group 1 is the catalogue name,
    // group 2 the time, and the optional counter is the one newBackupFile adds.
    static const QRegularExpression named(
        QStringLiteral("^(.*) (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)( \\(\\d+\\))?$"));
    BackupEntry e;
    e.file = file.absoluteFilePath();
    e.size = file.size();
    e.automatic = false;
    // completeBaseName drops only the last suffix, so "a.b.fbk" gives "a.b".
    e.name = file.completeBaseName();
    e.written = file.lastModified();
    if (const auto m = named.match(e.name); m.hasMatch()) {
        const QDateTime when = QDateTime::fromString(m.captured(2), NameTimeFormat);
        // A name that fits the pattern but holds no real time, such as month 13, keeps the whole
        // base name and the file's modification time.
        if (when.isValid()) {
            e.name = m.captured(1);
            e.written = when;
        }
    }
    return e;
}

QString identity(const QString &catalogue)
{
    const QFileInfo info(catalogue);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path then
    // serves as the key, so one spelling of a path still maps to one entry.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

struct State {
    QJsonObject root;

    QJsonArray catalogues() const { return root.value(QStringLiteral("catalogues")).toArray(); }
};

// A missing, unreadable or malformed file gives an empty root, so every catalogue reads as never
// backed up.
State load(const QString &folder)
{
    QFile f(QDir(folder).filePath(StateFileName));
    State s;
    if (f.open(QIODevice::ReadOnly))
        s.root = QJsonDocument::fromJson(f.readAll()).object();
    return s;
}

void save(const QString &folder, const State &s)
{
    QSaveFile f(QDir(folder).filePath(StateFileName));
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the previous list in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(s.root).toJson()) < 0 || !f.commit())
        throw db::DbError(QStringLiteral("The list of backups could not be written in %1: %2")
                              .arg(QDir::toNativeSeparators(folder), f.errorString()));
}

// Serialises the state file's readers and writers across processes.
class StateLock {
public:
    explicit StateLock(const QString &folder) : m_lock(QDir(folder).filePath(LockFileName))
    {
        // A lock file older than 60 seconds is treated as stale, and tryLock waits up to 10
        // seconds for the lock.
        m_lock.setStaleLockTime(60000);
        m_locked = m_lock.tryLock(10000);
    }
    bool locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw db::DbError(QStringLiteral("The backups folder could not be created: %1")
                              .arg(QDir::toNativeSeparators(folder)));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

// Temporary files of backups whose process has ended (killed mid-way) are of no use to anyone.
void removeLeftovers(const QString &folder)
{
    // A name such as ".whisky.fbk.backup-4321-9f.part" yields process id 4321.
    static const QRegularExpression part(
        QStringLiteral("^\\..*\\.backup-(\\d+)-[0-9a-f]+\\.part$"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const auto m = part.match(name);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        // Signal 0 only tests whether the process exists. Only ESRCH (no such process) removes the
        // file, so the files of running processes, and of processes this user may not signal,
        // stay.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(QDir(folder).filePath(name));
    }
}

} // namespace

QString BackupsFolder(const DataFolders &folders, bool portable)
{
    if (portable)
        return folders.SettingsFolder + QStringLiteral("backups/");
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.endsWith(u'/'))
        data += u'/';
    return data + appinfo::Title + QStringLiteral("/backups/");
}

BackupStore::BackupStore(const QString &folder) : m_folder(folder) {}

QString BackupStore::BackupName(const QString &catalogue, const QDateTime &when)
{
    // The catalogue's base name, a space, the time as yyyy-MM-dd HH-mm-ss, then ".fbk".
    return QFileInfo(catalogue).completeBaseName() + u' ' + when.toString(NameTimeFormat) +
           QStringLiteral(".fbk");
}

QString BackupStore::newBackupFile(const QString &catalogue, const QDateTime &when) const
{
    const QString first = BackupName(catalogue, when);
    QString name = first;
    // When the plain name and " (2)" are both taken, this returns the " (3)" name. Existence is
    // checked here, not held, so the name is only free at the moment of checking.
    for (int n = 2; QFileInfo::exists(QDir(m_folder).filePath(name)); ++n)
        name = QFileInfo(first).completeBaseName() + QStringLiteral(" (%1).fbk").arg(n);
    return QDir(m_folder).filePath(name);
}

bool BackupStore::changedSince(const QString &catalogue, const QString &fingerprint) const
{
    const QString id = identity(catalogue);
    for (const QJsonValue &v : load(m_folder).catalogues()) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("path")).toString() == id)
            return c.value(QStringLiteral("mark")).toString() != fingerprint;
    }
    // A catalogue with no entry counts as changed, so its first close always writes a backup.
    return true;
}

QStringList BackupStore::record(const BackupEntry &entry, const QString &fingerprint, int keep)
{
    makeFolder(m_folder);
    StateLock lock(m_folder);
    State s = load(m_folder);
    const QString id = identity(entry.catalogue);
    QJsonArray catalogues = s.catalogues();
    qsizetype at = -1;
    for (qsizetype i = 0; i < catalogues.size(); ++i)
        if (catalogues[i].toObject().value(QStringLiteral("path")).toString() == id)
            at = i;
    QJsonObject c = at >= 0 ? catalogues[at].toObject() : QJsonObject();
    c[QStringLiteral("path")] = id;
    c[QStringLiteral("mark")] = fingerprint;
    QJsonArray list = c.value(QStringLiteral("backups")).toArray();
    list.append(QJsonObject{{QStringLiteral("file"), QFileInfo(entry.file).absoluteFilePath()},
                            {QStringLiteral("written"), entry.written.toString(Qt::ISODateWithMs)},
                            {QStringLiteral("records"), entry.records},
                            {QStringLiteral("automatic"), entry.automatic}});

    // Newest automatic backups first; those beyond `keep` go, the user's own stay listed.
    QStringList removed;
    QJsonArray kept;
    int automatic = 0;
    // Walks from the newest entry (appended last) to the oldest and prepends the ones kept, so the
    // list stays oldest first. Entries whose file is gone are dropped. With keep 3 and five
    // automatic backups, the two oldest are deleted and the user's own are not counted. A keep of
    // 0 or less rotates nothing.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QJsonObject b = list[i].toObject();
        const QString file = b.value(QStringLiteral("file")).toString();
        if (!QFileInfo::exists(file))
            continue;
        if (b.value(QStringLiteral("automatic")).toBool() && keep > 0 && ++automatic > keep) {
            // A file that cannot be deleted still leaves the list, but it is not returned.
            if (QFile::remove(file))
                removed << file;
            continue;
        }
        kept.prepend(b);
    }
    c[QStringLiteral("backups")] = kept;
    if (at >= 0)
        catalogues[at] = c;
    else
        catalogues.append(c);
    s.root[QStringLiteral("catalogues")] = catalogues;
    save(m_folder, s);
    return removed;
}

std::vector<BackupEntry> BackupStore::backups() const
{
    std::vector<BackupEntry> out;
    for (const QJsonValue &v : load(m_folder).catalogues()) {
        const QJsonObject c = v.toObject();
        for (const QJsonValue &bv : c.value(QStringLiteral("backups")).toArray()) {
            const QJsonObject b = bv.toObject();
            const QFileInfo file(b.value(QStringLiteral("file")).toString());
            if (!file.isFile())
                continue;
            BackupEntry e;
            e.catalogue = c.value(QStringLiteral("path")).toString();
            e.file = file.absoluteFilePath();
            e.written = QDateTime::fromString(b.value(QStringLiteral("written")).toString(),
                                              Qt::ISODateWithMs);
            e.size = file.size();
            // JSON numbers come back as doubles; a missing "records" value gives -1.
            e.records = qint64(b.value(QStringLiteral("records")).toDouble(-1));
            e.automatic = b.value(QStringLiteral("automatic")).toBool();
            e.name = QFileInfo(e.catalogue).completeBaseName();
            out.push_back(e);
        }
    }
    QSet<QString> noted;
    // Comparing canonical paths keeps a file from being listed twice under two spellings.
    for (const BackupEntry &e : out)
        noted.insert(QFileInfo(e.file).canonicalFilePath());
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files | QDir::Readable);
    for (const QFileInfo &file : files)
        if (!noted.contains(file.canonicalFilePath()))
            out.push_back(unnoted(file));
    // The sort is stable, so entries with equal times keep their order, with noted backups before
    // the files found only in the folder.
    std::stable_sort(out.begin(), out.end(), [](const BackupEntry &a, const BackupEntry &b) {
        return a.written > b.written;
    });
    return out;
}

AutomaticBackup RunAutomaticBackup(const QString &folder, const QString &catalogue,
                                   const db::Credentials &credentials, int keep,
                                   const db::ServiceLines &lines,
                                   const std::function<void(qint64 rows)> &starting)
{
    // A keep of 0 or less switches the backup off before the catalogue is read.
    if (keep <= 0)
        return AutomaticBackup::Off;
    // The fingerprint read here is the one recorded after the backup, so a later close with no
    // changes returns Unchanged.
    const db::CatalogueMark mark = db::ReadCatalogueMark(catalogue, credentials);
    BackupStore store(folder);
    if (!store.changedSince(catalogue, mark.fingerprint))
        return AutomaticBackup::Unchanged;
    makeFolder(folder);
    removeLeftovers(folder);
    if (starting)
        starting(mark.rows);

    BackupEntry entry;
    entry.catalogue = catalogue;
    // One local time serves as both the file name's time and the recorded time.
    entry.written = QDateTime::currentDateTime();
    entry.records = mark.records;
    entry.file = store.newBackupFile(catalogue, entry.written);
    // If the backup throws, record is never reached, so the old mark stays and the next close
    // tries again.
    db::BackupCatalogue(catalogue, entry.file, credentials, lines);
    store.record(entry, mark.fingerprint, keep);
    return AutomaticBackup::Written;
}
