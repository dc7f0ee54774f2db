// stats_bench [--runs R] [--records N] [--chart C] [--shot FILE.png] [FOLDER]
// The statistics window against the engine's own floor, the same aggregate statements run bare
// through db/ (each row stepped, nothing kept): opening the window on the whole catalogue, and its
// refresh after a name search, with chart C shown (default 0, records per distillery). The window
// shows its figures first ("to figures") and the chart when its counts, read meanwhile on a second
// attachment, arrive ("to chart"): that one includes reading both, filling the figures and
// building the chart. The bare statements run one after the other on one attachment; the figures
// statement and the chart's statements are timed alone too, the floor of running them at once.
// The CPU time of the main thread alone is the window's path on a machine with a core free for
// the second attachment. The
// catalogue is made in FOLDER (default: a folder in the temporary folder) and kept there for later
// runs. --shot saves the window as shown on the whole catalogue with chart C (under xvfb-run for a
// real window).
#include "BenchSupport.h"
#include "CatalogueMaker.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "CatalogueStats.h"
#include "DbError.h"
#include "Engine.h"
#include "Query.h"
#include "StatsText.h"
#include "StatsWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

void bare(db::Connection &connection, const QStringList &statements)
{
    db::Transaction t(connection);
    t.start();
    for (const QString &sql : statements) {
        db::Query q(t);
        q.setSql(sql);
        for (q.open(); !q.eof(); q.next()) {
        }
        q.close();
    }
    t.commit();
}

struct Cpu {
    double start = bench::processCpuMs();
    double ms() const { return bench::processCpuMs() - start; }
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    int records = 100000;
    int chart = 0;
    QString shot;
    QString folder = QDir::temp().filePath(QStringLiteral("drammery-bench"));
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--records") && i + 1 < args.size())
            records = args[++i].toInt();
        else if (args[i] == QLatin1String("--shot") && i + 1 < args.size())
            shot = args[++i];
        else if (args[i] == QLatin1String("--chart") && i + 1 < args.size())
            chart = args[++i].toInt();
        else
            folder = args[i];
    }
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("stats_%1.wdb").arg(records));
    try {
        if (!QFileInfo::exists(path)) {
            bench::CatalogueSpec spec;
            spec.records = records;
            bench::makeCatalogue(path, spec);
        }
        auto session = bench::openCatalogue(path);
        CatalogueModel model(*session);

        ViewChoices all;
        ViewChoices search;
        search.findText = QStringLiteral("glen");
        const QString n = QString::number(records);
        std::unique_ptr<TStatsWindow> open;

        for (const auto &entry : {std::pair{QStringLiteral("all"), all},
                                  std::pair{QStringLiteral("search glen"), search}}) {
            // Lambdas capture these; Clang 14 does not capture structured bindings.
            const QString &name = entry.first;
            const ViewChoices &choices = entry.second;
            const db::StatsScope scope = StatsScopeOf(choices);
            const QStringList figures = db::StatsFiguresStatements(scope);
            const QStringList counts = StatsChartStatements(scope, chart);
            bare(session->CatalogueDb, figures + counts); // warm the page cache
            Cpu bareCpu;
            const double bareMs =
                bench::medianMs(runs, [&] { bare(session->CatalogueDb, figures + counts); });
            const double bareCpuMs = bareCpu.ms() / runs;
            const double figuresMs =
                bench::medianMs(runs, [&] { bare(session->CatalogueDb, figures); });
            const double countsMs =
                bench::medianMs(runs, [&] { bare(session->CatalogueDb, counts); });

            model.setViewChoices(choices);
            std::vector<double> toFigures;
            std::vector<double> toChart;
            Cpu windowCpu;
            const double mainStart = bench::threadCpuMs();
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                // Opening: a new window each time; a refresh: the same window again.
                std::unique_ptr<TStatsWindow> opened;
                if (name == QLatin1String("all") || !open) {
                    opened = std::make_unique<TStatsWindow>(session->CatalogueDb, model);
                    opened->setChart(chart);
                    opened->show();
                }
                TStatsWindow &window = opened ? *opened : *open;
                window.refresh();
                app.processEvents();
                toFigures.push_back(double(t.nsecsElapsed()) / 1e6);
                window.settle();
                app.processEvents();
                toChart.push_back(double(t.nsecsElapsed()) / 1e6);
                if (name != QLatin1String("all") && !open)
                    open = std::move(opened);
            }
            const double windowCpuMs = windowCpu.ms() / runs;
            const double mainCpuMs = (bench::threadCpuMs() - mainStart) / runs;
            const double windowMs = median(toChart);
            const QString what = name == QLatin1String("all")
                                     ? QStringLiteral("open window")
                                     : QStringLiteral("refresh after search");
            const auto line = [&](const QString &figure, double value, const char *unit) {
                bench::report(QStringLiteral("%1 records, %2").arg(n, figure), value, unit);
            };
            line(QStringLiteral("bare statements (%1), wall").arg(name), bareMs, "ms");
            line(QStringLiteral("bare statements (%1), cpu").arg(name), bareCpuMs, "ms");
            line(QStringLiteral("bare figures statement (%1), wall").arg(name), figuresMs, "ms");
            line(QStringLiteral("bare chart statements (%1), wall").arg(name), countsMs, "ms");
            line(QStringLiteral("%1, to figures, wall").arg(what), median(toFigures), "ms");
            line(QStringLiteral("%1, to chart, wall").arg(what), windowMs, "ms");
            line(QStringLiteral("%1, cpu").arg(what), windowCpuMs, "ms");
            line(QStringLiteral("%1, main thread cpu").arg(what), mainCpuMs, "ms");
            line(QStringLiteral("%1, ratio to bare").arg(what), windowMs / bareMs, "x");
        }
        open.reset();
        if (!shot.isEmpty()) {
            model.setViewChoices(ViewChoices());
            TStatsWindow window(session->CatalogueDb, model);
            window.resize(1000, 640);
            window.show();
            window.setChart(chart);
            window.refresh();
            window.settle();
            for (int i = 0; i < 20; ++i)
                app.processEvents();
            window.grab().save(shot);
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    db::engine::shutdown();
    return 0;
}
