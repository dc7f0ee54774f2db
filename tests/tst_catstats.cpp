/*
 * Tests the catalogue statistics (figures, per-lookup value counts and banded histograms) in two
 * ways: against numbers worked out by hand on five records, and against one plain SQL statement
 * per chart on six hundred generated records. Each test reads inside one transaction. It reads
 * once with ReadCatalogueStats and again part by part through readParts, and the two results must
 * agree. The text helpers turn figures, value lists and bands into single strings, so one QCOMPARE
 * checks a whole chart. The generated catalogue is built on first use in m_spread and shared by
 * every data row of the comparison test.
 */
#include "TestCatalogue.h"
#include "TestViewChoices.h"

#include "CatalogueStats.h"
#include "Query.h"
#include "QueryBuilder.h"
#include "Transaction.h"

#include <QTest>

using db::StatsHistogram;

namespace {

// Five records worked out by hand: NULL, 0 and unset values in every column that is averaged or
// banded, a price with a volume of 0 (left out of price per litre) and a volume of 0 without a
// price.
void fillFixture(TestCatalogue &c)
{
    // The distillery keys 101 to 103 are the ones the rows below put in their third column.
    c.exec(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (101, 'Ardbeg'))");
    c.exec(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (102, 'Glenfiddich'))");
    c.exec(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (103, 'Glenlivet'))");
    // Columns in order: wid, name, distillery, location, price, age, strength, volume, rating,
    // bookmark, wish, dateadded, datetasted; -1 marks a set flag and 0 an unset one.
    const char *rows[] = {
        R"((1, 'Ardbeg Ten', 101, 'Islay', 40, 10, 46, 0.7, 8, -1, 0, '2020-03-01', '2021-05-05'))",
        R"((2, 'Ardbeg Uigeadail', 101, 'Islay', 60, 0, 54.2, 0.7, 9, 0, 0, '2021-01-01', NULL))",
        R"((3, 'Glenfiddich 12', 102, 'Speyside', 30, 12, 40, 1.0, 0, 0, -1, '2020-07-01', NULL))",
        R"((4, 'Glenlivet 18', 103, 'Speyside', NULL, 18, 43, 0, NULL, -1, 0, NULL, '2022-02-02'))",
        R"((5, 'Mystery', NULL, NULL, 120, NULL, 0, 0, 5, 0, 0, '2023-04-04', '2023-04-05'))",
    };
    for (const char *row : rows) {
        // Each row becomes the text of its VALUES list; the replacement below swaps a quoted
        // location for a subquery on its key.
        QString values = QString::fromLatin1(row);
        // The location is given by its seeded value.
        values.replace(
            QRegularExpression(QStringLiteral("'(Islay|Speyside)'")),
            QStringLiteral(R"((SELECT FIRST 1 "lid" FROM LOCATIONS WHERE "value" = '\1'))"));
        // Dropping the outer parentheses and splitting on ", " gives the 13 fields v[0] to v[12].
        // This works only because no value, and no location subquery, contains ", ".
        const QStringList v = values.mid(1, values.size() - 2).split(QStringLiteral(", "));
        // The first arg call fills %1 to %9 and the second fills the remaining %10 and %11; the
        // dates are left to the update below.
        c.exec(
            QStringLiteral(
                R"(INSERT INTO WHISKY ("wid", "name", "distillery", "location", "price", "age", "strength", "volume", "rating", "bookmark", "wish") VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11))")
                .arg(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8])
                .arg(v[9], v[10]));
        // The triggers fill both dates on insert; set them as the fixture has them.
        c.exec(QStringLiteral(
                   R"(UPDATE WHISKY SET "dateadded" = %1, "datetasted" = %2 WHERE "wid" = %3)")
                   .arg(v[11], v[12], v[0]));
    }
}

