#pragma once

#include "Connection.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace db {
struct CatalogueSession;
}

namespace bench {

// Benchmarks open their catalogues as the application of this schema version does.
inline const db::Credentials Credentials{QStringLiteral("SYSDBA"), QString()};
constexpr int SchemaVersion = 1000007000;

// Opens (or creates) a catalogue; a benchmark cannot go on without it.
std::unique_ptr<db::CatalogueSession> openCatalogue(const QString &path);

inline double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// CPU time of the process (the engine runs in it) and of the calling thread: what a figure costs
// apart from other load on the machine.
double processCpuMs();
double threadCpuMs();

// Median wall time in milliseconds of `runs` calls.
inline double medianMs(int runs, const std::function<void()> &body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Peak resident set size of this process in kilobytes (VmHWM).
long peakRssKb();
long currentRssKb();

// One line per figure.
inline void report(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

} // namespace bench
