// xml_bench [FOLDER] [--no-pictures] [--sizes 10000,100000]: XML export and import of 10,000
// records of which a fifth carry a 3-megapixel JPEG picture, and the import without pictures of
// catalogues of each size against a raw prepared INSERT loop, wall and CPU time (the engine runs in
// the process). Catalogues already in FOLDER are reused; --no-pictures runs the second part only.
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueSession.h"
#include "Engine.h"
#include "ViewChoices.h"
#include "XmlExport.h"
#include "XmlImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

namespace {

// Record count of the catalogue with pictures; the plain catalogues take their counts from
// --sizes.
constexpr int PictureRecords = 10000;

// Cost of one timed phase: wall in seconds from QElapsedTimer, cpu as the difference in process
// CPU time, which includes the engine threads running in the process.
struct Cost {
    double wall = 0; // seconds
    double cpu = 0;  // milliseconds
};

// File size in mebibytes (1024 × 1024 bytes); a missing file gives 0.
double Megabytes(const QString &path) { return double(QFileInfo(path).size()) / (1024.0 * 1024.0); }

// Builds a catalogue only when the file is absent, so catalogues in a folder given on the command
// line are reused; pictures are 2000 × 1500, 3 megapixels.
void MakeIfMissing(const QString &path, double pictureShare, int records)
{
    if (QFileInfo::exists(path))
        return;
    bench::CatalogueSpec spec;
    spec.records = records;
    spec.pictureShare = pictureShare;
    spec.pictureWidth = 2000;
    spec.pictureHeight = 1500;
    bench::makeCatalogue(path, spec);
}

// Export then import into an empty catalogue with every field on Overwrite; returns the import
// time.
Cost ExportAndImport(const QString &folder, const QString &label, const QString &source)
{
    // File names come from the source's base name; xml-plain.wdb gives xml-plain.xml and
    // xml-plain-imported.wdb in the folder.
    const QString stem = QFileInfo(source).completeBaseName();
    const QString file = QDir(folder).filePath(stem + QStringLiteral(".xml"));
    const QString target = QDir(folder).filePath(stem + QStringLiteral("-imported.wdb"));
    // The target is removed so that openCatalogue creates it empty.
    QFile::remove(target);
    {
        auto s = bench::openCatalogue(source);
        QElapsedTimer t;
        t.start();
        const int n = exchange::ExportXmlFile(*s, ViewChoices(), file);
        const double secs = bench::seconds(t);
        // n is the record count ExportXmlFile returns; both rates divide by the export wall time.
        bench::report(QStringLiteral("export %1: records per second").arg(label), n / secs,
                      "records/s");
        bench::report(QStringLiteral("export %1: megabytes written per second").arg(label),
                      Megabytes(file) / secs, "MB/s");
        bench::report(QStringLiteral("export %1: file size").arg(label), Megabytes(file), "MB");
    }
    auto s = bench::openCatalogue(target);
    exchange::XmlImportModes modes;
    // Every field is set to Overwrite.
    modes.fill(exchange::XmlImportMode::Overwrite);
    // The peak memory reported below is measured against this resident size.
    const long rssBefore = bench::currentRssKb();
    QElapsedTimer t;
    // CPU is sampled before the timer starts and after it is read, so only ImportXmlFile falls
    // between the samples.
    const double c0 = bench::processCpuMs();
    t.start();
    const exchange::XmlImportResult r = exchange::ImportXmlFile(*s, modes, file);
    const double secs = bench::seconds(t);
    const double cpu = bench::processCpuMs() - c0;
    bench::report(QStringLiteral("import %1: records per second").arg(label), r.records / secs,
                  "records/s");
    bench::report(QStringLiteral("import %1: megabytes read per second").arg(label),
                  Megabytes(file) / secs, "MB/s");
    bench::report(QStringLiteral("import %1: peak memory above the start").arg(label),
                  double(bench::peakRssKb() - rssBefore) / 1024.0, "MB");
    bench::report(QStringLiteral("import %1: cpu").arg(label), cpu, "ms");
    return {secs, cpu};
}

// One record as read by ReadRows: the 17 plain columns in its SELECT order and the seven lookup
// values as text; RawLoop treats an empty one as no value.
struct Row {
    QVariantList plain; // name .. wish, as the raw INSERT binds them
    std::array<QString, 7> lookups;
};

std::vector<Row> ReadRows(db::CatalogueSession &s)
{
    // The three arrays run in parallel for each k: the lookup table, its key column and the whisky
    // column that refers to it.
    static const char *const Lookups[7] = {"LOCATIONS", "DISTILLERIES", "CATEGORIES", "TYPES",
                                           "GROUPS",    "BOTTLERS",     "COLORS"};
    static const char *const Keys[7] = {"lid", "did", "cid", "tid", "gid", "bid", "clid"};
    static const char *const Columns[7] = {"location", "distillery", "cat",  "type",
                                           "group",    "bottler",    "color"};
    QString sql = QStringLiteral(
        R"(SELECT w."name", w."age", w."strength", w."volume", w."price", w."rating", w."dateadded", w."datetasted", w."distilled", w."bottled", w."nose", w."taste", w."finish", w."comment", w."url", w."bookmark", w."wish")");
    QString joins;
    // Each lookup is LEFT JOINed as alias lk, so records without that value still come back; for k
    // = 1, l1 is DISTILLERIES joined on l1."did" = w."distillery".
    for (int k = 0; k < 7; ++k) {
        sql += QStringLiteral(R"(, l%1."value")").arg(k);
        joins += QStringLiteral(R"( LEFT JOIN %1 l%2 ON l%2."%3" = w."%4")")
                     .arg(QLatin1String(Lookups[k]))
                     .arg(k)
                     .arg(QLatin1String(Keys[k]), QLatin1String(Columns[k]));
    }
    s.MainQuery.setSql(sql + QStringLiteral(" FROM whisky w") + joins);
    std::vector<Row> rows;
    for (s.MainQuery.open(); !s.MainQuery.eof(); s.MainQuery.next()) {
        Row r;
        // Columns 0..16 are the plain fields and 17..23 the lookup values, in the order of the
        // SELECT built above.
        for (int i = 0; i < 17; ++i)
            r.plain << s.MainQuery.value(i);
        for (int k = 0; k < 7; ++k)
            r.lookups[size_t(k)] = s.MainQuery.asString(17 + k);
        rows.push_back(std::move(r));
    }
    s.MainQuery.close();
    // The commit ends the read transaction.
    s.MainTransaction.commit();
    return rows;
}

// The same rows stored with the least work the layer allows: prepared statements, lookup ids kept
// in memory, one commit.
Cost RawLoop(const QString &folder, const std::vector<Row> &rows)
{
    // The same tables and keys as in ReadRows, in the same order of k.
    static const char *const Lookups[7] = {"LOCATIONS", "DISTILLERIES", "CATEGORIES", "TYPES",
                                           "GROUPS",    "BOTTLERS",     "COLORS"};
    static const char *const Keys[7] = {"lid", "did", "cid", "tid", "gid", "bid", "clid"};
    const QString path = QDir(folder).filePath(QStringLiteral("raw.wdb"));
    // Each call starts from a new, empty catalogue.
    QFile::remove(path);
    auto s = bench::openCatalogue(path);
    db::Query insert(s->MainTransaction);
    insert.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "volume", "price", "rating", "dateadded", "datetasted", "distilled", "bottled", "nose", "taste", "finish", "comment", "url", "bookmark", "wish", "location", "distillery", "cat", "type", "group", "bottler", "color") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"));
    // One prepared INSERT per lookup table and a map from text to id, so each distinct value is
    // inserted once.
    std::array<std::unique_ptr<db::Query>, 7> lookupInsert;
    std::array<QHash<QString, int>, 7> ids;
    for (int k = 0; k < 7; ++k) {
        lookupInsert[size_t(k)] = std::make_unique<db::Query>(s->MainTransaction);
        lookupInsert[size_t(k)]->setSql(
            QStringLiteral(R"(INSERT INTO %1 ("%2", "value") VALUES (?, ?))")
                .arg(QLatin1String(Lookups[k]), QLatin1String(Keys[k])));
    }
    // Preparing the statements above falls outside the timed span.
    QElapsedTimer t;
    const double c0 = bench::processCpuMs();
    t.start();
    // Record ids are numbered from 1 here.
    int wid = 1;
    for (const Row &r : rows) {
        insert.setParam(0, wid++);
        // Parameters 1..17 follow the column list of the INSERT, which matches the SELECT order of
        // ReadRows.
        for (int i = 0; i < 17; ++i)
            insert.setParam(1 + i, r.plain[i]);
        for (int k = 0; k < 7; ++k) {
            const QString &v = r.lookups[size_t(k)];
            QVariant id;
            if (!v.isEmpty()) {
                auto it = ids[size_t(k)].find(v);
                if (it == ids[size_t(k)].end()) {
                    // A new id is 10000 plus the count of values already mapped: the first value
                    // of a list gets 10000, the next 10001.
                    it = ids[size_t(k)].insert(v, 10000 + int(ids[size_t(k)].size()));
                    lookupInsert[size_t(k)]->setParam(0, it.value());
                    lookupInsert[size_t(k)]->setParam(1, v);
                    lookupInsert[size_t(k)]->execute();
                }
                id = it.value();
            }
            // Lookup ids go to parameters 18..24; an empty value binds NULL.
            insert.setParam(18 + k, id);
        }
        insert.execute();
    }
    // One commit for the whole loop, inside the timed span.
    s->MainTransaction.commit();
    // The cost is taken before the statements are released, so releasing them is not timed.
    const Cost cost{bench::seconds(t), bench::processCpuMs() - c0};
    insert.release();
    for (auto &q : lookupInsert)
        q->release();
    return cost;
}

} // namespace