// Six hundred records spread over every lookup (two distilleries share one value) and every
// banded column, with unset values among them, so that the counts need several grouped passes.
void fillSpread(TestCatalogue &c)
{
    // The numbers 0 to n - 1, one row each.
    const auto numbers = [](int n) {
        // Numbers the rows of RDB$TYPES cross-joined with itself and keeps the first n. This needs
        // the cross join to have at least n rows, 600 at most here.
        return QStringLiteral("(SELECT ROW_NUMBER() OVER () - 1 AS i FROM RDB$TYPES A "
                              "CROSS JOIN RDB$TYPES B ROWS %1) N")
            .arg(n);
    };
    // How many values each lookup table gets, in LookupKind order; the record keys below stay
    // below 1000 plus these sizes.
    const int sizes[db::LookupKindCount] = {13, 45, 4, 6, 12, 30, 7};
    for (int k = 0; k < db::LookupKindCount; ++k) {
        const auto &info = db::lookupInfo(db::LookupKind(k));
        // Keys run from 1000 to 1000 + size - 1. Because of the IIF, the rows for i = 0 and i = 1
        // both get the value ending in " 0", so two keys share one value.
        c.exec(
            QStringLiteral(R"(INSERT INTO %1 ("%2", "value") )"
                           R"(SELECT 1000 + i, '%1 ' || IIF(i = 1, 0, i) FROM %3)")
                .arg(QLatin1String(info.table), QLatin1String(info.keyColumn), numbers(sizes[k])));
    }
    QStringList lookups;
    QStringList keys;
    for (int k = 0; k < db::LookupKindCount; ++k) {
        lookups << QStringLiteral(R"("%1")").arg(
            QLatin1String(db::lookupInfo(db::LookupKind(k)).recordColumn));
        // Lookup k is NULL for every (k + 5)-th record and otherwise points at 1000 + (i * 7 mod
        // size). For k = 0 and i = 2 that is 1000 + 14 mod 13 = 1001.
        keys << QStringLiteral("IIF(MOD(i, %1) = 0, NULL, 1000 + MOD(i * 7, %2))")
                    .arg(k + 5)
                    .arg(sizes[k]);
    }
    // Each column has its unset case on a different modulus: rating NULL every 6th, age NULL every
    // 9th, strength 0 every 8th, price NULL every 10th, volume 0 every 7th, datetasted NULL every
    // 5th. Wish is set every 4th and bookmark every 3rd.
    c.exec(
        QStringLiteral(
            R"(INSERT INTO WHISKY ("wid", "name", "rating", "age", "strength", "price", )"
            R"("volume", "wish", "bookmark", "dateadded", "datetasted", %1) )"
            R"(SELECT i + 1, 'Record ' || i, IIF(MOD(i, 6) = 0, NULL, MOD(i * 13, 100)), )"
            R"(IIF(MOD(i, 9) = 0, NULL, MOD(i * 3, 40)), )"
            R"(IIF(MOD(i, 8) = 0, 0, 40 + MOD(i * 17, 230) / 10.0), )"
            R"(IIF(MOD(i, 10) = 0, NULL, MOD(i * 37, 1500) + 0.99), IIF(MOD(i, 7) = 0, 0, 0.7), )"
            R"(IIF(MOD(i, 4) = 0, -1, 0), IIF(MOD(i, 3) = 0, -1, 0), )"
            R"(DATE '2000-01-01' + MOD(i * 53, 9000), )"
            R"(IIF(MOD(i, 5) = 0, NULL, DATE '2001-01-01' + MOD(i * 31, 8000)), %2 FROM %3)")
            .arg(lookups.join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")),
                 numbers(600)));
}

// Three decimals, or "-" when the figure has no value, as for an average over no records.
QString number(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 3) : QStringLiteral("-");
}

// One line holding every figure; the total price is given with two decimals, and each two-argument
// arg call fills the next two markers.
QString figuresText(const db::StatsFigures &f)
{
    return QStringLiteral(
               "records %1 wished %2 tasted %3 bookmarked %4 | priced %5 total %6 avg %7 "
               "| rated %8 avg %9 | aged %10 avg %11 | strength %12 avg %13 | ppl %14")
        .arg(f.records)
        .arg(f.wished)
        .arg(f.tasted)
        .arg(f.bookmarked)
        .arg(f.priced)
        .arg(QString::number(f.totalPrice, 'f', 2), number(f.averagePrice))
        .arg(f.rated)
        .arg(number(f.averageRating))
        .arg(f.aged)
        .arg(number(f.averageAge))
        .arg(f.withStrength)
        .arg(number(f.averageStrength), number(f.pricePerLitre));
}

