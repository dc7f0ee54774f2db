/*
 * Backs up, restores and validates catalogue files through the engine's services, and fingerprints
 * a catalogue's data without changing it. Backup and restore write a temporary file beside the
 * target, make it private and durable, then rename it into place and sync the folder. On any
 * failure the temporary is removed and the error is rethrown. A restore is first validated and
 * checked for the catalogue's tables before it gets its name, and it never replaces an existing
 * file. RowProgress turns the verbose lines of either service into a running row count.
 */
#include "CatalogueBackup.h"

#include "Query.h"
#include "Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Doubles embedded quotes and wraps the name, so a"b becomes "a""b". The parameter is taken by
// value because replace edits the copy in place.
QString quoteIdentifier(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A name in the target's folder that nothing else uses; hidden, and never ending like a
// catalogue or a backup, so a leftover of a killed run is not taken for one.
QString temporaryBeside(const QString &target, const char *purpose)
{
    const QFileInfo info(target);
    // For the target /x/cat.fbk and purpose "backup" this gives names like
    // /x/.cat.fbk.backup-<pid>-<8 hex digits>.part. The process id and the random number keep
    // concurrent runs apart.
    return info.dir().filePath(QStringLiteral(".%1.%2-%3-%4.part")
                                   .arg(info.fileName(), QLatin1String(purpose),
                                        QString::number(::getpid()),
                                        QString::number(QRandomGenerator::global()->generate(), 16)
                                            .rightJustified(8, u'0')));
}

// Uses lstat, so a dangling symbolic link also counts as existing; a restore refuses such a target
// too.
bool existsOrLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Only ever called during cleanup, so a failed unlink is ignored and an empty path is skipped.
void removeQuietly(const QString &path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

// Opens the path only to fsync it. A path that cannot be opened is skipped without an error.
void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Makes the finished file durable and private before it gets its final name.
void settle(const QString &file)
{
    ::chmod(QFile::encodeName(file).constData(), 0600);
    syncPath(file, O_RDONLY);
}

// Marked noreturn so callers can use it as the only statement of an error branch.
[[noreturn]] void fail(const QString &message) { throw DbError(message); }

void renameReplacing(const QString &from, const QString &to)
{
    // A plain rename replaces an existing backup atomically. The folder is synced afterwards so
    // the new name itself survives a crash.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("The backup could not be given its name %1: %2")
                 .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(errno))));
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

// Never over a file that appeared meanwhile: the kernel refuses atomically where it can.
void renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    // With RENAME_NOREPLACE the call fails with EEXIST when something is already at the target,
    // instead of overwriting it.
    int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // File systems without that flag: a hard link is just as exclusive.
        rc = ::link(src.constData(), dst.constData());
        // The link now names the file at both paths, so the temporary name is dropped. If linking
        // failed for a reason other than EEXIST and the target is still absent, a plain rename is
        // tried.
        if (rc == 0)
            ::unlink(src.constData());
        else if (errno != EEXIST && !existsOrLink(to))
            rc = ::rename(src.constData(), dst.constData());
    }
    if (rc != 0)
        fail(errno == EEXIST
                 ? QStringLiteral("A file already exists at %1.").arg(QDir::toNativeSeparators(to))
                 : QStringLiteral("The catalogue could not be given its name %1: %2")
                       .arg(QDir::toNativeSeparators(to),
                            QString::fromLocal8Bit(std::strerror(errno))));
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void requireWritableFolder(const QString &file, const QString &what)
{
    // Checked before any service runs, so a missing or read-only folder gives a readable message
    // rather than an engine error.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir())
        fail(QStringLiteral("The folder for the %1 does not exist: %2")
                 .arg(what, QDir::toNativeSeparators(folder.absoluteFilePath())));
    if (!folder.isWritable())
        fail(QStringLiteral("The folder for the %1 cannot be written: %2")
                 .arg(what, QDir::toNativeSeparators(folder.absoluteFilePath())));
}

bool holdsCatalogue(const QString &file, const Credentials &credentials)
{
    Connection c;
    c.setDatabaseName(file);
    c.setCredentials(credentials);
    Transaction t(c);
    Query q(t);
    // The result is 3 only when all three tables exist, so a backup of some other database is
    // refused.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                            "('WHISKY', 'OPTIONS', 'IMAGES')"));
    q.open();
    const bool found = !q.eof() && q.asInteger(0) == 3;
    q.close();
    t.commit();
    return found;
}

} // namespace

CatalogueMark ReadCatalogueMark(const QString &catalogue, const Credentials &credentials)
{
    Connection c;
    c.setDatabaseName(catalogue);
    c.setCredentials(credentials);
    Transaction t(c);
    Query q(t);
    // Lists user tables only, leaving out system relations and views. The sort keeps the digest
    // input in a stable order.
    q.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                            "ORDER BY 1"));
    QStringList tables;
    for (q.open(); !q.eof(); q.next())
        tables << q.asString(0);
    q.close();

    CatalogueMark mark;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString &table : tables) {
        // The names come from the engine's own list and are quoted as identifiers.
        q.setSql(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(RDB$RECORD_VERSION), 0), "
                                "COALESCE(MAX(RDB$RECORD_VERSION), 0) FROM %1")
                     .arg(quoteIdentifier(table)));
        q.open();
        const qint64 count = q.asInteger(0);
        // Each table adds a line such as "WHISKY:10:55:10;", meaning 10 rows whose record versions
        // sum to 55 with a maximum of 10.
        digest.addData(QStringLiteral("%1:%2:%3:%4;")
                           .arg(table)
                           .arg(count)
                           .arg(q.asInteger(1))
                           .arg(q.asInteger(2))
                           .toUtf8());
        q.close();
        mark.rows += count;
        if (table == QLatin1String("WHISKY"))
            mark.records = count;
    }
    // Nothing is written here; the commit only ends the read transaction before the connection
    // goes away.
    t.commit();
    mark.fingerprint = QString::fromLatin1(digest.result().toHex());
    return mark;
}

