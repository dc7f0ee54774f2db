// csv_bench [FOLDER]: CSV export and import of 10,000 generated records, and the import against a
// raw prepared INSERT loop of the same rows through the db layer.
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueSession.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "ViewChoices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Sets the record count only when csv-source.wdb is first made; an existing file is reused
// whatever its size.
constexpr int Records = 10000;

// The columns of catalogue fields 0 to 19 as the whisky table names them.
const char *const Columns =
    R"("name", "age", "strength", "volume", "price", "rating", "dateadded", "datetasted", "distilled", "bottled", "nose", "taste", "finish", "comment", "url", "location", "distillery", "cat", "type", "group")";

// Both values are in seconds, since the CPU readings are divided by 1000 where they are taken.
struct Times {
    double wall = 0;
    double cpu = 0;
};

// Fields 0 to 19 of every record, lookups as their ids, plus the lookup rows they refer to.
struct SourceRows {
    // One list per whisky row in wid order, with values in the order of Columns.
    std::vector<QVariantList> rows;
    std::vector<std::pair<QString, QVariantList>> lookupRows; // table, (key, value)
};

// Reads every lookup table and every whisky row through the session's MainQuery, then commits so
// the read transaction ends before the session is used again.
SourceRows ReadSource(db::CatalogueSession &s)
{
    SourceRows out;
    // Each entry is a table name followed by its key column; the arg order below puts the key
    // column first in the SELECT.
    const char *tables[][2] = {{"LOCATIONS", "lid"},
                               {"DISTILLERIES", "did"},
                               {"CATEGORIES", "cid"},
                               {"TYPES", "tid"},
                               {"GROUPS", "gid"}};
    for (const auto &t : tables) {
        s.MainQuery.setSql(QStringLiteral(R"(SELECT "%1", "value" FROM %2)")
                               .arg(QLatin1String(t[1]), QLatin1String(t[0])));
        // The lookup rows are kept as their stored id and value, so the raw loop can restore the
        // same ids that the whisky rows point at.
        for (s.MainQuery.open(); !s.MainQuery.eof(); s.MainQuery.next())
            out.lookupRows.push_back(
                {QLatin1String(t[0]), {s.MainQuery.value(0), s.MainQuery.value(1)}});
        s.MainQuery.close();
    }
    s.MainQuery.setSql(
        QStringLiteral("SELECT %1 FROM whisky ORDER BY \"wid\"").arg(QLatin1String(Columns)));
    for (s.MainQuery.open(); !s.MainQuery.eof(); s.MainQuery.next()) {
        QVariantList row;
        for (int c = 0; c < s.MainQuery.columnCount(); ++c) {
            const QVariant v = s.MainQuery.value(c);
            // Byte-array values are turned into UTF-8 strings so they bind as text in the raw
            // INSERT; all other values pass through unchanged.
            row << (v.typeId() == QMetaType::QByteArray
                        ? QVariant(QString::fromUtf8(v.toByteArray()))
                        : v);
        }
        out.rows.push_back(row);
    }
    s.MainQuery.close();
    s.MainTransaction.commit();
    return out;
}