int main(int argc, char *argv[])
{
    // QTemporaryDir removes its content when it goes, so without a FOLDER argument every catalogue
    // is built anew each run.
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QStringList args = app.arguments();
    QString folder = tmp.path();
    QList<int> sizes{10000};
    // A non-option argument sets the folder, the last one winning; --sizes takes a comma-separated
    // list, where a value that is not a number becomes 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--sizes" && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &v : args[++i].split(u','))
                sizes << v.toInt();
        } else if (!args[i].startsWith(QLatin1String("--"))) {
            folder = args[i];
        }
    }
    // --no-pictures skips the picture part; other options starting with -- are passed over by the
    // loop above.
    const bool pictures = !args.contains(QStringLiteral("--no-pictures"));
    if (pictures) {
        const QString withPictures = QDir(folder).filePath(QStringLiteral("xml-pictures.wdb"));
        MakeIfMissing(withPictures, 0.2, PictureRecords);
        ExportAndImport(folder, QStringLiteral("10,000 records, 20% with 3-megapixel pictures"),
                        withPictures);
    }
    for (int records : sizes) {
        // The first size keeps the name earlier runs made their catalogue under.
        const QString withoutPictures = QDir(folder).filePath(
            records == 10000 ? QStringLiteral("xml-plain.wdb")
                             : QStringLiteral("xml-plain-%1.wdb").arg(records));
        MakeIfMissing(withoutPictures, 0.0, records);
        // English digit grouping for the labels: 100000 becomes 100,000.
        const QString n = QLocale(QLocale::English).toString(records);
        const Cost import = ExportAndImport(
            folder, QStringLiteral("%1 records without pictures").arg(n), withoutPictures);
        // The rows are read in a session that is closed before RawLoop opens its own catalogue.
        std::vector<Row> rows;
        {
            auto s = bench::openCatalogue(withoutPictures);
            rows = ReadRows(*s);
        }
        const Cost raw = RawLoop(folder, rows);
        bench::report(QStringLiteral("raw prepared INSERT loop, same %1 records").arg(n),
                      rows.size() / raw.wall, "records/s");
        bench::report(QStringLiteral("raw prepared INSERT loop, same %1 records, cpu").arg(n),
                      raw.cpu, "ms");
        // A ratio above 1 means the import took that many times as long as the raw loop.
        bench::report(
            QStringLiteral("import of %1 without pictures / raw prepared loop, wall").arg(n),
            import.wall / raw.wall, "x");
        bench::report(
            QStringLiteral("import of %1 without pictures / raw prepared loop, cpu").arg(n),
            import.cpu / raw.cpu, "x");
    }
    // The engine is shut down once every session above has gone.
    db::engine::shutdown();
    return 0;
}
