// db_bench [--sizes 10000,100000] [--writes N] [FOLDER]: creating a catalogue, opening a
// 100,000-record one; then in catalogues of each size, N records (default 2,000) added the add
// command's way and then edited the edit command's way, each against a prepared loop writing the
// same rows. Every record is its own transaction on both sides, as a command commits each; CPU
// time is the process's (the engine runs in it), beside wall time, which follows the disk.
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueNode.h"
#include "CatalogueSession.h"
#include "DataAccess.h"
#include "Engine.h"
#include "RecordWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using F = db::Field;

// Eight names; record i uses entry i % 8, and its edit uses (i + 1) % 8.
const char *const Distilleries[] = {"Ardbeg",   "Lagavulin", "Glenfarclas", "Springbank",
                                    "Talisker", "Macallan",  "Bowmore",     "Clynelish"};
const QString Nose = QStringLiteral("Peat smoke, iodine and a little vanilla.");
const QString Taste = QStringLiteral("Smoke again, then sweet barley.");

// Builds the add command's input for record i as text, with numbers written as strings just as a
// user would type them.
edit::RecordInput added(int i)
{
    edit::RecordInput in;
    in[F::Name] = QStringLiteral("Bench %1").arg(i);
    in[F::Age] = QStringLiteral("12");
    in[F::Strength] = QStringLiteral("46");
    in[F::Price] = QStringLiteral("59.9");
    in[F::Rating] = QStringLiteral("85");
    in[F::Volume] = QStringLiteral("0.7");
    in[F::Distilled] = QStringLiteral("2004");
    in[F::Location] = QStringLiteral("Islay");
    in[F::Distillery] = QLatin1String(Distilleries[i % 8]);
    in[F::Type] = QStringLiteral("Single Malt");
    in[F::Nose] = Nose;
    return in;
}

// The record as the edit command finds it after added(i).
CatalogueNodeData storedNode(qint32 wid, int i)
{
    // Holds the same values as added(i) but as typed fields, so the update starts from the record
    // as the add left it.
    CatalogueNodeData node;
    node.wid = wid;
    node.name = QStringLiteral("Bench %1").arg(i);
    node.age = 12;
    node.strength = 46;
    node.price = 59.9;
    node.rating = 85;
    node.volume = 0.7;
    node.distilled = 2004;
    node.location = QStringLiteral("Islay");
    node.distillery = QLatin1String(Distilleries[i % 8]);
    node.type = QStringLiteral("Single Malt");
    node.nose = Nose;
    return node;
}

// The edit: another price and distillery, a second note.
edit::RecordInput edited(int i)
{
    // Starting from added(i) means only price, distillery and taste differ from the stored record.
    edit::RecordInput in = added(i);
    in[F::Price] = QStringLiteral("64.5");
    // Moving to the next entry in the cycle guarantees that every edit changes the distillery.
    in[F::Distillery] = QLatin1String(Distilleries[(i + 1) % 8]);
    in[F::Taste] = Taste;
    return in;
}

struct Cost {
    double wall = 0;
    double cpu = 0;
};

// Returns wall time and process CPU time in milliseconds for one run of body.
template <typename Body> Cost measure(Body body)
{
    QElapsedTimer t;
    const double c0 = bench::processCpuMs();
    t.start();
    body();
    return {double(t.nsecsElapsed()) / 1e6, bench::processCpuMs() - c0};
}

// Reports both sides and their ratios; for example, a 900 ms command pass against a 300 ms loop
// reports 3x.
void reportPair(const QString &what, const Cost &command, const Cost &loop)
{
    bench::report(what + QStringLiteral(" the command's way, wall"), command.wall, "ms");
    bench::report(what + QStringLiteral(" the command's way, cpu"), command.cpu, "ms");
    bench::report(what + QStringLiteral(" prepared loop, wall"), loop.wall, "ms");
    bench::report(what + QStringLiteral(" prepared loop, cpu"), loop.cpu, "ms");
    bench::report(what + QStringLiteral(" command's way / prepared loop, wall"),
                  command.wall / loop.wall, "x");
    bench::report(what + QStringLiteral(" command's way / prepared loop, cpu"),
                  command.cpu / loop.cpu, "x");
}

// Commits after each lookup, so no transaction is left open going into the timed loops.
qint32 lookupId(db::CatalogueSession &s, const QString &value, db::LookupKind kind)
{
    const qint32 id = db::GetLookupId(s, value, kind).id;
    s.MainTransaction.commit();
    return id;
}