// Null entries show as "(none)" and the folded remainder in brackets, each followed by "=count",
// in the order the list holds them.
QString valuesText(const std::vector<db::ValueCount> &values)
{
    QStringList parts;
    for (const auto &v : values)
        parts << (v.isNull    ? QStringLiteral("(none)")
                  : v.isOther ? QStringLiteral("[") + v.value + QStringLiteral("]")
                              : v.value) +
                     QLatin1Char('=') + QString::number(v.count);
    return parts.join(QLatin1Char(' '));
}

// Each band shows as "low:count", including bands whose count is 0.
QString bandsText(const std::vector<db::BandCount> &bands)
{
    QStringList parts;
    for (const auto &b : bands)
        parts << QString::number(b.low) + QLatin1Char(':') + QString::number(b.count);
    return parts.join(QLatin1Char(' '));
}

// The statistics read one part at a time, as the window reads them; they must agree with the
// grouped passes.
db::CatalogueStats readParts(db::Transaction &read, const db::StatsScope &scope)
{
    // Fills the same CatalogueStats fields one call per figure block, lookup kind and histogram,
    // so the result can be compared field for field with ReadCatalogueStats.
    db::CatalogueStats parts;
    parts.figures = db::ReadStatsFigures(read, scope);
    for (int k = 0; k < db::LookupKindCount; ++k)
        parts.perValue[std::size_t(k)] = db::ReadValueCounts(read, scope, db::LookupKind(k));
    for (std::size_t h = 0; h < db::StatsHistograms.size(); ++h)
        parts.histograms[h] = db::ReadHistogram(read, scope, db::StatsHistograms[h]);
    return parts;
}

} // namespace

class TestCatalogueStats : public QObject {
    Q_OBJECT
private slots:
    void statsOfFixture_data();
    void statsOfFixture();
    void groupedPassesMatchOneStatementPerChart_data();
    void groupedPassesMatchOneStatementPerChart();
    void emptyCatalogue();
    void largestValues();

private:
    // Created by the first data row of groupedPassesMatchOneStatementPerChart and reused by the
    // later rows, so the 600 records are inserted only once.
    std::unique_ptr<TestCatalogue> m_spread; // filled once for every row
};

