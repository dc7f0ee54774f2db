#include "CatalogueStats.h"

#include "Query.h"
#include "Transaction.h"

#include <QStringList>
#include <cmath>
#include <map>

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

// The scope's records, with one more condition when given.
QString fromWhere(const StatsScope &scope, const char *extra = nullptr)
{
    QStringList parts;
    if (extra)
        parts << QStringLiteral("(%1)").arg(QLatin1String(extra));
    if (!scope.condition.isEmpty())
        parts << QStringLiteral("(%1)").arg(scope.condition);
    if (parts.isEmpty())
        return QLatin1Char(' ') + scope.from;
    return QLatin1Char(' ') + scope.from + QLatin1String(" WHERE ") +
           parts.join(QLatin1String(" AND "));
}

qint64 countOf(const Query &q, int column) { return q.isNull(column) ? 0 : q.asInteger(column); }

std::optional<double> ratio(double sum, qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    return sum / double(count);
}

} // namespace

QString StatsFiguresSql(const StatsScope &scope)
{
    return QStringLiteral(R"(SELECT COUNT(*), )"
                          R"(SUM(CASE WHEN "wish" = -1 THEN 1 ELSE 0 END), )"
                          R"(SUM(CASE WHEN "datetasted" IS NOT NULL THEN 1 ELSE 0 END), )"
                          R"(SUM(CASE WHEN "bookmark" = -1 THEN 1 ELSE 0 END), )"
                          R"(COUNT(CASE WHEN "price" > 0 THEN 1 END), )"
                          R"(SUM(CASE WHEN "price" > 0 THEN "price" END), )"
                          R"(COUNT(CASE WHEN "rating" >= 1 THEN 1 END), )"
                          R"(SUM(CASE WHEN "rating" >= 1 THEN "rating" END), )"
                          R"(COUNT(CASE WHEN "age" > 0 THEN 1 END), )"
                          R"(SUM(CASE WHEN "age" > 0 THEN "age" END), )"
                          R"(COUNT(CASE WHEN "strength" > 0 THEN 1 END), )"
                          R"(SUM(CASE WHEN "strength" > 0 THEN "strength" END), )"
                          R"(SUM(CASE WHEN "price" > 0 AND "volume" > 0 THEN "price" END), )"
                          R"(SUM(CASE WHEN "price" > 0 AND "volume" > 0 THEN "volume" END))") +
           fromWhere(scope);
}

QString StatsPerValueSql(const StatsScope &scope, LookupKind kind)
{
    return QStringLiteral(R"(SELECT %1."value", COUNT(*))")
               .arg(QLatin1String(lookupInfo(kind).table)) +
           fromWhere(scope) + QStringLiteral(" GROUP BY 1 ORDER BY 2 DESC, 1");
}

QString StatsHistogramSql(const StatsScope &scope, StatsHistogram histogram)
{
    const HistogramInfo info = histogramInfo(histogram);
    const QString band = info.band ? QLatin1String(info.band) : priceBandCase();
    return QStringLiteral("SELECT %1, COUNT(*)").arg(band) + fromWhere(scope, info.present) +
           QStringLiteral(" GROUP BY 1 ORDER BY 1");
}

StatsFigures ReadStatsFigures(Transaction &transaction, const StatsScope &scope)
{
    Query q(transaction);
    q.setSql(StatsFiguresSql(scope));
    q.open();
    StatsFigures f;
    if (!q.eof()) {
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
    }
    q.close();
    return f;
}

std::vector<ValueCount> ReadStatsPerValue(Transaction &transaction, const StatsScope &scope,
                                          LookupKind kind)
{
    Query q(transaction);
    q.setSql(StatsPerValueSql(scope, kind));
    std::vector<ValueCount> values;
    ValueCount none{QString(), true, false, 0};
    for (q.open(); !q.eof(); q.next()) {
        if (q.isNull(0))
            none.count = q.asInteger(1);
        else
            values.push_back({q.asString(0), false, false, q.asInteger(1)});
    }
    q.close();
    if (none.count > 0)
        values.push_back(none);
    return values;
}

std::vector<BandCount> ReadStatsHistogram(Transaction &transaction, const StatsScope &scope,
                                          StatsHistogram histogram)
{
    Query q(transaction);
    q.setSql(StatsHistogramSql(scope, histogram));
    std::map<qint64, qint64> counts;
    for (q.open(); !q.eof(); q.next())
        counts[q.asInteger(0)] = q.asInteger(1);
    q.close();

    // Every band from the lowest to the highest one used, so empty bands show as gaps.
    std::vector<BandCount> bands;
    if (counts.empty())
        return bands;
    const int width = histogramInfo(histogram).width;
    const qint64 first = counts.begin()->first;
    const qint64 last = counts.rbegin()->first;
    if (width == 0) {
        for (qint64 i = 0; i <= last; ++i) {
            BandCount b{double(PriceBandEdges[std::size_t(i)]), std::nullopt, 0};
            if (std::size_t(i) + 1 < PriceBandEdges.size())
                b.high = PriceBandEdges[std::size_t(i) + 1];
            b.count = counts.count(i) ? counts[i] : 0;
            bands.push_back(b);
        }
        return bands;
    }
    for (qint64 low = first; low <= last; low += width)
        bands.push_back({double(low), double(low + width), counts.count(low) ? counts[low] : 0});
    return bands;
}

CatalogueStats ReadCatalogueStats(Transaction &transaction, const StatsScope &scope)
{
    CatalogueStats stats;
    stats.figures = ReadStatsFigures(transaction, scope);
    for (int k = 0; k < LookupKindCount; ++k)
        stats.perValue[std::size_t(k)] = ReadStatsPerValue(transaction, scope, LookupKind(k));
    for (std::size_t h = 0; h < StatsHistograms.size(); ++h)
        stats.histograms[h] = ReadStatsHistogram(transaction, scope, StatsHistograms[h]);
    return stats;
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
