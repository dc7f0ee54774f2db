// backup_bench [FOLDER] [RECORDS] [PICTURE_RECORDS]: backup and restore through the engine's
// services against Firebird's own gbak -b / gbak -c of the same file in the same run, on a
// catalogue of RECORDS records (100,000) and one of PICTURE_RECORDS records (1,000) that each
// carry a 12-megapixel JPEG picture. Catalogues already in FOLDER are reused.
#include "BenchSupport.h"
#include "CatalogueBackup.h"
#include "CatalogueMaker.h"
#include "Engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Sums user and system CPU time of the finished, waited-for child processes, in milliseconds.
// Taking the difference around one gbak run gives that run's share.
double childrenCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    // Example: a user time of 2 s 300000 µs and a system time of 0 s 200000 µs give 2000 + 500 =
    // 2500 ms.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// One MB here is 1024 × 1024 bytes; a missing file reads as 0.
double megabytes(const QString &path) { return double(QFileInfo(path).size()) / (1024.0 * 1024.0); }

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

// Measures a call in this process: wall time from a monotonic timer, and CPU time as the
// difference in bench::processCpuMs around the call.
Timing ours(const std::function<void()> &body)
{
    const double cpu = bench::processCpuMs();
    QElapsedTimer t;
    t.start();
    body();
    return {double(t.nsecsElapsed()) / 1e6, bench::processCpuMs() - cpu};
}

// Runs the installed gbak as SYSDBA and waits without a time limit. Its CPU time is counted
// through the children's usage because the work happens in another process. A missing program or a
// nonzero exit ends the bench through qFatal, with gbak's error output.
Timing gbak(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (program.isEmpty())
        qFatal("gbak is not installed (firebird3.0-utils)");
    const double cpu = childrenCpuMs();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("gbak failed: %s", p.readAllStandardError().constData());
    return {double(t.nsecsElapsed()) / 1e6, childrenCpuMs() - cpu};
}

void report(const QString &label, const Timing &mine, const Timing &theirs)
{
    bench::report(label + QStringLiteral(": services wall"), mine.wallMs, "ms");
    bench::report(label + QStringLiteral(": services CPU"), mine.cpuMs, "ms");
    bench::report(label + QStringLiteral(": gbak wall"), theirs.wallMs, "ms");
    bench::report(label + QStringLiteral(": gbak CPU"), theirs.cpuMs, "ms");
    // A ratio above 1 means the services took longer: 3000 ms against 2000 ms reports 1.5x.
    bench::report(label + QStringLiteral(": wall ratio to gbak"), mine.wallMs / theirs.wallMs, "x");
}

void measure(const QString &folder, const QString &label, const QString &catalogue)
{
    const QString mineFbk = QDir(folder).filePath(label + QStringLiteral("-services.fbk"));
    const QString theirFbk = QDir(folder).filePath(label + QStringLiteral("-gbak.fbk"));
    const QString mineDb = QDir(folder).filePath(label + QStringLiteral("-services-restored.wdb"));
    const QString theirDb = QDir(folder).filePath(label + QStringLiteral("-gbak-restored.wdb"));
    // Files left by an earlier run are removed, so each side writes new files.
    for (const QString &f : {mineFbk, theirFbk, mineDb, theirDb})
        QFile::remove(f);
    bench::report(label + QStringLiteral(": catalogue size"), megabytes(catalogue), "MB");

    // The services backup goes to mineFbk and gbak's to theirFbk; each restore below starts from
    // its own side's backup.
    const Timing backup =
        ours([&] { db::BackupCatalogue(catalogue, mineFbk, bench::Credentials); });
    const Timing gbakBackup = gbak({QStringLiteral("-b"), catalogue, theirFbk});
    report(label + QStringLiteral(" backup"), backup, gbakBackup);
    bench::report(label + QStringLiteral(" backup: file size"), megabytes(mineFbk), "MB");

    // The plain restore is what gbak -c does; the command adds the check and the rename.
    const QString plainDb = QDir(folder).filePath(label + QStringLiteral("-plain-restored.wdb"));
    QFile::remove(plainDb);
    const Timing plain = ours([&] { db::services::Restore(mineFbk, plainDb, bench::Credentials); });
    const Timing gbakRestore = gbak({QStringLiteral("-c"), theirFbk, theirDb});
    report(label + QStringLiteral(" restore"), plain, gbakRestore);
    // The checked restore writes mineDb and is reported alone, with no gbak figure beside it.
    const Timing full = ours([&] { db::RestoreCatalogue(mineFbk, mineDb, bench::Credentials); });
    bench::report(label + QStringLiteral(" restore with check: services wall"), full.wallMs, "ms");
    bench::report(label + QStringLiteral(" restore with check: services CPU"), full.cpuMs, "ms");
    // Only the catalogues stay in FOLDER; the backups and restored copies are removed.
    for (const QString &f : {mineFbk, theirFbk, mineDb, theirDb, plainDb})
        QFile::remove(f);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The scratch folder is used only when no FOLDER is given. It is deleted with the
    // QTemporaryDir on return, and the generated catalogues go with it.
    QTemporaryDir scratch;
    const QString folder = args.size() > 1 ? args[1] : scratch.path();
    const int records = args.size() > 2 ? args[2].toInt() : 100000;
    const int pictureRecords = args.size() > 3 ? args[3].toInt() : 1000;
    QDir().mkpath(folder);
    // Sets the engine's lock folder, which gbak then shares.
    db::engine::master();

    // The record count is part of the file name, so a catalogue of another size is made anew
    // rather than reused; for 100000 the name is backup-100000.wdb.
    const QString plain = QDir(folder).filePath(QStringLiteral("backup-%1.wdb").arg(records));
    if (!QFileInfo::exists(plain)) {
        bench::CatalogueSpec spec;
        spec.records = records;
        bench::makeCatalogue(plain, spec);
    }
    measure(folder, QStringLiteral("%1 records").arg(records), plain);

    const QString pictures =
        QDir(folder).filePath(QStringLiteral("backup-%1-12mp.wdb").arg(pictureRecords));
    if (!QFileInfo::exists(pictures)) {
        bench::CatalogueSpec spec;
        spec.records = pictureRecords;
        // Every record carries a 4000 by 3000 picture, which gives the 12 megapixels named in the
        // label.
        spec.pictureShare = 1.0;
        spec.pictureWidth = 4000;
        spec.pictureHeight = 3000;
        bench::makeCatalogue(pictures, spec);
    }
    measure(folder, QStringLiteral("%1 records with 12 MP pictures").arg(pictureRecords), pictures);
    db::engine::shutdown();
    return 0;
}
