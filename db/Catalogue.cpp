/*
 * Creates, opens and upgrades catalogue databases. A local file is checked by reading its header
 * page and first inventory page before it is opened. A new local file is built under a hidden
 * temporary name beside the target and moved into place only once its schema and seed data are in.
 * A server database is created where asked and dropped again if that fails. UpgradeCatalogueSchema
 * brings an older schema forward in blocks, each committed before the next, and the create and
 * open functions return 0 on success and 2 on failure.
 */
#include "Catalogue.h"

#include "CatalogueSession.h"
#include "ErrorKind.h"
#include "Schema.h"
#include "ServerPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

// Working from the right, each dot is removed and the digits after it are padded with leading
// zeros to a multiple of width. With width 3, "1.4" gives 1004 and "1.0.4" gives 1000004. A width
// of 0 only drops the dots, and text that is empty, signed, not a number or too large for int
// gives 0.
int VersionToNumber(unsigned char width, const QString &text)
{
    QString t = text;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (t[i] != u'.')
            continue;
        const qsizetype after = t.size() - i - 1;
        t.remove(i, 1);
        if (width && after % width)
            t.insert(i, QString(width - after % width, u'0'));
    }
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (!ok || t.isEmpty() || t.startsWith(u'+') || t.startsWith(u'-'))
        return 0;
    return n;
}

