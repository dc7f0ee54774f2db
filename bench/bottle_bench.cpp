// bottle_bench [--runs R] [--records N] [FOLDER]
// A complete refill of the catalogue model (every row read) from a catalogue without bottle
// states against the same catalogue with a stored state for every second record: wall and CPU
// time of each, and their ratio. Catalogues are made in FOLDER (default: a folder in the temporary
// folder) and kept there for later runs.
#include "BenchSupport.h"
#include "BottleState.h"
#include "CatalogueMaker.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Half of the records get a state: open ones at all fill levels, some finished, some sealed.
void storeStates(const QString &path)
{
    auto s = bench::openCatalogue(path);
    s->Bottles.ensure(s->MainTransaction);
    s->MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO BOTTLE_STATE ("wid", "owned", "state", "opened", "fill", "finished") SELECT "wid", MOD("wid", 3) + 1, MOD("wid", 4) / 2 + MOD("wid", 8) / 6, DATEADD(-MOD("wid", 700) DAY TO CURRENT_DATE), MOD("wid", 21) * 5, NULL FROM whisky WHERE MOD("wid", 2) = 0)"));
    s->MainQuery.execute();
    s->MainTransaction.commit();
}

struct Figure {
    double wallMs = 0;
    double cpuMs = 0;
};

// A complete refill, the event loop running as in the application.
Figure refillOnce(CatalogueModel &model)
{
    const double cpu = bench::processCpuMs();
    QElapsedTimer t;
    t.start();
    model.RefreshCatalogue();
    while (model.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return {double(t.nsecsElapsed()) / 1e6, bench::processCpuMs() - cpu};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int records = 100000;
    QString folder = QDir::temp().filePath(QStringLiteral("drammery-bench"));
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--records" && i + 1 < args.size())
            records = std::max(1, args[++i].toInt());
        else
            folder = args[i];
    }
    QDir().mkpath(folder);
    const QString plain =
        QDir(folder).filePath(QStringLiteral("bottles_plain_%1.wdb").arg(records));
    const QString states =
        QDir(folder).filePath(QStringLiteral("bottles_states_%1.wdb").arg(records));
    if (!QFileInfo::exists(plain)) {
        bench::CatalogueSpec spec;
        spec.records = records;
        bench::makeCatalogue(plain, spec);
    }
    if (!QFileInfo::exists(states)) {
        QFile::copy(plain, states);
        storeStates(states);
    }
    {
        auto s = bench::openCatalogue(states);
        const double cpu = bench::processCpuMs();
        const double wall = bench::medianMs(runs, [&s] {
            s->ReadTransaction.commit();
            (void)db::ReadBottleStates(s->ReadQuery, s->Bottles);
        });
        bench::report(QStringLiteral("reading the stored states alone, wall"), wall, "ms");
        bench::report(QStringLiteral("reading the stored states alone, cpu per run"),
                      (bench::processCpuMs() - cpu) / runs, "ms");
    }
    // The two refills take turns, so both see the same load of a shared machine.
    auto plainSession = bench::openCatalogue(plain);
    auto statesSession = bench::openCatalogue(states);
    CatalogueModel plainModel(*plainSession);
    CatalogueModel statesModel(*statesSession);
    std::vector<double> walls[2], cpus[2];
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const Figure f = refillOnce(k == 0 ? plainModel : statesModel);
            walls[k].push_back(f.wallMs);
            cpus[k].push_back(f.cpuMs);
        }
    }
    const Figure without{median(walls[0]), median(cpus[0])};
    const Figure with{median(walls[1]), median(cpus[1])};
    bench::report(QStringLiteral("refill %1 records without bottle states, wall").arg(records),
                  without.wallMs, "ms");
    bench::report(QStringLiteral("refill %1 records without bottle states, cpu").arg(records),
                  without.cpuMs, "ms");
    bench::report(QStringLiteral("refill %1 records, half with bottle states, wall").arg(records),
                  with.wallMs, "ms");
    bench::report(QStringLiteral("refill %1 records, half with bottle states, cpu").arg(records),
                  with.cpuMs, "ms");
    bench::report(QStringLiteral("ratio with/without, wall"), with.wallMs / without.wallMs, "x");
    bench::report(QStringLiteral("ratio with/without, cpu"), with.cpuMs / without.cpuMs, "x");
    return 0;
}