void TestCatalogueStats::statsOfFixture_data()
{
    QTest::addColumn<ViewChoices>("view");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("distilleries");
    QTest::addColumn<QString>("locations");
    // rating, age, strength, price, added per year, tasted per year
    QTest::addColumn<QStringList>("histograms");

    // Worked numbers: four prices above 0 total 250 (avg 62.5); ppl uses only records with volume
    // above 0, (40 + 60 + 30) / (0.7 + 0.7 + 1.0) = 54.167. Ratings 8, 9, 5 average 7.333 and ages
    // 10, 12, 18 average 13.333. Bands run from the lowest to the highest present band with empty
    // bands in between, for example age 10 to 9 and strength 43 to 42. Price bands start at 0, so
    // 30 and 40 fall in 25 and 120 falls in 100.
    QTest::newRow("all records")
        << choices({}, 0)
        << "records 5 wished 1 tasted 3 bookmarked 2 | priced 4 total 250.00 avg 62.500 | rated 3 "
           "avg 7.333 | aged 3 avg 13.333 | strength 4 avg 45.800 | ppl 54.167"
        << "Ardbeg=2 Glenfiddich=1 Glenlivet=1 (none)=1"
        << "Islay=2 Speyside=2 (none)=1"
        << QStringList{"5:1 6:0 7:0 8:1 9:1",
                       "9:1 12:1 15:0 18:1",
                       "40:1 42:1 44:0 46:1 48:0 50:0 52:0 54:1",
                       "0:0 25:2 50:1 75:0 100:1",
                       "2020:2 2021:1 2022:0 2023:1",
                       "2021:1 2022:1 2023:1"};
    // Only Ardbeg Uigeadail is left, since Ardbeg Ten is bookmarked: 60 / 0.7 gives ppl 85.714,
    // and its age of 0 leaves the age chart empty.
    QTest::newRow("name search, not bookmarked")
        << choices(QStringLiteral("ardbeg"), 0, 2)
        << "records 1 wished 0 tasted 0 bookmarked 0 | priced 1 total 60.00 avg 60.000 | rated 1 "
           "avg 9.000 | aged 0 avg - | strength 1 avg 54.200 | ppl 85.714"
        << "Ardbeg=1"
        << "Islay=1" << QStringList{"9:1", "", "54:1", "0:0 25:0 50:1", "2021:1", ""};
    // "glen" matches Glenfiddich 12 and Glenlivet 18 through their distilleries, and only
    // Glenlivet 18 has a tasting date. Its NULL price leaves it unpriced, and the price chart is
    // empty.
    QTest::newRow("distillery search, tasted")
        << choices(QStringLiteral("glen"), 16, 0, 0, 2)
        << "records 1 wished 0 tasted 1 bookmarked 1 | priced 0 total 0.00 avg - | rated 0 avg - "
           "| aged 1 avg 18.000 | strength 1 avg 43.000 | ppl -"
        << "Glenlivet=1"
        << "Speyside=1" << QStringList{"", "18:1", "42:1", "", "", "2022:1"};
    // Glenfiddich 12 has age 12 but is wished, so only Glenlivet 18 remains, with the same figures
    // as the row above.
    QTest::newRow("age above 11, owned")
        << choices(QStringLiteral(">11"), 1, 0, 2)
        << "records 1 wished 0 tasted 1 bookmarked 1 | priced 0 total 0.00 avg - | rated 0 avg - "
           "| aged 1 avg 18.000 | strength 1 avg 43.000 | ppl -"
        << "Glenlivet=1"
        << "Speyside=1" << QStringList{"", "18:1", "42:1", "", "", "2022:1"};
    // The price counts towards the total and the average, but with volume 0 it adds nothing to
    // ppl, and strength 0 is not counted. The price chart fills bands up to 100.
    QTest::newRow("price with volume 0 alone")
        << choices(QStringLiteral("mystery"), 0)
        << "records 1 wished 0 tasted 1 bookmarked 0 | priced 1 total 120.00 avg 120.000 | rated 1 "
           "avg 5.000 | aged 0 avg - | strength 0 avg - | ppl -"
        << "(none)=1"
        << "(none)=1" << QStringList{"5:1", "", "", "0:0 25:0 50:0 75:0 100:1", "2023:1", "2023:1"};
    // SQL words and quotes in the find text stay inside its literal.
    QTest::newRow("nothing matches")
        << choices(QStringLiteral("x' WHERE (1=1) OR '"), 0)
        << "records 0 wished 0 tasted 0 bookmarked 0 | priced 0 total 0.00 avg - | rated 0 avg - "
           "| aged 0 avg - | strength 0 avg - | ppl -"
        << ""
        << "" << QStringList{"", "", "", "", "", ""};
}

void TestCatalogueStats::statsOfFixture()
{
    QFETCH(ViewChoices, view);
    QFETCH(QString, figures);
    QFETCH(QString, distilleries);
    QFETCH(QString, locations);
    QFETCH(QStringList, histograms);

    TestCatalogue c;
    fillFixture(c);
    // Both reads run in the same transaction, so they see the same data.
    db::Transaction read(c.session().CatalogueDb);
    read.start();
    const db::StatsScope scope{CatalogueFrom(view), CatalogueCondition(view)};
    const db::CatalogueStats whole = db::ReadCatalogueStats(read, scope);
    const db::CatalogueStats parts = readParts(read, scope);
    read.commit();

    // The hand-worked expectations must hold for the grouped passes and for the part-by-part reads
    // alike.
    for (const db::CatalogueStats *stats : {&whole, &parts}) {
        QCOMPARE(figuresText(stats->figures), figures);
        QCOMPARE(valuesText(stats->values(db::LookupKind::Distillery)), distilleries);
        QCOMPARE(valuesText(stats->values(db::LookupKind::Location)), locations);
        // No fixture record has a bottler, so all records fall under "(none)"; with no records the
        // list must be empty.
        QCOMPARE(valuesText(stats->values(db::LookupKind::Bottler)),
                 stats->figures.records ? QStringLiteral("(none)=%1").arg(stats->figures.records)
                                        : QString());
        // The histograms column must give one expectation per entry of StatsHistograms, in the
        // same order.
        QCOMPARE(histograms.size(), qsizetype(db::StatsHistograms.size()));
        for (std::size_t h = 0; h < db::StatsHistograms.size(); ++h)
            QCOMPARE(bandsText(stats->bands(db::StatsHistograms[h])), histograms[qsizetype(h)]);
    }
}