void BackupCatalogue(const QString &catalogue, const QString &backupFile,
                     const Credentials &credentials, const ServiceLines &lines)
{
    // The source and the folder are checked before the service starts, so nothing is written for a
    // request that cannot succeed.
    if (!QFileInfo(catalogue).isFile())
        fail(QStringLiteral("The catalogue does not exist: %1")
                 .arg(QDir::toNativeSeparators(catalogue)));
    requireWritableFolder(backupFile, QStringLiteral("backup"));
    const QString temporary = temporaryBeside(backupFile, "backup");
    try {
        services::Backup(QFileInfo(catalogue).absoluteFilePath(), temporary, credentials, lines);
        settle(temporary);
        renameReplacing(temporary, backupFile);
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
}

void RestoreCatalogue(const QString &backupFile, const QString &catalogue,
                      const Credentials &credentials, const ServiceLines &lines)
{
    if (existsOrLink(catalogue))
        fail(QStringLiteral("A file already exists at %1; a restore never replaces a file.")
                 .arg(QDir::toNativeSeparators(catalogue)));
    const QFileInfo source(backupFile);
    if (!source.isFile() || !source.isReadable())
        fail(QStringLiteral("The backup file cannot be read: %1")
                 .arg(QDir::toNativeSeparators(backupFile)));
    // Missing parent folders are created first; only then can the writability check succeed for a
    // new location.
    if (!QDir().mkpath(QFileInfo(catalogue).absolutePath()))
        fail(QStringLiteral("Could not create directory: %1")
                 .arg(QDir::toNativeSeparators(QFileInfo(catalogue).absolutePath())));
    requireWritableFolder(catalogue, QStringLiteral("catalogue"));

    const QString temporary = temporaryBeside(catalogue, "restore");
    try {
        // Only engine errors from the restore get the prefix. Errors from the later steps keep
        // their own messages.
        try {
            services::Restore(source.absoluteFilePath(), temporary, credentials, lines);
        } catch (const DbError &e) {
            fail(QStringLiteral("The backup could not be restored: %1").arg(e.message()));
        }
        // Validation and the table check both run on the temporary file, so a damaged or foreign
        // backup never appears under the catalogue's name.
        const CheckResult check = CheckCatalogue(temporary, credentials, lines);
        if (!check.sound)
            fail(QStringLiteral("The restored catalogue did not pass the check: %1")
                     .arg(check.findings.join(u'\n')));
        if (!holdsCatalogue(temporary, credentials))
            fail(QStringLiteral("The backup does not hold a catalogue: %1")
                     .arg(QDir::toNativeSeparators(backupFile)));
        settle(temporary);
        // A file that appeared at the target during the restore is never overwritten; that case
        // fails with EEXIST.
        renameNoReplace(temporary, catalogue);
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
}

CheckResult CheckCatalogue(const QString &catalogue, const Credentials &credentials,
                           const ServiceLines &lines)
{
    if (!QFileInfo(catalogue).isFile())
        fail(QStringLiteral("The catalogue does not exist: %1")
                 .arg(QDir::toNativeSeparators(catalogue)));
    CheckResult result;
    // Compiled once and matched case-insensitively on whole words. "3 errors found" or "Warning:
    // ..." count as findings, while a bare "errors" does not match.
    static const QRegularExpression fault(
        QStringLiteral("\\b(errors? found|error|warning|corrupt|wrong|broken|orphan|lost)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    try {
        for (const QString &line :
             services::Validate(QFileInfo(catalogue).absoluteFilePath(), credentials, lines)) {
            if (fault.match(line).hasMatch())
                result.findings << line.trimmed();
        }
    } catch (const DbError &e) {
        // A file the engine cannot even walk is damaged, not merely unchecked.
        result.findings << e.message();
    }
    // The catalogue counts as sound exactly when no line matched and no engine error occurred.
    result.sound = result.findings.isEmpty();
    return result;
}

void RowProgress::take(const QString &line)
{
    static const QRegularExpression count(
        QStringLiteral("^gbak:\\s*(\\d+) records (written|restored)"));
    static const QRegularExpression table(QStringLiteral("(writing|restoring) data for table"));
    // A count line overwrites the current table's figure as it grows. The next table line moves
    // that figure into m_finished, so "gbak: 20000 records written" followed by "writing data for
    // table X" adds 20000. rows() adds the still-running count.
    if (const auto m = count.match(line); m.hasMatch()) {
        m_current = m.captured(1).toLongLong();
    } else if (table.match(line).hasMatch()) {
        m_finished += m_current;
        m_current = 0;
    }
}

} // namespace db