void writes(const QString &folder, int records, int count)
{
    // The source catalogue is made once per record count and reused by later runs.
    const QString source = QDir(folder).filePath(QStringLiteral("writes%1.wdb").arg(records));
    if (!QFileInfo::exists(source)) {
        bench::CatalogueSpec spec;
        spec.records = records;
        bench::makeCatalogue(source, spec);
    }
    const QString path = QDir(folder).filePath(QStringLiteral("writes-work.wdb"));
    // Each call works on a fresh copy of the source, so records added in one run never pile up in
    // the next.
    QFile::remove(path);
    QFile::copy(source, path);
    auto s = bench::openCatalogue(path);
    const QString n = QStringLiteral("%1 records in %2:").arg(count).arg(records);

    std::vector<qint32> wids;
    // AddRecord returns each new wid, and these are kept for the edit pass.
    const Cost addCommand = measure([&] {
        for (int i = 0; i < count; ++i)
            wids.push_back(edit::AddRecord(*s, added(i)));
    });
    // storedNode rebuilds record i as it was added, under the wid kept for it.
    const Cost editCommand = measure([&] {
        for (int i = 0; i < count; ++i)
            edit::UpdateRecord(*s, storedNode(wids[size_t(i)], i), edited(i));
    });

    // The same rows with their lookup ids known and one statement each.
    const qint32 islay = lookupId(*s, QStringLiteral("Islay"), db::LookupKind::Location);
    const qint32 malt = lookupId(*s, QStringLiteral("Single Malt"), db::LookupKind::Type);
    qint32 distillery[8];
    for (int d = 0; d < 8; ++d)
        distillery[d] = lookupId(*s, QLatin1String(Distilleries[d]), db::LookupKind::Distillery);
    // The raw rows take consecutive ids firstRaw + i, counted from NextId's value plus one.
    const qint32 firstRaw = db::NextId(*s, QStringLiteral("wid")) + 1;
    s->MainTransaction.commit();
    db::Query insert(s->MainTransaction);
    // Constant values are written into the SQL itself, so only id, name, location, distillery,
    // type and nose are bound per row.
    insert.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distilled", "bottled", "location", "distillery", "type", "nose") VALUES(?, ?, 12, 46, 59.9, 85, 0.7, 0, 2004, 0, ?, ?, ?, ?))"));
    const Cost addLoop = measure([&] {
        for (int i = 0; i < count; ++i) {
            insert.setParam(0, firstRaw + i);
            insert.setParam(1, QStringLiteral("Bench %1").arg(i));
            insert.setParam(2, islay);
            insert.setParam(3, distillery[i % 8]);
            insert.setParam(4, malt);
            insert.setParam(5, Nose);
            insert.execute();
            // The loop pays one commit per row, just as the command pass does.
            s->MainTransaction.commit();
        }
    });
    db::Query update(s->MainTransaction);
    update.setSql(QStringLiteral(
        R"(UPDATE whisky SET "price" = 64.5, "distillery" = ?, "taste" = ? WHERE "wid" = ?)"));
    const Cost editLoop = measure([&] {
        for (int i = 0; i < count; ++i) {
            update.setParam(0, distillery[(i + 1) % 8]);
            update.setParam(1, Taste);
            // The raw edits target the raw loop's own rows, not the ones the commands added.
            update.setParam(2, firstRaw + i);
            update.execute();
            s->MainTransaction.commit();
        }
    });
    reportPair(QStringLiteral("add %1").arg(n), addCommand, addLoop);
    reportPair(QStringLiteral("edit %1").arg(n), editCommand, editLoop);
    // Both prepared statements are released before the connection is dropped.
    insert.release();
    update.release();
    s->CatalogueDb.disconnect();
    // The work copy is removed; the source stays for later runs.
    QFile::remove(path);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    QString folder = tmp.path();
    // These defaults are used unless --sizes or --writes replaces them.
    QList<int> sizes{10000, 100000};
    int count = 2000;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // "--sizes 1000,5000" gives two passes; an entry that is not a number becomes 0.
        if (args[i] == u"--sizes" && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &v : args[++i].split(u','))
                sizes << v.toInt();
        } else if (args[i] == u"--writes" && i + 1 < args.size()) {
            count = args[++i].toInt();
        } else {
            // Any other argument is taken as the folder, and the last one given wins.
            folder = args[i];
        }
    }

    // The counter gives every timed run its own file, new0 to new4, so each run creates a
    // catalogue rather than opening one.
    int n = 0;
    const double create = bench::medianMs(5, [&] {
        db::CatalogueSession s;
        db::CreateOrOpenCatalogue(s, QDir(folder).filePath(QStringLiteral("new%1.wdb").arg(n++)),
                                  bench::SchemaVersion, bench::Credentials);
    });
    bench::report(QStringLiteral("create new catalogue (median of 5)"), create, "ms");

    const QString big = QDir(folder).filePath(QStringLiteral("c100k.wdb"));
    // The 100,000-record catalogue is made once and reused by later runs.
    if (!QFileInfo::exists(big)) {
        bench::CatalogueSpec spec;
        spec.records = 100000;
        bench::makeCatalogue(big, spec);
    }
    // Each of the five runs opens the file with a new session, which goes out of scope at the end
    // of the run.
    const double open = bench::medianMs(5, [&] {
        db::CatalogueSession s;
        db::OpenCatalogueFile(s, big, bench::SchemaVersion, bench::Credentials);
    });
    bench::report(QStringLiteral("open 100,000-record catalogue (median of 5)"), open, "ms");

    for (int records : sizes)
        writes(folder, records, count);
    // The engine is shut down only after every session and statement above has gone.
    db::engine::shutdown();
    return 0;
}
