#include "CatalogueStats.h"

#include "Query.h"
#include "Transaction.h"

#include <QStringList>
#include <cmath>
#include <algorithm>
#include <map>
#include <span>

namespace db {

namespace {

// What each histogram counts: the band a record falls in (as a whole number) and the condition
// that leaves unset values out.
struct HistogramInfo {
    const char *band;
    const char *present;
    int width; // band width in the band's own units; 0 for the fixed price bands
};

HistogramInfo histogramInfo(StatsHistogram histogram)
{
    switch (histogram) {
    case StatsHistogram::Rating: return {R"("rating")", R"("rating" >= 1)", 1};
    case StatsHistogram::Age: return {R"(("age" / 3) * 3)", R"("age" > 0)", AgeBandWidth};
    case StatsHistogram::Strength:
        return {R"(CAST(FLOOR("strength" / 2) AS INTEGER) * 2)", R"("strength" > 0)",
                StrengthBandWidth};
    case StatsHistogram::Price: return {nullptr, R"("price" > 0)", 0};
    case StatsHistogram::AddedPerYear:
        return {R"(EXTRACT(YEAR FROM "dateadded"))", R"("dateadded" IS NOT NULL)", 1};
    case StatsHistogram::TastedPerYear:
        return {R"(EXTRACT(YEAR FROM "datetasted"))", R"("datetasted" IS NOT NULL)", 1};
    }
    return {R"("rating")", R"("rating" >= 1)", 1};
}

QString priceBandCase()
{
    QString sql = QStringLiteral("CASE");
    for (std::size_t i = PriceBandEdges.size() - 1; i > 0; --i)
        sql += QStringLiteral(R"( WHEN "price" >= %1 THEN %2)")
                   .arg(QString::number(PriceBandEdges[i]), QString::number(i));
    return sql + QStringLiteral(" ELSE 0 END");
}

// The scope's records, narrowed to those that meet `present` when it is given.
QString fromWhere(const StatsScope &scope, const QString &present = {})
{
    QStringList conditions;
    if (!scope.condition.isEmpty())
        conditions << QStringLiteral("(%1)").arg(scope.condition);
    if (!present.isEmpty())
        conditions << present;
    if (conditions.isEmpty())
        return QLatin1Char(' ') + scope.from;
    return QStringLiteral(" %1 WHERE %2").arg(scope.from, conditions.join(u" AND "));
}

qint64 countOf(const Query &q, int column) { return q.isNull(column) ? 0 : q.asInteger(column); }

std::optional<double> ratio(double sum, qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    return sum / double(count);
}

// A histogram's band per record, NULL where the record has no value to band.
QString bandExpression(StatsHistogram histogram)
{
    const HistogramInfo info = histogramInfo(histogram);
    const QString band = info.band ? QLatin1String(info.band) : priceBandCase();
    return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(QLatin1String(info.present), band);
}

// With `ranges`, the range of each histogram's bands follows the figures: it bounds how many rows
// a grouped pass returns.
QString figuresSql(const StatsScope &scope, bool ranges)
{
    QString sql =
        QStringLiteral(R"(SELECT COUNT(*), )"
                       R"(COUNT(CASE WHEN "wish" = -1 THEN 1 END), )"
                       R"(COUNT("datetasted"), )"
                       R"(COUNT(CASE WHEN "bookmark" = -1 THEN 1 END), )"
                       R"(COUNT(CASE WHEN "price" > 0 THEN 1 END), )"
                       R"(SUM(CASE WHEN "price" > 0 THEN "price" END), )"
                       R"(COUNT(CASE WHEN "rating" >= 1 THEN 1 END), )"
                       R"(SUM(CASE WHEN "rating" >= 1 THEN "rating" END), )"
                       R"(COUNT(CASE WHEN "age" > 0 THEN 1 END), )"
                       R"(SUM(CASE WHEN "age" > 0 THEN "age" END), )"
                       R"(COUNT(CASE WHEN "strength" > 0 THEN 1 END), )"
                       R"(SUM(CASE WHEN "strength" > 0 THEN "strength" END), )"
                       R"(SUM(CASE WHEN "price" > 0 AND "volume" > 0 THEN "price" END), )"
                       R"(SUM(CASE WHEN "price" > 0 AND "volume" > 0 THEN "volume" END))");
    for (StatsHistogram h : StatsHistograms)
        if (ranges)
            sql += QStringLiteral(", MIN(%1), MAX(%1)").arg(bandExpression(h));
    return sql + fromWhere(scope);
}

constexpr int FiguresColumns = 14;

StatsFigures readFigures(Query &q)
{
    StatsFigures f;
    f.records = countOf(q, 0);
    f.wished = countOf(q, 1);
    f.tasted = countOf(q, 2);
    f.bookmarked = countOf(q, 3);
    f.priced = countOf(q, 4);
    f.totalPrice = q.isNull(5) ? 0 : q.asDouble(5);
    f.averagePrice = ratio(f.totalPrice, f.priced);
    f.rated = countOf(q, 6);
    f.averageRating = ratio(q.isNull(7) ? 0 : q.asDouble(7), f.rated);
    f.aged = countOf(q, 8);
    f.averageAge = ratio(q.isNull(9) ? 0 : q.asDouble(9), f.aged);
    f.withStrength = countOf(q, 10);
    f.averageStrength = ratio(q.isNull(11) ? 0 : q.asDouble(11), f.withStrength);
    if (!q.isNull(12) && !q.isNull(13) && q.asDouble(13) > 0)
        f.pricePerLitre = q.asDouble(12) / q.asDouble(13);
    return f;
}

// Records per key; records without one under nullopt.
using Counts = std::map<std::optional<qint64>, qint64>;

// One thing counted per record: a lookup key or a histogram band.
struct Dimension {
    QString expression;
    qint64 size = 1; // the distinct values it can take here, NULL included
    Counts counts;
};

// A grouped pass returns at most the product of its dimensions' sizes in rows; small enough that
// the rows stay few next to the records, large enough that most catalogues need three or four
// passes instead of one per chart.
constexpr qint64 MaxPassRows = 4096;

struct Plan {
    StatsFigures figures;
    // Lookup kinds first (by kind), then the histograms (in StatsHistograms order); a histogram
    // with no value in the scope has size 0 and is not counted.
    std::array<Dimension, LookupKindCount + StatsHistograms.size()> dimensions;
    std::vector<std::vector<std::size_t>> passes;
    std::vector<QString> passSql;
};

// An expression, so that the engine sorts the keys instead of walking the key's index and
// fetching the records in its order.
QString lookupKey(LookupKind kind)
{
    return QStringLiteral(R"(WHISKY."%1" + 0)").arg(QLatin1String(lookupInfo(kind).recordColumn));
}

QString lookupSizesSql()
{
    QStringList counts;
    for (const LookupKindInfo &info : LookupKinds)
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(QLatin1String(info.table));
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM RDB$DATABASE");
}

// Packs the dimensions into passes, largest first, each into the first pass it fits.
std::vector<std::vector<std::size_t>> packPasses(const std::span<const Dimension> dimensions)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < dimensions.size(); ++i)
        if (dimensions[i].size > 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return dimensions[a].size > dimensions[b].size;
    });
    std::vector<std::vector<std::size_t>> passes;
    std::vector<qint64> rows;
    for (std::size_t i : order) {
        const qint64 size = dimensions[i].size;
        std::size_t p = 0;
        while (p < passes.size() && rows[p] * size > MaxPassRows)
            ++p;
        if (p == passes.size()) {
            passes.emplace_back();
            rows.push_back(1);
        }
        passes[p].push_back(i);
        rows[p] *= size;
    }
    return passes;
}

