// stats_bench [--runs R] [--records N] [--chart C] [--shot FILE.png] [FOLDER]
// The statistics window against the engine's own floor, the same aggregate statements run bare
// through db/ (each row stepped, nothing kept): opening the window on the whole catalogue, and its
// refresh after a name search, with chart C shown (default 0, records per distillery). The
// window's figure includes reading the figures and the shown chart's counts, filling the figures
// and building the chart. The catalogue is made in FOLDER (default: a folder in the
// temporary folder) and kept there for later runs. --shot saves the window as shown on the whole
// catalogue with chart C (under xvfb-run for a real window).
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

// The statements the window runs for `scope` with `chart` shown.
QStringList statementsOf(const db::StatsScope &scope, int chart)
{
    return db::StatsFiguresStatements(scope) + StatsChartStatements(scope, chart);
}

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
            const QStringList statements = statementsOf(scope, chart);
            bare(session->CatalogueDb, statements); // warm the page cache
            Cpu bareCpu;
            const double bareMs =
                bench::medianMs(runs, [&] { bare(session->CatalogueDb, statements); });
            const double bareCpuMs = bareCpu.ms() / runs;

            model.setViewChoices(choices);
            Cpu windowCpu;
            const double windowMs = bench::medianMs(runs, [&] {
                if (name == QLatin1String("all")) {
                    // Opening: a new window, shown with its figures and chart.
                    TStatsWindow window(session->CatalogueDb, model);
                    window.setChart(chart);
                    window.show();
                    window.refresh();
                    app.processEvents();
                } else {
                    if (!open) {
                        open = std::make_unique<TStatsWindow>(session->CatalogueDb, model);
                        open->setChart(chart);
                        open->show();
                    }
                    open->refresh();
                    app.processEvents();
                }
            });
            const double windowCpuMs = windowCpu.ms() / runs;
            const QString what = name == QLatin1String("all")
                                     ? QStringLiteral("open window")
                                     : QStringLiteral("refresh after search");
            bench::report(QStringLiteral("%1 records, bare statements (%2), wall").arg(n, name),
                          bareMs, "ms");
            bench::report(QStringLiteral("%1 records, bare statements (%2), cpu").arg(n, name),
                          bareCpuMs, "ms");
            bench::report(QStringLiteral("%1 records, %2, wall").arg(n, what), windowMs, "ms");
            bench::report(QStringLiteral("%1 records, %2, cpu").arg(n, what), windowCpuMs, "ms");
            bench::report(QStringLiteral("%1 records, %2, ratio to bare").arg(n, what),
                          windowMs / bareMs, "x");
        }
        open.reset();
        if (!shot.isEmpty()) {
            model.setViewChoices(ViewChoices());
            TStatsWindow window(session->CatalogueDb, model);
            window.resize(1000, 640);
            window.show();
            window.setChart(chart);
            window.refresh();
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