namespace {

QString nativeName(const QString &path) { return QDir::toNativeSeparators(path); }

// Moves the finished file into place without replacing a file that appeared there meanwhile, and
// makes the move itself durable.
void moveIntoPlace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // With RENAME_NOREPLACE, renameat2 fails rather than replace a file that already has the
    // target name.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0) {
        // Not every file system knows the flag; the check before the plain rename then stands in.
        if (errno != EINVAL && errno != ENOSYS)
            throw DbError(QStringLiteral("Cannot move %1 to %2: %3")
                              .arg(nativeName(from), nativeName(to),
                                   QString::fromLocal8Bit(std::strerror(errno))));
        // Here the test for an existing file comes before a plain rename, and the message says the
        // file exists when that test is what stopped the move.
        if (QFileInfo::exists(to) || ::rename(source.constData(), target.constData()) != 0)
            throw DbError(QStringLiteral("Cannot move %1 to %2: %3")
                              .arg(nativeName(from), nativeName(to),
                                   QFileInfo::exists(to)
                                       ? QStringLiteral("the file exists")
                                       : QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Syncing the folder makes the new directory entry durable. When the folder cannot be opened,
    // the sync is skipped and the move still counts as done.
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Assembles size bytes starting at at as a little-endian number: bytes 00 10 at 16 and 17 give
// 0x1000, which is 4096.
quint32 readLe(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

} // namespace

QString CreationPathFor(const QString &path)
{
    const QFileInfo info(path);
    // "/a/cat.fdb" becomes "/a/.cat.fdb.creating", a hidden name in the same folder, which keeps
    // the final rename within one file system.
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".creating"));
}

QString CatalogueFileProblem(const QString &path)
{
    // Offsets of the engine's on-disk structure: the header page starts with its page type (1),
    // the page size at 16; page 1 is the first page inventory (type 2), whose count of pages in
    // use is at 24.
    constexpr qsizetype PageSizeAt = 16, UsedPagesAt = 24;
    const QString notACatalogue =
        QStringLiteral("%1 is not a catalogue file.").arg(nativeName(path));
    // Not a local file (a server's database): the engine is the only judge.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read %1: %2").arg(nativeName(path), file.errorString());
    const QByteArray header = file.read(1024);
    // A file shorter than 1024 bytes, or with another page type in its first byte, is not a
    // catalogue.
    if (header.size() < 1024 || header[0] != 1)
        return notACatalogue;
    const quint32 pageSize = readLe(header, PageSizeAt, 2);
    // The page size must be a power of two from 1024 to 32768. pageSize & (pageSize - 1) is zero
    // only for powers of two, so 4096 passes and 3000 fails.
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return notACatalogue;
    const QString cut =
        QStringLiteral("%1 is incomplete: the file is cut short or damaged.").arg(nativeName(path));
    const qint64 size = file.size();
    // The file must consist of whole pages and hold at least the header and the inventory page;
    // seeking by one page size lands on page 1.
    if (size % pageSize != 0 || size < 2 * qint64(pageSize) || !file.seek(pageSize))
        return cut;
    const QByteArray inventory = file.read(64);
    // The file must have at least as many pages as the inventory counts in use. A 40960-byte file
    // with 4096-byte pages has 10 pages, so a count of 12 means it is cut short.
    if (inventory.size() < 64 || inventory[0] != 2 ||
        size / pageSize < qint64(readLe(inventory, UsedPagesAt, 4)))
        return cut;
    return {};
}

namespace {

// A server database cannot be built under another name and moved: it is created where asked and
// dropped again when its schema did not get in whole.
int createOrOpenOnServer(CatalogueSession &s, const QString &path, int version,
                         const Credentials &credentials, const CreationFailureReporter &report,
                         QString *openFailure)
{
    s.CatalogueDb.disconnect();
    s.CatalogueDb.setDatabaseName(path);
    s.CatalogueDb.setCredentials(credentials);
    try {
        s.CatalogueDb.connect();
    } catch (const DbError &e) {
        // Only a missing database falls through to creation; any other connect error is an open
        // failure with code 2.
        if (KindOf(e) != ErrorKind::MissingDatabase) {
            if (openFailure)
                *openFailure = e.message();
            return 2;
        }
    }
    // A database that connected already exists and is only upgraded; errors in that upgrade are
    // also open failures.
    if (s.CatalogueDb.isConnected()) {
        try {
            UpgradeCatalogueSchema(s, version);
            return 0;
        } catch (const DbError &e) {
            if (openFailure)
                *openFailure = e.message();
            return 2;
        }
    }
    try {
        // Creation, the script and the seed run in that order. A failure at any step is reported
        // and the half-built database is dropped.
        s.CatalogueDb.createDatabase();
        RunCreationScript(s);
        SeedCatalogue(s, version);
        return 0;
    } catch (const DbError &e) {
        if (report)
            report(QStringLiteral("4:") + e.message());
        try {
            s.CatalogueDb.dropDatabase();
        } catch (const DbError &) {
            // The engine's complaint about the drop adds nothing to the one reported.
        }
        s.CatalogueDb.disconnect();
        return 2;
    }
}

} // namespace

int CreateOrOpenCatalogue(CatalogueSession &s, const QString &path, int version,
                          const Credentials &credentials, const CreationFailureReporter &report,
                          QString *openFailure)
{
    // A path takes one of three routes: a server path, an existing local file, or a new local file
    // built below.
    if (IsServerPath(path))
        return createOrOpenOnServer(s, path, version, credentials, report, openFailure);
    if (QFileInfo::exists(path))
        return OpenCatalogueFile(s, path, version, credentials, openFailure);
    s.CatalogueDb.disconnect();
    s.CatalogueDb.setCredentials(credentials);

    // The file is created exactly where asked, apostrophes included: the engine takes the path as
    // a parameter, not inside SQL text.
    const QFileInfo info(path);
    const QString folder = info.path();
    // This failure throws DbError to the caller instead of returning 2, because it comes before
    // the try.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Could not create directory: %1")
                          .arg(QDir::toNativeSeparators(folder) + QDir::separator()));
    const QString building = CreationPathFor(path);
    try {
        // What an interrupted creation left under the temporary name is of no use.
        if (QFileInfo::exists(building) && !QFile::remove(building))
            throw DbError(QStringLiteral("Cannot remove %1").arg(nativeName(building)));
        s.CatalogueDb.setDatabaseName(building);
        s.CatalogueDb.createDatabase();
        // Tasting notes are nobody else's business, whatever the umask lets through.
        if (::chmod(QFile::encodeName(building).constData(), S_IRUSR | S_IWUSR) != 0)
            throw DbError(
                QStringLiteral("Cannot set the permissions of %1: %2")
                    .arg(nativeName(building), QString::fromLocal8Bit(std::strerror(errno))));
        RunCreationScript(s);
        SeedCatalogue(s, version);
        // The connection is closed before the move and opened again under the final name, so the
        // session ends up on the file as it is named.
        s.CatalogueDb.disconnect();
        moveIntoPlace(building, path);
        s.CatalogueDb.setDatabaseName(path);
        s.CatalogueDb.connect();
        return 0;
    } catch (const DbError &e) {
        if (report)
            report(QStringLiteral("4:") + e.message());
        // After a failure the session is left disconnected but named after the requested path, and
        // the temporary file is removed whether or not it was created.
        s.CatalogueDb.disconnect();
        s.CatalogueDb.setDatabaseName(path);
        QFile::remove(building);
        return 2;
    }
}

int OpenCatalogueFile(CatalogueSession &s, const QString &path, int version,
                      const Credentials &credentials, QString *failure)
{
    // The header check runs before any connection is made, so a file that is plainly not a
    // catalogue fails without the engine.
    const QString problem = CatalogueFileProblem(path);
    if (!problem.isEmpty()) {
        if (failure)
            *failure = problem;
        return 2;
    }
    try {
        s.CatalogueDb.disconnect();
        s.CatalogueDb.setDatabaseName(path);
        s.CatalogueDb.setCredentials(credentials);
        s.CatalogueDb.connect();
        UpgradeCatalogueSchema(s, version);
        return 0;
    } catch (const DbError &e) {
        if (failure)
            *failure = e.message();
        return 2;
    }
}

namespace {

bool exists(CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.open();
    const bool found = !s.MainQuery.eof();
    s.MainQuery.close();
    return found;
}

bool columnExists(CatalogueSession &s, const char *table, const char *column)
{
    return exists(s, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                    "'%1' AND RDB$FIELD_NAME = '%2'")
                         .arg(QLatin1String(table), QLatin1String(column)));
}

bool objectExists(CatalogueSession &s, const char *systemTable, const char *nameColumn,
                  const QString &name)
{
    return exists(s, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = '%3'")
                         .arg(QLatin1String(systemTable), QLatin1String(nameColumn), name));
}