Plan makePlan(Transaction &transaction, const StatsScope &scope)
{
    Plan plan;
    Query q(transaction);
    q.setSql(figuresSql(scope, true));
    q.open();
    if (!q.eof())
        plan.figures = readFigures(q);
    for (std::size_t h = 0; h < StatsHistograms.size(); ++h) {
        Dimension &d = plan.dimensions[LookupKindCount + h];
        d.expression = bandExpression(StatsHistograms[h]);
        const int low = FiguresColumns + 2 * int(h);
        if (q.eof() || q.isNull(low)) {
            d.size = 0;
            continue;
        }
        const int width = std::max(1, histogramInfo(StatsHistograms[h]).width);
        d.size = (q.asInteger(low + 1) - q.asInteger(low)) / width + 2;
    }
    q.close();
    if (plan.figures.records == 0)
        return plan;

    q.setSql(lookupSizesSql());
    q.open();
    for (int k = 0; k < LookupKindCount; ++k) {
        Dimension &d = plan.dimensions[std::size_t(k)];
        d.expression = lookupKey(LookupKind(k));
        d.size = countOf(q, k) + 1;
    }
    q.close();

    plan.passes = packPasses(plan.dimensions);
    for (const auto &pass : plan.passes) {
        QStringList keys;
        QStringList positions;
        for (std::size_t i : pass) {
            keys << plan.dimensions[i].expression;
            positions << QString::number(positions.size() + 1);
        }
        plan.passSql.push_back(QStringLiteral("SELECT %1, COUNT(*)").arg(keys.join(u", ")) +
                               fromWhere(scope) + QStringLiteral(" GROUP BY ") +
                               positions.join(u", "));
    }
    return plan;
}

