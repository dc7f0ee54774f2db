// db_bench [FOLDER]: creating a catalogue, opening a 100,000-record one, and adding 10,000 records
// the way the add command does against a raw prepared INSERT loop.
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueSession.h"
#include "DataAccess.h"
#include "Engine.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int Adds = 10000;

const char *const Distilleries[] = {"Ardbeg",   "Lagavulin", "Glenfarclas", "Springbank",
                                    "Talisker", "Macallan",  "Bowmore",     "Clynelish"};

// The statements of the add command: id, plain columns, lookups, one note.
void addLikeTheCommand(db::CatalogueSession &s, int i)
{
    const qint32 id = db::NextId(s, QStringLiteral("wid"));
    const QString name = QStringLiteral("Bench %1").arg(i);
    s.MainQuery.setSql(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distilled", "bottled") VALUES(%1, '%2', '%3', '%4', '%5', '%6', '%7', %8, '%9', '0'))")
            .arg(QString::number(id), db::QuoteValue(name), db::IntToSql(QStringLiteral("12")),
                 db::FloatToSql(QStringLiteral("46"), QStringLiteral("0")),
                 db::FloatToSql(QStringLiteral("59.90"), QStringLiteral("0")),
                 db::IntToSql(QStringLiteral("85")), db::VolumeToSql(QStringLiteral("0.7")),
                 db::BoolToSql(false), db::IntToSql(QStringLiteral("2004"))));
    s.MainQuery.execute();
    const qint32 loc = db::GetLookupId(s, QStringLiteral("Islay"), db::LookupKind::Location).id;
    const qint32 dist =
        db::GetLookupId(s, QLatin1String(Distilleries[i % 8]), db::LookupKind::Distillery).id;
    const qint32 type = db::GetLookupId(s, QStringLiteral("Single Malt"), db::LookupKind::Type).id;
    s.MainQuery.setSql(
        QStringLiteral(
            R"(UPDATE WHISKY SET "location" = %1, "distillery" = %2, "type" = %3 WHERE "wid" = %4)")
            .arg(loc)
            .arg(dist)
            .arg(type)
            .arg(id));
    s.MainQuery.execute();
    s.MainQuery.setSql(
        QStringLiteral(R"(UPDATE whisky SET "nose" = :NEWDATA WHERE "wid" = '%1')").arg(id));
    s.MainQuery.setParam(QStringLiteral("NEWDATA"),
                         QStringLiteral("Peat smoke, iodine and a little vanilla."));
    s.MainQuery.execute();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();

    int n = 0;
    const double create = bench::medianMs(5, [&] {
        db::CatalogueSession s;
        db::CreateOrOpenCatalogue(s, QDir(folder).filePath(QStringLiteral("new%1.wdb").arg(n++)),
                                  bench::SchemaVersion, bench::Credentials);
    });
    bench::report(QStringLiteral("create new catalogue (median of 5)"), create, "ms");

    const QString big = QDir(folder).filePath(QStringLiteral("c100k.wdb"));
    if (!QFileInfo::exists(big)) {
        bench::CatalogueSpec spec;
        spec.records = 100000;
        bench::makeCatalogue(big, spec);
    }
    const double open = bench::medianMs(5, [&] {
        db::CatalogueSession s;
        db::OpenCatalogueFile(s, big, bench::SchemaVersion, bench::Credentials);
    });
    bench::report(QStringLiteral("open 100,000-record catalogue (median of 5)"), open, "ms");

    db::CatalogueSession s;
    db::CreateOrOpenCatalogue(s, QDir(folder).filePath(QStringLiteral("adds.wdb")),
                              bench::SchemaVersion, bench::Credentials);
    const double commandWay = bench::medianMs(1, [&] {
        for (int i = 0; i < Adds; ++i)
            addLikeTheCommand(s, i);
        s.MainTransaction.commit();
    });
    db::Query raw(s.MainTransaction);
    raw.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distilled", "bottled", "location", "distillery", "type", "nose") VALUES(?, ?, 12, 46, 59.9, 85, 0.7, 0, 2004, 0, 2, 1, 1, ?))"));
    const double rawLoop = bench::medianMs(1, [&] {
        for (int i = 0; i < Adds; ++i) {
            raw.setParam(0, 100000 + i);
            raw.setParam(1, QStringLiteral("Raw %1").arg(i));
            raw.setParam(2, QStringLiteral("Peat smoke, iodine and a little vanilla."));
            raw.execute();
        }
        s.MainTransaction.commit();
    });
    bench::report(QStringLiteral("add 10,000 records like the add command"), commandWay, "ms");
    bench::report(QStringLiteral("add 10,000 records, raw prepared INSERT loop"), rawLoop, "ms");
    bench::report(QStringLiteral("add command way / raw loop"), commandWay / rawLoop, "x");
    raw.release();
    s.CatalogueDb.disconnect();
    db::engine::shutdown();
    return 0;
}
