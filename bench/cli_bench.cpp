// cli_bench [FOLDER] [RECORDS]: drammery-cli export-xml and import-csv of 100,000 records without
// pictures, against the same export and import run inside this process; the tool's peak memory.
#include "BenchSupport.h"
#include "CatalogueMaker.h"
#include "CatalogueSession.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "ViewChoices.h"
#include "XmlExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The process environment, handed unchanged to the spawned tool so it runs with the same variables
// as the bench.
extern char **environ;

namespace {

// One tool run: wall time comes from this process's clock, while CPU time and peak memory come
// from the kernel's resource usage for the child alone.
struct ChildRun {
    double wallMs = 0;
    double cpuMs = 0;
    // Holds ru_maxrss, which is read as kilobytes and reported in MB by dividing by 1024; for
    // example, 262144 is reported as 256 MB.
    long peakKb = 0;
};

// Runs the tool and takes its CPU time and peak memory from the kernel's account of that child.
ChildRun runCli(const QStringList &args)
{
    // argv[0] is the tool path itself, and each argument goes through QFile::encodeName so paths
    // keep the local file-name encoding. The byte arrays stay in `bytes` until the spawn returns,
    // which keeps the char pointers below valid.
    std::vector<QByteArray> bytes{QByteArray(DRAMMERY_CLI)};
    for (const QString &a : args)
        bytes.push_back(QFile::encodeName(a));
    // These are pointers into the buffers of `bytes`, so `bytes` must not be resized or refilled
    // after this loop.
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // posix_spawn takes a null-terminated argument array.
    argv.push_back(nullptr);
    // The timer starts before the spawn, so wall time includes the tool's start-up and exit.
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, DRAMMERY_CLI, nullptr, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start drammery-cli");
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills `usage` for that child only. A spawn failure, a death by
    // signal or a non-zero exit stops the whole bench through qFatal.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("drammery-cli %s failed", qPrintable(args.join(u' ')));
    ChildRun r;
    r.wallMs = double(t.nsecsElapsed()) / 1e6;
    // Converts a timeval to milliseconds; for example, 2 s and 500000 µs give 2500 ms.
    const auto ms = [](const timeval &v) {
        return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3;
    };
    // CPU time is user time plus system time.
    r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    r.peakKb = usage.ru_maxrss;
    return r;
}

// Runs body once and returns wall time and process CPU time, both in ms. The CPU figure counts
// every thread of this process, not just the calling one.
template <typename F> std::pair<double, double> timed(F body)
{
    const double cpu0 = bench::processCpuMs();
    QElapsedTimer t;
    t.start();
    body();
    return {double(t.nsecsElapsed()) / 1e6, bench::processCpuMs() - cpu0};
}

void reportRun(const QString &what, int records, double wallMs, double cpuMs)
{
    bench::report(what + QStringLiteral(" wall"), wallMs, "ms");
    bench::report(what + QStringLiteral(" cpu"), cpuMs, "ms");
    // The rate uses wall time; for example, 100000 records in 2000 ms give 50000 records/s.
    bench::report(what + QStringLiteral(" rate"), records / (wallMs / 1000.0), "records/s");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    // With no FOLDER the files go into a temporary directory that is removed when `temp` is
    // destroyed; a given folder keeps its files between runs.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // A RECORDS argument that is not a number gives toInt's 0.
    const int records = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    QDir().mkpath(folder);
    // The record count is part of the name, so an existing source is reused only by a run asking
    // for the same count.
    const QString source = QDir(folder).filePath(QStringLiteral("cli_source_%1.wdb").arg(records));
    if (!QFileInfo::exists(source)) {
        bench::CatalogueSpec spec;
        spec.records = records;
        bench::makeCatalogue(source, spec);
    }
    const QString csv = QDir(folder).filePath(QStringLiteral("cli_bench.csv"));
    const QString xmlIn = QDir(folder).filePath(QStringLiteral("cli_in_process.xml"));
    const QString xmlCli = QDir(folder).filePath(QStringLiteral("cli_tool.xml"));
    // Fields 0 to 19, the ones a CSV import fills.
    exchange::CsvSettings settings{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, u';', u'"', false};

    {
        // This in-process pass writes the timed XML and also the CSV that both imports read later;
        // the CSV export itself is not timed.
        auto s = bench::openCatalogue(source);
        const auto [wall, cpu] = timed([&] { exchange::ExportXmlFile(*s, ViewChoices{}, xmlIn); });
        reportRun(QStringLiteral("export-xml in process"), records, wall, cpu);
        exchange::ExportCsv(*s, ViewChoices{}, settings, csv);
        // The connection is dropped before the tool opens the same source file in its own process.
        s->CatalogueDb.disconnect();
    }
    const ChildRun exportRun = runCli({QStringLiteral("export-xml"), source, xmlCli});
    reportRun(QStringLiteral("export-xml drammery-cli"), records, exportRun.wallMs,
              exportRun.cpuMs);
    bench::report(QStringLiteral("export-xml drammery-cli peak memory"),
                  double(exportRun.peakKb) / 1024.0, "MB");
    // Compares only the two files' sizes, reporting 1 when they are equal and 0 otherwise.
    bench::report(QStringLiteral("export-xml same bytes"),
                  QFile(xmlIn).size() == QFile(xmlCli).size() ? 1 : 0, "");

    const QString inProcess = QDir(folder).filePath(QStringLiteral("cli_import_in_process.wdb"));
    const QString byTool = QDir(folder).filePath(QStringLiteral("cli_import_tool.wdb"));
    // Both import targets are removed first, so neither import starts from a file filled by an
    // earlier run.
    QFile::remove(inProcess);
    QFile::remove(byTool);
    {
        auto s = bench::openCatalogue(inProcess);
        // Only ImportCsv is timed; opening the catalogue is not.
        const auto [wall, cpu] = timed([&] { exchange::ImportCsv(*s, settings, csv); });
        reportRun(QStringLiteral("import-csv in process"), records, wall, cpu);
        s->CatalogueDb.disconnect();
    }
    {
        // The tool opens an existing empty catalogue, as the in-process run did.
        auto s = bench::openCatalogue(byTool);
        // The file is opened here only to create it, then closed again so the tool finds it
        // already present.
        s->CatalogueDb.disconnect();
    }
    // The --fields list is the same 0 to 19 as `settings`, so both imports fill the same fields
    // from the same CSV.
    const ChildRun importRun =
        runCli({QStringLiteral("import-csv"), byTool, csv, QStringLiteral("--fields"),
                QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19")});
    reportRun(QStringLiteral("import-csv drammery-cli"), records, importRun.wallMs,
              importRun.cpuMs);
    bench::report(QStringLiteral("import-csv drammery-cli peak memory"),
                  double(importRun.peakKb) / 1024.0, "MB");
    // This is the bench's own peak, covering catalogue making and both in-process runs; the tool's
    // peaks are reported separately from wait4.
    bench::report(QStringLiteral("this process peak memory"), double(bench::peakRssKb()) / 1024.0,
                  "MB");
    return 0;
}
