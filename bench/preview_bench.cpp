// preview_bench [FOLDER] [csv|xml]: the import preview as its window drives it (slices of 30 ms)
// of a CSV file of 100,000 records (all 22 importable fields, read against the catalogue it came
// from, so every record matches) and of an XML file of 10,000 records of which a fifth carry a
// 3-megapixel JPEG picture (some 1.7 GB, read against an empty catalogue): time to the first 100
// rows and to the whole summary, wall and CPU, and peak memory; then the import of the same file.
// Files and catalogues already in FOLDER are reused; csv or xml runs one part only, so the peak
// memory is that part's own.
#include "BenchSupport.h"
#include "CatalogueMaker.h"
#include "CatalogueSession.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "CsvRecordWriter.h"
#include "Engine.h"
#include "ImportPreview.h"
#include "ViewChoices.h"
#include "XmlExport.h"
#include "XmlImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace {

void MakeIfMissing(const QString &path, const bench::CatalogueSpec &spec)
{
    if (!QFileInfo::exists(path))
        bench::makeCatalogue(path, spec);
}

// Steps the preview as the window does and reports when the table is full and when the summary
// is complete.
void Preview(const QString &label,
             const std::function<std::unique_ptr<exchange::ImportPreview>()> &make)
{
    const long rssBefore = bench::currentRssKb();
    const double cpu0 = bench::processCpuMs();
    QElapsedTimer t;
    t.start();
    const auto p = make();
    bool firstRows = false;
    while (p->step(30)) {
        if (!firstRows && p->rowCount() >= exchange::ImportPreview::TableRows) {
            firstRows = true;
            bench::report(QStringLiteral("preview %1: first 100 rows, wall").arg(label),
                          double(t.nsecsElapsed()) / 1e6, "ms");
            bench::report(QStringLiteral("preview %1: first 100 rows, CPU").arg(label),
                          bench::processCpuMs() - cpu0, "ms");
        }
    }
    const double wall = bench::seconds(t);
    bench::report(QStringLiteral("preview %1: whole summary, wall").arg(label), wall, "s");
    bench::report(QStringLiteral("preview %1: whole summary, CPU").arg(label),
                  (bench::processCpuMs() - cpu0) / 1000.0, "s");
    bench::report(QStringLiteral("preview %1: records read").arg(label), double(p->summary().read),
                  "records");
    bench::report(QStringLiteral("preview %1: records per second").arg(label),
                  double(p->summary().read) / wall, "records/s");
    bench::report(QStringLiteral("preview %1: peak memory above the start").arg(label),
                  double(bench::peakRssKb() - rssBefore) / 1024.0, "MB");
    if (p->summary().failing > 0)
        bench::report(QStringLiteral("preview %1: refused records (unexpected)").arg(label),
                      double(p->summary().failing), "records");
}

void Timed(const QString &label, const std::function<qint64()> &body)
{
    const double cpu0 = bench::processCpuMs();
    QElapsedTimer t;
    t.start();
    const qint64 n = body();
    const double wall = bench::seconds(t);
    bench::report(QStringLiteral("%1: wall").arg(label), wall, "s");
    bench::report(QStringLiteral("%1: CPU").arg(label), (bench::processCpuMs() - cpu0) / 1000.0,
                  "s");
    bench::report(QStringLiteral("%1: records per second").arg(label), double(n) / wall,
                  "records/s");
}

void Csv(const QDir &folder)
{
    const QString source = folder.filePath(QStringLiteral("preview-100k.wdb"));
    bench::CatalogueSpec spec;
    spec.records = 100000;
    MakeIfMissing(source, spec);
    exchange::CsvSettings settings{{}, u';', u'"', false};
    for (int f = 0; f < exchange::CsvImportFieldCount; ++f)
        settings.csvFields << f;
    const QString file = folder.filePath(QStringLiteral("preview-100k.csv"));
    {
        auto s = bench::openCatalogue(source);
        if (!QFileInfo::exists(file))
            exchange::ExportCsv(*s, ViewChoices(), settings, file);
        Preview(QStringLiteral("CSV, 100,000 records"), [&] {
            return std::make_unique<exchange::ImportPreview>(
                *s, settings, file, exchange::DuplicateChoice::ImportAnyway);
        });
    }
    const QString target = folder.filePath(QStringLiteral("preview-csv-imported.wdb"));
    QFile::remove(target);
    auto s = bench::openCatalogue(target);
    Timed(QStringLiteral("import CSV, 100,000 records"),
          [&] { return exchange::ImportCsv(*s, settings, file).records; });
}

void Xml(const QDir &folder)
{
    const QString source = folder.filePath(QStringLiteral("preview-pictures.wdb"));
    bench::CatalogueSpec spec;
    spec.records = 10000;
    spec.pictureShare = 0.2;
    spec.pictureWidth = 2000;
    spec.pictureHeight = 1500;
    MakeIfMissing(source, spec);
    const QString file = folder.filePath(QStringLiteral("preview-pictures.xml"));
    if (!QFileInfo::exists(file)) {
        auto s = bench::openCatalogue(source);
        exchange::ExportXmlFile(*s, ViewChoices(), file);
    }
    bench::report(QStringLiteral("XML file size"),
                  double(QFileInfo(file).size()) / (1024.0 * 1024.0), "MB");
    exchange::XmlImportModes modes;
    modes.fill(exchange::XmlImportMode::Overwrite);
    const QString target = folder.filePath(QStringLiteral("preview-xml-imported.wdb"));
    QFile::remove(target);
    auto s = bench::openCatalogue(target);
    Preview(QStringLiteral("XML with pictures"), [&] {
        return std::make_unique<exchange::ImportPreview>(*s, modes, file,
                                                         exchange::DuplicateChoice::Merge);
    });
    Timed(QStringLiteral("import XML with pictures"),
          [&] { return qint64(exchange::ImportXmlFile(*s, modes, file).records); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTemporaryDir temporary;
    QString folder = temporary.path();
    QString part;
    for (const QString &a : args) {
        if (a == u"csv" || a == u"xml")
            part = a;
        else
            folder = a;
    }
    QDir().mkpath(folder);
    if (part.isEmpty() || part == u"csv")
        Csv(QDir(folder));
    if (part.isEmpty() || part == u"xml")
        Xml(QDir(folder));
    db::engine::shutdown();
    return 0;
}