bool tableExists(CatalogueSession &s, const char *table)
{
    return objectExists(s, "RDB$RELATIONS", "RDB$RELATION_NAME", QLatin1String(table));
}

void run(CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.execute();
}

// One block: start, run the statements that are still needed, commit.
template <typename F> void block(CatalogueSession &s, F body)
{
    s.MainTransaction.start();
    body();
    s.MainTransaction.commit();
}

} // namespace

void UpgradeCatalogueSchema(CatalogueSession &s, int version)
{
    // With no options row, the stored version counts as current and nothing is upgraded.
    int stored = version;
    s.MainTransaction.start();
    s.MainQuery.setSql(QStringLiteral(R"(SELECT "version" FROM options)"));
    s.MainQuery.open();
    if (!s.MainQuery.eof())
        stored = int(s.MainQuery.asInteger(0));
    s.MainQuery.close();
    s.MainTransaction.commit();
    if (stored == version)
        return;

    bool ran = false;
    // The thresholds are checked from the oldest up and do not exclude one another: a catalogue
    // below the first runs every block, and one between thresholds runs only the later ones.
    if (stored < 1000001000) {
        ran = true;
        block(s, [&] {
            run(s,
                QStringLiteral(
                    R"(UPDATE WHISKY SET "volume" = 0.7 WHERE ("volume" = 0) OR ("volume" IS NULL))"));
            // The column is dropped when present and then added again from schema::BfybColumn, so
            // a rerun ends the same way.
            if (columnExists(s, "WHISKY", "bfyb"))
                run(s, QStringLiteral(R"(ALTER TABLE WHISKY DROP "bfyb";)"));
            run(s, QLatin1String(schema::BfybColumn));
        });
    }
    if (stored < 1000004000) {
        ran = true;
        const LookupKind added[] = {LookupKind::Bottler, LookupKind::Color};
        block(s, [&] {
            // Only missing columns are added: the two year columns as SMALLINT defaulting to 0,
            // the others as Integer defaulting to NULL.
            for (const char *col : {"distilled", "bottled", "bottler", "color"}) {
                if (columnExists(s, "WHISKY", col))
                    continue;
                const bool year = QByteArray(col) == "distilled" || QByteArray(col) == "bottled";
                run(s, QStringLiteral(R"(ALTER TABLE WHISKY ADD "%1" %2)")
                           .arg(QLatin1String(col), year ? QStringLiteral("SMALLINT DEFAULT 0")
                                                         : QStringLiteral("Integer DEFAULT NULL")));
            }
        });
        // Tables, indexes, foreign keys, generators and procedures each get their own block, in
        // that order, so each definition is committed before the next one refers to it. Every step
        // asks the system tables first, so a rerun skips whatever already exists.
        block(s, [&] {
            for (LookupKind k : added)
                if (!tableExists(s, lookupInfo(k).table))
                    run(s, schema::createLookupTable(k));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$INDICES", "RDB$INDEX_NAME",
                                  QLatin1String(lookupInfo(k).index)))
                    run(s, schema::createLookupIndex(k));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$RELATION_CONSTRAINTS", "RDB$CONSTRAINT_NAME",
                                  QLatin1String(lookupInfo(k).foreignKey)))
                    run(s, schema::addLookupForeignKey(k));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$GENERATORS", "RDB$GENERATOR_NAME",
                                  QStringLiteral("GEN_") +
                                      QString::fromLatin1(lookupInfo(k).keyColumn).toUpper()))
                    run(s, schema::createGenerator(lookupInfo(k).keyColumn));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME",
                                  QLatin1String(lookupInfo(k).renameProcedure)))
                    s.DdlScript.execute(schema::renameProcedure(k));
        });
        block(s, [&] {
            // The grants are issued without a check each time this threshold runs.
            run(s, schema::grantAll("BOTTLERS"));
            run(s, schema::grantAll("COLORS"));
            run(s, schema::grantExecute(LookupKind::Bottler));
            run(s, schema::grantExecute(LookupKind::Color));
        });
    }
    if (stored < 1000007000) {
        ran = true;
        const char *triggers[] = {"WHISKY_DATEADDED_ONADD", "WHISKY_DATETASTED_ONADDUPDATE"};
        // Existing triggers are dropped and committed in one block before the new definitions are
        // created in the next.
        block(s, [&] {
            for (const char *t : triggers)
                if (objectExists(s, "RDB$TRIGGERS", "RDB$TRIGGER_NAME", QLatin1String(t)))
                    s.DdlScript.execute(QStringLiteral("DROP TRIGGER %1;").arg(QLatin1String(t)));
        });
        block(s, [&] {
            s.DdlScript.execute(QLatin1String(schema::DateAddedTrigger));
            s.DdlScript.execute(QLatin1String(schema::DateTastedTrigger));
        });
    }
    // The new version is written only when some block ran. A stored version that differs from
    // version but is at or above every threshold writes nothing.
    if (ran)
        run(s, QStringLiteral(R"(UPDATE options SET "version" = %1)").arg(version));
}

} // namespace db