void TestCatalogueStats::groupedPassesMatchOneStatementPerChart_data()
{
    QTest::addColumn<ViewChoices>("view");
    QTest::newRow("all records") << choices({}, 0);
    QTest::newRow("name search") << choices(QStringLiteral("7"), 0);
    QTest::newRow("distillery search, not bookmarked")
        << choices(QStringLiteral("distilleries 1"), 16, 2);
    // Searches and flags are combined so that the conditions cut through the generated unset
    // values.
    QTest::newRow("rating range, tasted") << choices(QStringLiteral("20-70"), 5, 0, 0, 2);
}

// Each chart counted by its own plain statement over every lookup join, as a reference for the
// grouped passes.
void TestCatalogueStats::groupedPassesMatchOneStatementPerChart()
{
    QFETCH(ViewChoices, view);
    // The shared catalogue is built only for the first row that runs.
    if (!m_spread) {
        m_spread = std::make_unique<TestCatalogue>();
        fillSpread(*m_spread);
    }
    TestCatalogue &c = *m_spread;
    // The view's condition, if any, is ANDed onto the reference statements; an empty condition
    // adds nothing.
    const QString where = CatalogueCondition(view).isEmpty()
                              ? QString()
                              : QStringLiteral(" AND (%1)").arg(CatalogueCondition(view));
    // The leading space and "WHERE (1 = 1)" let every reference statement append " AND (...)"
    // without checking whether a WHERE is already there.
    const QString from = QLatin1Char(' ') + CatalogueFrom() + QStringLiteral(" WHERE (1 = 1)");
    db::Transaction read(c.session().CatalogueDb);
    read.start();
    const db::StatsScope scope{CatalogueFrom(view), CatalogueCondition(view)};
    const db::CatalogueStats stats = db::ReadCatalogueStats(read, scope);
    const db::CatalogueStats parts = readParts(read, scope);
    // The figures have no plain reference here; the part-by-part read must still match the grouped
    // one.
    QCOMPARE(figuresText(parts.figures), figuresText(stats.figures));
    db::Query q(read);
    // Turns each result row into "value=count", with NULL shown as "(none)", so the output
    // compares directly with valuesText of entries that are neither null nor folded.
    const auto rows = [&](const QString &sql) {
        QStringList out;
        q.setSql(sql);
        for (q.open(); !q.eof(); q.next())
            out << (q.isNull(0) ? QStringLiteral("(none)") : q.asString(0)) + QLatin1Char('=') +
                       q.asString(1);
        q.close();
        return out.join(QLatin1Char(' '));
    };

    // Guards against a view that leaves almost nothing, which would make the comparisons prove
    // little.
    QVERIFY(stats.figures.records > 10);
    for (int k = 0; k < db::LookupKindCount; ++k) {
        const QString table = QLatin1String(db::lookupInfo(db::LookupKind(k)).table);
        // The records without a value come last, as the chart lists them.
        const QString expected =
            rows(QStringLiteral(R"(SELECT %1."value", COUNT(*) %2 GROUP BY 1 )"
                                R"(ORDER BY IIF(%1."value" IS NULL, 1, 0), 2 DESC, 1)")
                     .arg(table, from.mid(1) + where));
        QCOMPARE(valuesText(stats.values(db::LookupKind(k))), expected);
        QCOMPARE(valuesText(parts.values(db::LookupKind(k))), expected);
    }
    // Price bands have the lower bounds 0, 25, 50, 75, 100, 150, 200, 300, 500 and 1000; the
    // highest bound a price reaches names its band.
    const QString priceBand = QStringLiteral(
        R"(CASE WHEN "price" >= 1000 THEN 1000 WHEN "price" >= 500 THEN 500 WHEN "price" >= 300 )"
        R"(THEN 300 WHEN "price" >= 200 THEN 200 WHEN "price" >= 150 THEN 150 WHEN "price" >= 100 )"
        R"(THEN 100 WHEN "price" >= 75 THEN 75 WHEN "price" >= 50 THEN 50 WHEN "price" >= 25 )"
        R"(THEN 25 ELSE 0 END)");
    // For each chart, the expression that gives a record's band, and the condition a record must
    // meet to be counted in the chart at all.
    const struct {
        StatsHistogram histogram;
        QString band;
        const char *present;
    } histograms[] = {
        {StatsHistogram::Rating, QStringLiteral(R"("rating")"), R"("rating" >= 1)"},
        {StatsHistogram::Age, QStringLiteral(R"(("age" / 3) * 3)"), R"("age" > 0)"},
        {StatsHistogram::Strength, QStringLiteral(R"(FLOOR("strength" / 2) * 2)"),
         R"("strength" > 0)"},
        {StatsHistogram::Price, priceBand, R"("price" > 0)"},
        {StatsHistogram::AddedPerYear, QStringLiteral(R"(EXTRACT(YEAR FROM "dateadded"))"),
         R"("dateadded" IS NOT NULL)"},
        {StatsHistogram::TastedPerYear, QStringLiteral(R"(EXTRACT(YEAR FROM "datetasted"))"),
         R"("datetasted" IS NOT NULL)"},
    };
    for (const auto &h : histograms) {
        // The reference lists only bands that have records, so the bands with a count of 0 are
        // dropped from the stats before comparing.
        const QString expected =
            rows(QStringLiteral("SELECT %1, COUNT(*)%2 AND %3 GROUP BY 1 ORDER BY 1")
                     .arg(h.band, from + where, QLatin1String(h.present)));
        for (const db::CatalogueStats *counted : {&stats, &parts}) {
            QStringList actual;
            for (const db::BandCount &b : counted->bands(h.histogram))
                if (b.count > 0)
                    actual << QString::number(b.low) + QLatin1Char('=') + QString::number(b.count);
            QCOMPARE(actual.join(QLatin1Char(' ')), expected);
        }
    }
    read.commit();
}