// The same rows inserted by one prepared statement with bound values.
Times RawLoop(const QString &path, const SourceRows &source)
{
    // This is a separate catalogue file, so the raw loop never shares rows with the CSV import's
    // catalogue.
    auto s = bench::openCatalogue(path);
    db::Query lookup(s->MainTransaction);
    for (const auto &[table, values] : source.lookupRows) {
        // Recovers the key column from the table name; any table not matched earlier, here GROUPS,
        // falls through to "gid".
        const QString key = table == QLatin1String("LOCATIONS")      ? QStringLiteral("lid")
                            : table == QLatin1String("DISTILLERIES") ? QStringLiteral("did")
                            : table == QLatin1String("CATEGORIES")   ? QStringLiteral("cid")
                            : table == QLatin1String("TYPES")        ? QStringLiteral("tid")
                                                                     : QStringLiteral("gid");
        // UPDATE OR INSERT ... MATCHING updates a row whose key is already there instead of
        // inserting it again, so lookup rows present in the new catalogue do not cause a
        // duplicate.
        lookup.setSql(
            QStringLiteral(
                R"(UPDATE OR INSERT INTO %1 ("%2", "value") VALUES(?, ?) MATCHING ("%2"))")
                .arg(table, key));
        lookup.setParam(0, values[0]);
        lookup.setParam(1, values[1]);
        lookup.execute();
    }
    // The lookup rows are committed before the timer starts, so only the whisky inserts are
    // measured.
    s->MainTransaction.commit();

    QElapsedTimer t;
    t.start();
    // Process CPU time in seconds; the difference at the return gives the loop's CPU seconds.
    const double cpu = (bench::processCpuMs() / 1000);
    db::Query insert(s->MainTransaction);
    // There is one placeholder for wid and twenty for the columns: "?" followed by ", ?" repeated
    // 20 times gives 21 in all.
    insert.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", %1) VALUES(?%2))")
                      .arg(QLatin1String(Columns), QStringLiteral(", ?").repeated(20)));
    // Ids run 1, 2, 3, … in source row order, independent of the source's own wid values.
    int id = 0;
    for (const QVariantList &row : source.rows) {
        insert.setParam(0, ++id);
        for (int c = 0; c < row.size(); ++c)
            insert.setParam(c + 1, row[c]);
        insert.execute();
    }
    s->MainTransaction.commit();
    // All rows go into one transaction, committed once at the end.
    return {bench::seconds(t), (bench::processCpuMs() / 1000) - cpu};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);
    const QString source = QDir(folder).filePath(QStringLiteral("csv-source.wdb"));
    if (!QFileInfo::exists(source)) {
        bench::CatalogueSpec spec;
        spec.records = Records;
        bench::makeCatalogue(source, spec);
    }
    const QString file = QDir(folder).filePath(QStringLiteral("catalogue.csv"));
    const QString imported = QDir(folder).filePath(QStringLiteral("csv-imported.wdb"));
    const QString raw = QDir(folder).filePath(QStringLiteral("csv-raw.wdb"));
    QFile::remove(imported);
    QFile::remove(raw);

    // Fields 0 to 23 are added just below, with ';' as the separator and '"' as the quote
    // character.
    exchange::CsvSettings all{{}, u';', u'"', true};
    for (int f = 0; f < 24; ++f)
        all.csvFields << f;
    exchange::CsvSettings importable = all;
    // The import uses only the first 20 fields, the ones the raw loop's Columns cover.
    importable.csvFields = all.csvFields.mid(0, 20);

    SourceRows rows;
    {
        auto s = bench::openCatalogue(source);
        QElapsedTimer t;
        t.start();
        // n is the record count ExportCsv returns, and it feeds the rate below (n divided by
        // seconds).
        const qint64 n = exchange::ExportCsv(*s, ViewChoices(), all, file);
        const double seconds = bench::seconds(t);
        bench::report(QStringLiteral("CSV export, all 24 fields, %1 records").arg(n),
                      double(n) / seconds, "records/s");
        bench::report(QStringLiteral("CSV file size"),
                      double(QFileInfo(file).size()) / (1024.0 * 1024.0), "MB");
        // The source rows for the raw loop are read in the same session, after the export.
        rows = ReadSource(*s);
    }
    const QString importFile = QDir(folder).filePath(QStringLiteral("importable.csv"));
    {
        // A second untimed export writes only fields 0 to 19, which is the file the import reads.
        auto s = bench::openCatalogue(source);
        exchange::ExportCsv(*s, ViewChoices(), importable, importFile);
    }
    Times import;
    {
        auto s = bench::openCatalogue(imported);
        QElapsedTimer t;
        t.start();
        const double cpu = (bench::processCpuMs() / 1000);
        // Only ImportCsv is inside the timed span; opening the new catalogue is not.
        const exchange::CsvImportResult r = exchange::ImportCsv(*s, importable, importFile);
        import = {bench::seconds(t), (bench::processCpuMs() / 1000) - cpu};
        bench::report(QStringLiteral("CSV import, fields 0 to 19, %1 records").arg(r.records),
                      double(r.records) / import.wall, "records/s");
    }
    const Times rawTimes = RawLoop(raw, rows);
    bench::report(QStringLiteral("raw prepared INSERT loop, same %1 rows").arg(rows.rows.size()),
                  double(rows.rows.size()) / rawTimes.wall, "records/s");
    // A ratio above 1 means the CSV import is slower; for example, 2.0 s against 0.5 s gives 4x.
    bench::report(QStringLiteral("CSV import / raw prepared loop, wall time"),
                  import.wall / rawTimes.wall, "x");
    bench::report(QStringLiteral("CSV import / raw prepared loop, CPU time"),
                  import.cpu / rawTimes.cpu, "x");
    return 0;
}
