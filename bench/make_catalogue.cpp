// make_catalogue PATH [RECORDS] [PICTURE_SHARE] [PICTURE_WIDTH] [PICTURE_HEIGHT] [NOTES_SHARE]
// Creates a realistic catalogue for the benchmarks.
#include "BenchSupport.h"
#include "CatalogueMaker.h"
#include "DbError.h"
#include "Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

int main(int argc, char *argv[])
{
    // The arguments are read from app.arguments(), where index 1 is the path and later ones are
    // positional.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // If PATH is missing, the usage is printed and the program exits with code 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_catalogue PATH [RECORDS] [PICTURE_SHARE] [WIDTH] "
                             "[HEIGHT] [NOTES_SHARE]\n");
        return 2;
    }
    // Arguments not given keep CatalogueSpec's defaults; because they are positional, giving
    // NOTES_SHARE needs every argument before it.
    bench::CatalogueSpec spec;
    if (args.size() > 2)
        spec.records = args[2].toInt();
    if (args.size() > 3)
        spec.pictureShare = args[3].toDouble();
    if (args.size() > 4)
        spec.pictureWidth = args[4].toInt();
    if (args.size() > 5)
        spec.pictureHeight = args[5].toInt();
    if (args.size() > 6)
        spec.notesShare = args[6].toDouble();
    QElapsedTimer t;
    t.start();
    // A DbError prints its message and exits with code 1; any other exception is not caught here.
    try {
        bench::makeCatalogue(args[1], spec);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // elapsed() is in milliseconds, so 4200 ms is reported as 4.2 s.
    bench::report(QStringLiteral("make_catalogue %1 records").arg(spec.records),
                  t.elapsed() / 1000.0, "s");
    db::engine::shutdown();
    return 0;
}