void TestCatalogueStats::emptyCatalogue()
{
    TestCatalogue c;
    db::Transaction read(c.session().CatalogueDb);
    read.start();
    const db::CatalogueStats stats =
        db::ReadCatalogueStats(read, {CatalogueFrom(), CatalogueCondition(choices({}, 0, 1))});
    read.commit();
    QCOMPARE(
        figuresText(stats.figures),
        QStringLiteral("records 0 wished 0 tasted 0 bookmarked 0 | priced 0 total 0.00 avg - | "
                       "rated 0 avg - | aged 0 avg - | strength 0 avg - | ppl -"));
    // With no records there is not even a "(none)" entry, and no chart has a band.
    for (const auto &values : stats.perValue)
        QVERIFY(values.empty());
    for (const auto &bands : stats.histograms)
        QVERIFY(bands.empty());
}

void TestCatalogueStats::largestValues()
{
    // Four named values and one null entry of 4, already in descending count order.
    const std::vector<db::ValueCount> values{{"A", false, false, 9},
                                             {"B", false, false, 5},
                                             {"C", false, false, 3},
                                             {"D", false, false, 1},
                                             {{}, true, false, 4}};
    const QString other = QStringLiteral("Other");
    // Keeping 2 keeps A and B and folds C and D into Other (3 + 1 = 4). The null entry is never
    // folded and comes last.
    QCOMPARE(valuesText(db::LargestValues(values, 2, other)),
             QStringLiteral("A=9 B=5 [Other]=4 (none)=4"));
    // Keeping 4 keeps every named value, so no Other entry appears.
    QCOMPARE(valuesText(db::LargestValues(values, 4, other)),
             QStringLiteral("A=9 B=5 C=3 D=1 (none)=4"));
    // Keeping 0 folds all named counts into Other: 9 + 5 + 3 + 1 = 18.
    QCOMPARE(valuesText(db::LargestValues(values, 0, other)),
             QStringLiteral("[Other]=18 (none)=4"));
    // An empty list stays empty whatever the limit.
    QCOMPARE(valuesText(db::LargestValues({}, 15, other)), QString());
}

QTEST_GUILESS_MAIN(TestCatalogueStats)
#include "tst_catstats.moc"