void runPasses(Transaction &transaction, Plan &plan)
{
    Query q(transaction);
    for (std::size_t p = 0; p < plan.passes.size(); ++p) {
        const auto &pass = plan.passes[p];
        const int n = int(pass.size());
        q.setSql(plan.passSql[p]);
        for (q.open(); !q.eof(); q.next()) {
            const qint64 records = q.asInteger(n);
            for (int c = 0; c < n; ++c) {
                Counts &counts = plan.dimensions[pass[std::size_t(c)]].counts;
                counts[q.isNull(c) ? std::nullopt : std::optional(q.asInteger(c))] += records;
            }
        }
        q.close();
    }
}

QString lookupValuesSql(LookupKind kind)
{
    const LookupKindInfo &info = lookupInfo(kind);
    return QStringLiteral(R"(SELECT "%1", "value", DENSE_RANK() OVER (ORDER BY "value") )"
                          R"(FROM %2 ORDER BY 3)")
        .arg(QLatin1String(info.keyColumn), QLatin1String(info.table));
}

// The lookup's values for the counted keys, most records first, then in the engine's order of
// the values; keys whose values the engine holds equal are one entry, as grouping by the value
// would make them.
std::vector<ValueCount> valuesOf(Query &q, LookupKind kind, const Counts &counts)
{
    std::vector<ValueCount> values;
    ValueCount none{QString(), true, false, 0};
    if (counts.size() > std::size_t(counts.count(std::nullopt))) {
        q.setSql(lookupValuesSql(kind));
        std::map<qint64, qint64> rankOf;
        std::map<qint64, ValueCount> byRank;
        for (q.open(); !q.eof(); q.next()) {
            const qint64 rank = q.asInteger(2);
            rankOf[q.asInteger(0)] = rank;
            if (!byRank.count(rank))
                byRank[rank] = {q.asString(1), false, false, 0};
        }
        q.close();
        for (const auto &[key, n] : counts) {
            const auto rank = key ? rankOf.find(*key) : rankOf.end();
            if (rank == rankOf.end())
                none.count += n; // no key, or a key the lookup no longer holds
            else
                byRank[rank->second].count += n;
        }
        for (const auto &[rank, v] : byRank)
            if (v.count > 0)
                values.push_back(v);
        std::stable_sort(
            values.begin(), values.end(),
            [](const ValueCount &a, const ValueCount &b) { return a.count > b.count; });
    } else if (!counts.empty()) {
        none.count = counts.begin()->second;
    }
    if (none.count > 0)
        values.push_back(none);
    return values;
}

// Every band from the lowest to the highest one used, so empty bands show as gaps.
std::vector<BandCount> bandsOf(StatsHistogram histogram, const Counts &counts)
{
    std::vector<BandCount> bands;
    const auto used = counts.upper_bound(std::nullopt);
    if (used == counts.end())
        return bands;
    const int width = histogramInfo(histogram).width;
    const qint64 first = *used->first;
    const qint64 last = *counts.rbegin()->first;
    const auto countAt = [&](qint64 key) {
        const auto it = counts.find(key);
        return it == counts.end() ? 0 : it->second;
    };
    if (width == 0) {
        for (qint64 i = 0; i <= last; ++i) {
            BandCount b{double(PriceBandEdges[std::size_t(i)]), std::nullopt, countAt(i)};
            if (std::size_t(i) + 1 < PriceBandEdges.size())
                b.high = PriceBandEdges[std::size_t(i) + 1];
            bands.push_back(b);
        }
        return bands;
    }
    for (qint64 low = first; low <= last; low += width)
        bands.push_back({double(low), double(low + width), countAt(low)});
    return bands;
}

