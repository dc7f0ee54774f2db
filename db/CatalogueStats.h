#pragma once

#include "LookupKind.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

namespace db {

class Transaction;

// The records described: a FROM clause over whisky with the lookup tables the condition names
// joined under their own names, and the condition of the current search and filters (empty for
// all records). Kept apart so that conditions are added around the user's condition, never
// searched for inside it.
struct StatsScope {
    QString from;
    QString condition;
};

// Every figure is computed by the engine over the records of the scope. Unset values are left
// out: a price, age or strength of 0 or less, a rating below 1, a missing date. Averages over no
// record are empty, never 0.
struct StatsFigures {
    qint64 records = 0;
    qint64 wished = 0;
    qint64 tasted = 0;
    qint64 bookmarked = 0;
    qint64 priced = 0;
    double totalPrice = 0;
    std::optional<double> averagePrice;
    qint64 rated = 0;
    std::optional<double> averageRating;
    qint64 aged = 0;
    std::optional<double> averageAge;
    qint64 withStrength = 0;
    std::optional<double> averageStrength;
    // Sum of price over sum of volume, over the records that have both; a volume of 0 from another
    // program leaves its record out instead of dividing by it.
    std::optional<double> pricePerLitre;
};

// Records per value of one lookup field, largest first, then by value. Records without a value
// are one entry with isNull set.
struct ValueCount {
    QString value;
    bool isNull = false;
    bool isOther = false; // the values folded together by LargestValues
    qint64 count = 0;
};

// One band of a histogram: the values from low up to (not including) high. The last price band
// has no upper bound (high is empty).
struct BandCount {
    double low = 0;
    std::optional<double> high;
    qint64 count = 0;
};

enum class StatsHistogram { Rating, Age, Strength, Price, AddedPerYear, TastedPerYear };
inline constexpr std::array<StatsHistogram, 6> StatsHistograms{
    StatsHistogram::Rating, StatsHistogram::Age,          StatsHistogram::Strength,
    StatsHistogram::Price,  StatsHistogram::AddedPerYear, StatsHistogram::TastedPerYear};

// Lower edges of the price bands; the last band is open.
inline constexpr std::array<int, 10> PriceBandEdges{0, 25, 50, 75, 100, 150, 200, 300, 500, 1000};
constexpr int AgeBandWidth = 3;
constexpr int StrengthBandWidth = 2;

struct CatalogueStats {
    StatsFigures figures;
    std::array<std::vector<ValueCount>, LookupKindCount> perValue;
    std::array<std::vector<BandCount>, StatsHistograms.size()> histograms;

    const std::vector<ValueCount> &values(LookupKind kind) const
    {
        return perValue[std::size_t(kind)];
    }
    const std::vector<BandCount> &bands(StatsHistogram h) const
    {
        return histograms[std::size_t(h)];
    }
};

// Every figure is read in a few passes over the records: one for the figures, then grouped
// passes that each count several lookup keys and histogram bands at once (as many as keep the
// rows a pass returns bounded), the lookup values joined to the counts afterwards. Runs in
// `transaction`, which the caller starts and ends (a read transaction, never the one holding
// pending edits).
CatalogueStats ReadCatalogueStats(Transaction &transaction, const StatsScope &scope);

// The statements ReadCatalogueStats runs for `scope`, in order, for callers that time them.
QStringList StatsStatements(Transaction &transaction, const StatsScope &scope);

// The parts of the statistics one at a time, for a window that shows the figures and one chart:
// each is one pass over the records of `scope`, the counts grouped by the engine. Run in
// `transaction` as ReadCatalogueStats does; they give what ReadCatalogueStats gives for that part.
StatsFigures ReadStatsFigures(Transaction &transaction, const StatsScope &scope);
std::vector<ValueCount> ReadValueCounts(Transaction &transaction, const StatsScope &scope,
                                        LookupKind kind);
std::vector<BandCount> ReadHistogram(Transaction &transaction, const StatsScope &scope,
                                     StatsHistogram histogram);

// The statements each of those runs, in order, for callers that time them.
QStringList StatsFiguresStatements(const StatsScope &scope);
QStringList ValueCountsStatements(const StatsScope &scope, LookupKind kind);
QStringList HistogramStatements(const StatsScope &scope, StatsHistogram histogram);

// The first `keep` values, then the rest of the values summed as one entry named `otherName`
// (none when nothing is left over). Records without a value stay their own entry at the end.
std::vector<ValueCount> LargestValues(const std::vector<ValueCount> &values, int keep,
                                      const QString &otherName);

} // namespace db
