// server_bench [--runs R] [--sizes 10000,100000]
// A catalogue on a Firebird server reached over the loopback against the same file opened by the
// embedded engine: a complete refill of the catalogue model (every row joined), each size both
// ways and their ratio. Then, with two clients on the server, the time from a commit in one to
// the change event in the other, and to the other's model refilled. Starts its own server (as
// the tests do: needs root and the server package). The server's own CPU time is not in the CPU
// figures, which are this process's.
// Catalogues made by the embedded engine belong to SYSDBA; the server's user reads them but may
// not share them (the engine refuses the triggers), so the shared one is made on the server.
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "Engine.h"
#include "FirebirdServer.h"
#include "SharedCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QApplication>

#include <memory>

namespace {

std::unique_ptr<db::CatalogueSession> openAs(const QString &path, const db::Credentials &c)
{
    auto s = std::make_unique<db::CatalogueSession>();
    s->CatalogueDb.setDatabaseName(path);
    s->CatalogueDb.setCredentials(c);
    s->CatalogueDb.connect();
    return s;
}

// Median wall and CPU milliseconds of a complete refill.
std::pair<double, double> refill(db::CatalogueSession &s, int runs)
{
    CatalogueModel model(s);
    model.setViewChoices(ViewChoices());
    model.RefreshCatalogue(); // warms the server's and the engine's page cache
    model.finishLoading();
    const double cpu0 = bench::processCpuMs();
    const double wall = bench::medianMs(runs, [&] {
        model.RefreshCatalogue();
        model.finishLoading();
    });
    return {wall, (bench::processCpuMs() - cpu0) / runs};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    QList<int> sizes{10000, 100000};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &n : args[i + 1].split(u','))
                sizes << n.toInt();
        }
    }

    FirebirdServer server;
    if (!server.start())
        qFatal("%s", qPrintable(server.error()));
    for (int records : sizes) {
        const QString name = QStringLiteral("bench_%1.wdb").arg(records);
        const QString file = QDir(server.folder()).filePath(name);
        bench::CatalogueSpec spec;
        spec.records = records;
        bench::makeCatalogue(file, spec);
        // The embedded engine lets go of the file before the server takes it.
        std::pair<double, double> local, remote;
        {
            auto s = bench::openCatalogue(file);
            local = refill(*s, runs);
        }
        {
            auto s = openAs(server.databasePath(name), server.user());
            remote = refill(*s, runs);
        }
        bench::report(QStringLiteral("refill %1 embedded wall").arg(records), local.first, "ms");
        bench::report(QStringLiteral("refill %1 embedded cpu").arg(records), local.second, "ms");
        bench::report(QStringLiteral("refill %1 server wall").arg(records), remote.first, "ms");
        bench::report(QStringLiteral("refill %1 server cpu (client)").arg(records), remote.second,
                      "ms");
        bench::report(QStringLiteral("refill %1 server/embedded").arg(records),
                      remote.first / local.first, "x");
    }

    // Commit in one client to the event, and to the refilled model, in the other. On a catalogue
    // the server's user created: only its owner may add the sharing triggers.
    const QString name = QStringLiteral("shared_%1.wdb").arg(sizes.front());
    {
        db::CatalogueSession s;
        if (db::CreateOrOpenCatalogue(s, server.databasePath(name), bench::SchemaVersion,
                                      server.user()) != 0)
            qFatal("cannot create the shared catalogue on the server");
        bench::CatalogueSpec spec;
        spec.records = sizes.front();
        bench::fillCatalogue(s, spec);
    }
    auto writer = openAs(server.databasePath(name), server.user());
    auto reader = openAs(server.databasePath(name), server.user());
    db::ShareCatalogue(*writer);
    CatalogueModel model(*reader);
    model.setViewChoices(ViewChoices());
    db::ChangeListener listener(reader->CatalogueDb);
    QElapsedTimer clock;
    qint64 eventAt = -1, refilledAt = -1;
    QObject::connect(&listener, &db::ChangeListener::changed, [&] {
        eventAt = clock.nsecsElapsed();
        model.RefreshCatalogue();
        model.finishLoading();
        refilledAt = clock.nsecsElapsed();
    });
    listener.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200); // a first notice, if any
    std::vector<double> toEvent, toRefill;
    for (int i = 0; i < runs; ++i) {
        eventAt = refilledAt = -1;
        writer->MainQuery.setSql(
            QStringLiteral(R"(UPDATE whisky SET "rating" = %1 WHERE "wid" = 1)").arg(50 + i));
        writer->MainQuery.execute();
        clock.start();
        writer->MainTransaction.commit();
        QElapsedTimer bound;
        bound.start();
        while (refilledAt < 0 && bound.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (refilledAt < 0)
            qFatal("no change event within 10 s");
        toEvent.push_back(double(eventAt) / 1e6);
        toRefill.push_back(double(refilledAt) / 1e6);
    }
    std::sort(toEvent.begin(), toEvent.end());
    std::sort(toRefill.begin(), toRefill.end());
    bench::report(QStringLiteral("commit to event (%1 records)").arg(sizes.front()),
                  toEvent[toEvent.size() / 2], "ms");
    bench::report(QStringLiteral("commit to refilled model (%1 records)").arg(sizes.front()),
                  toRefill[toRefill.size() / 2], "ms");
    listener.stop();
    return 0;
}