QString valueCountsSql(const StatsScope &scope, LookupKind kind)
{
    return QStringLiteral("SELECT %1, COUNT(*)").arg(lookupKey(kind)) + fromWhere(scope) +
           QStringLiteral(" GROUP BY 1");
}

// Records without a value are left out before grouping, so the engine sorts only those it bands.
QString histogramSql(const StatsScope &scope, StatsHistogram histogram)
{
    const HistogramInfo info = histogramInfo(histogram);
    const QString band = info.band ? QLatin1String(info.band) : priceBandCase();
    return QStringLiteral("SELECT %1, COUNT(*)").arg(band) +
           fromWhere(scope, QLatin1String(info.present)) + QStringLiteral(" GROUP BY 1");
}

Counts groupedCounts(Transaction &transaction, const QString &sql)
{
    Counts counts;
    Query q(transaction);
    q.setSql(sql);
    for (q.open(); !q.eof(); q.next())
        counts[q.isNull(0) ? std::nullopt : std::optional(q.asInteger(0))] += q.asInteger(1);
    q.close();
    return counts;
}

} // namespace

StatsFigures ReadStatsFigures(Transaction &transaction, const StatsScope &scope)
{
    Query q(transaction);
    q.setSql(figuresSql(scope, false));
    q.open();
    StatsFigures figures;
    if (!q.eof())
        figures = readFigures(q);
    q.close();
    return figures;
}

std::vector<ValueCount> ReadValueCounts(Transaction &transaction, const StatsScope &scope,
                                        LookupKind kind)
{
    const Counts counts = groupedCounts(transaction, valueCountsSql(scope, kind));
    Query q(transaction);
    return valuesOf(q, kind, counts);
}

std::vector<BandCount> ReadHistogram(Transaction &transaction, const StatsScope &scope,
                                     StatsHistogram histogram)
{
    return bandsOf(histogram, groupedCounts(transaction, histogramSql(scope, histogram)));
}

QStringList StatsFiguresStatements(const StatsScope &scope) { return {figuresSql(scope, false)}; }

QStringList ValueCountsStatements(const StatsScope &scope, LookupKind kind)
{
    return {valueCountsSql(scope, kind), lookupValuesSql(kind)};
}

QStringList HistogramStatements(const StatsScope &scope, StatsHistogram histogram)
{
    return {histogramSql(scope, histogram)};
}

CatalogueStats ReadCatalogueStats(Transaction &transaction, const StatsScope &scope)
{
    Plan plan = makePlan(transaction, scope);
    runPasses(transaction, plan);
    CatalogueStats stats;
    stats.figures = plan.figures;
    Query q(transaction);
    for (int k = 0; k < LookupKindCount; ++k)
        stats.perValue[std::size_t(k)] =
            valuesOf(q, LookupKind(k), plan.dimensions[std::size_t(k)].counts);
    for (std::size_t h = 0; h < StatsHistograms.size(); ++h)
        stats.histograms[h] =
            bandsOf(StatsHistograms[h], plan.dimensions[LookupKindCount + h].counts);
    return stats;
}

QStringList StatsStatements(Transaction &transaction, const StatsScope &scope)
{
    const Plan plan = makePlan(transaction, scope);
    QStringList statements{figuresSql(scope, true)};
    if (plan.figures.records > 0)
        statements << lookupSizesSql();
    for (const QString &sql : plan.passSql)
        statements << sql;
    return statements;
}

std::vector<ValueCount> LargestValues(const std::vector<ValueCount> &values, int keep,
                                      const QString &otherName)
{
    std::vector<ValueCount> out;
    ValueCount other{otherName, false, true, 0};
    const ValueCount *none = nullptr;
    for (const ValueCount &v : values) {
        if (v.isNull)
            none = &v;
        else if (int(out.size()) < keep)
            out.push_back(v);
        else
            other.count += v.count;
    }
    if (other.count > 0)
        out.push_back(other);
    if (none)
        out.push_back(*none);
    return out;
}

} // namespace db
