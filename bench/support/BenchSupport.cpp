/*
 * Backs the bench helpers with Linux specifics: opening a catalogue or aborting the run, CPU time
 * read from POSIX clocks, and resident memory read from the kernel's per-process status file.
 */
#include "BenchSupport.h"

#include "Catalogue.h"
#include "CatalogueSession.h"

#include <QFile>
#include <ctime>

namespace bench {

static long statusField(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Each status line reads like "VmRSS:   5120 kB": the key plus colon is matched, the rest is
    // trimmed and its first space-separated token parsed, giving 5120; a missing key or an
    // unreadable file yields -1.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

std::unique_ptr<db::CatalogueSession> openCatalogue(const QString &path)
{
    auto s = std::make_unique<db::CatalogueSession>();
    if (db::CreateOrOpenCatalogue(*s, path, SchemaVersion, Credentials) != 0)
        qFatal("cannot open %s", qPrintable(path));
    return s;
}

static double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double processCpuMs() { return cpuMs(CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }

long peakRssKb() { return statusField("VmHWM"); }
long currentRssKb() { return statusField("VmRSS"); }

} // namespace bench
