/*
 * Turns catalogue statistics into the texts the statistics window shows and copies: a caption for
 * the view's search and filters, labelled figure rows, chart rows, and tab-separated text for a
 * spreadsheet. StatsCharts is the single table that every chart function indexes by chart number,
 * and at() throws for a number outside it. An entry with a lookup kind is read, listed and laid
 * out as per-value counts; an entry without one is handled as a histogram. ReadStatsChart fills
 * only that entry's slot of a CatalogueStats, and StatsChartRows reads the same slot back.
 */
#include "StatsText.h"

#include <CatalogueField.h>
#include <QueryBuilder.h>

#include <QStringList>

namespace {

constexpr const char16_t *Dash = u"\u2013";

QString count(qint64 n, const QLocale &locale) { return locale.toString(n); }

QString decimal(const std::optional<double> &v, int decimals, const QLocale &locale)
{
    // A missing value shows as an en dash, and StatsFiguresTsv compares against this same dash to
    // leave the cell empty.
    if (!v)
        return QString::fromUtf16(Dash);
    return locale.toString(*v, 'f', decimals);
}

QString filterWords(const ViewChoices &choices)
{
    QStringList words;
    // A mode of 0 adds no word. The words follow in the order wish, taste, bookmark, joined by
    // commas, so a wish mode of 2 with a taste mode of 2 gives "owned, tasted".
    const int wish = sanitizeFilterMode(choices.wishMode);
    const int taste = sanitizeFilterMode(choices.tasteMode);
    const int book = sanitizeFilterMode(choices.bookMode);
    if (wish != 0)
        words << (wish == 1 ? QStringLiteral("not owned") : QStringLiteral("owned"));
    if (taste != 0)
        words << (taste == 2 ? QStringLiteral("tasted") : QStringLiteral("not tasted"));
    if (book != 0)
        words << (book == 1 ? QStringLiteral("bookmarked") : QStringLiteral("not bookmarked"));
    return words.join(QStringLiteral(", "));
}

// Rating and per-year bands print their low bound with QString::number, so a year reads 2015
// rather than "2,015".
QString bandLabel(db::StatsHistogram histogram, const db::BandCount &band, const QLocale &locale)
{
    const QString low = locale.toString(band.low, 'f', 0);
    switch (histogram) {
    case db::StatsHistogram::Rating:
    case db::StatsHistogram::AddedPerYear:
    case db::StatsHistogram::TastedPerYear: return QString::number(qint64(band.low));
    case db::StatsHistogram::Age:
        // Age bands treat the high bound as exclusive, so low 10 and high 15 reads "10–14".
        // Strength bands below include their high bound and add " %".
        return low + QString::fromUtf16(Dash) + locale.toString(*band.high - 1, 'f', 0);
    case db::StatsHistogram::Strength:
        return low + QString::fromUtf16(Dash) + locale.toString(*band.high, 'f', 0) +
               QStringLiteral(" %");
    case db::StatsHistogram::Price:
        // A price band without a high bound is open-ended, for example "500+".
        if (!band.high)
            return low + QLatin1Char('+');
        return low + QString::fromUtf16(Dash) + locale.toString(*band.high, 'f', 0);
    }
    return low;
}

// The locale is taken by value, so only the copy loses group separators: 5349 stays a number in a
// spreadsheet, and the decimal separator still follows the locale.
QLocale spreadsheetLocale(QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

db::StatsScope StatsScopeOf(const ViewChoices &choices)
{
    return {CatalogueFrom(choices), CatalogueCondition(choices)};
}

QString StatsCaption(const ViewChoices &choices, qint64 records, const QLocale &locale)
{
    // The noun is singular only for exactly 1 record.
    const QString noun = records == 1 ? QStringLiteral("record") : QStringLiteral("records");
    QString caption;
    const QString find = choices.findText;
    if (find.isEmpty()) {
        // "All" is used only when no search text is given and all three modes are zero.
        caption = choices.bookMode || choices.wishMode || choices.tasteMode
                      ? QStringLiteral("%1 %2").arg(count(records, locale), noun)
                      : QStringLiteral("All %1 %2").arg(count(records, locale), noun);
    } else {
        const int field = sanitizeSearchField(choices.SearchField);
        // Text fields read as "contains" and other fields as "is", for example "1,710 records
        // where Name contains glen".
        const QString how = isTextField(field) ? QStringLiteral("contains") : QStringLiteral("is");
        caption = QStringLiteral("%1 %2 where %3 %4 %5")
                      .arg(count(records, locale), noun,
                           QLatin1String(catalogueField(field).displayName), how, find);
    }
    const QString filters = filterWords(choices);
    if (!filters.isEmpty())
        caption += QStringLiteral(" (%1)").arg(filters);
    return caption;
}

std::vector<StatsFigureRow> StatsFigureRows(const db::StatsFigures &f, const QLocale &locale)
{
    // The note is given only when the average exists, so a dash never stands beside "of 0 rated".
    const auto of = [&](const std::optional<double> &average, qint64 n, const char *what) {
        return average ? QStringLiteral("of %1 %2").arg(count(n, locale), QLatin1String(what))
                       : QString();
    };
    // This order is both the on-screen order and the order of the lines in StatsFiguresTsv.
    std::vector<StatsFigureRow> rows{
        {QStringLiteral("Records"), count(f.records, locale), {}},
        {QStringLiteral("On the wish list"), count(f.wished, locale), {}},
        {QStringLiteral("Tasted"), count(f.tasted, locale), {}},
        {QStringLiteral("Bookmarked"), count(f.bookmarked, locale), {}},
        {QStringLiteral("With a price"), count(f.priced, locale), {}},
        {QStringLiteral("Total price"), locale.toString(f.totalPrice, 'f', 2), {}},
        {QStringLiteral("Average price"), decimal(f.averagePrice, 2, locale), {}},
        {QStringLiteral("Average rating"), decimal(f.averageRating, 1, locale),
         of(f.averageRating, f.rated, "rated")},
        {QStringLiteral("Average age (years)"), decimal(f.averageAge, 1, locale),
         of(f.averageAge, f.aged, "with an age")},
        {QStringLiteral("Average strength (%)"), decimal(f.averageStrength, 1, locale),
         of(f.averageStrength, f.withStrength, "with a strength")},
        {QStringLiteral("Price per litre"), decimal(f.pricePerLitre, 2, locale), {}},
    };
    return rows;
}

const std::vector<StatsChartInfo> &StatsCharts()
{
    using db::LookupKind;
    using H = db::StatsHistogram;
    // The table is built once, on first call. Its order defines the chart numbers used everywhere
    // else. Per-value entries carry H::Rating, but the functions here never read the histogram
    // field when a kind is set.
    static const std::vector<StatsChartInfo> charts{
        {"Records per distillery", "Distillery", LookupKind::Distillery, H::Rating},
        {"Records per category", "Category", LookupKind::Category, H::Rating},
        {"Records per type", "Type", LookupKind::Type, H::Rating},
        {"Records per location", "Location", LookupKind::Location, H::Rating},
        {"Records per bottler", "Bottler", LookupKind::Bottler, H::Rating},
        {"Records per group", "Group", LookupKind::Group, H::Rating},
        {"Records per color", "Color", LookupKind::Color, H::Rating},
        {"Ratings", "Rating", std::nullopt, H::Rating},
        {"Ages", "Age (years)", std::nullopt, H::Age},
        {"Strength", "Strength", std::nullopt, H::Strength},
        {"Prices", "Price", std::nullopt, H::Price},
        {"Added per year", "Year added", std::nullopt, H::AddedPerYear},
        {"Tasted per year", "Year tasted", std::nullopt, H::TastedPerYear},
    };
    return charts;
}

std::vector<StatsChartRow> StatsChartRows(const db::CatalogueStats &stats, int chart,
                                          const QLocale &locale)
{
    std::vector<StatsChartRow> rows;
    const StatsChartInfo &info = StatsCharts().at(std::size_t(chart));
    if (info.kind) {
        const auto values = db::LargestValues(stats.values(*info.kind), StatsLargestValues,
                                              QStringLiteral("Other"));
        for (const db::ValueCount &v : values) {
            // A null value shows as "(none)". Null and "Other" rows carry no value, so a click
            // cannot search for them; any other row carries its own value as the search term.
            if (v.isNull)
                rows.push_back({QStringLiteral("(none)"), v.count, std::nullopt});
            else if (v.isOther)
                rows.push_back({v.value, v.count, std::nullopt});
            else
                rows.push_back({v.value, v.count, v.value});
        }
        return rows;
    }
    // Histogram rows keep the band order that stats.bands returns.
    for (const db::BandCount &b : stats.bands(info.histogram))
        rows.push_back({bandLabel(info.histogram, b, locale), b.count, std::nullopt});
    return rows;
}

void ReadStatsChart(db::Transaction &transaction, const db::StatsScope &scope, int chart,
                    db::CatalogueStats &stats)
{
    const StatsChartInfo &info = StatsCharts().at(std::size_t(chart));
    // Only this chart's slot is overwritten, so counts for several charts can build up in one
    // CatalogueStats.
    if (info.kind)
        stats.perValue[std::size_t(*info.kind)] =
            db::ReadValueCounts(transaction, scope, *info.kind);
    else
        stats.histograms[std::size_t(info.histogram)] =
            db::ReadHistogram(transaction, scope, info.histogram);
}

QStringList StatsChartStatements(const db::StatsScope &scope, int chart)
{
    const StatsChartInfo &info = StatsCharts().at(std::size_t(chart));
    // The choice matches ReadStatsChart, so the statements listed are the ones it would run.
    return info.kind ? db::ValueCountsStatements(scope, *info.kind)
                     : db::HistogramStatements(scope, info.histogram);
}

QString StatsFiguresTsv(const db::StatsFigures &figures, const QLocale &locale)
{
    const QLocale plain = spreadsheetLocale(locale);
    QString text;
    // The rows are formatted with the plain locale, and a missing value becomes an empty cell
    // rather than a dash.
    for (const StatsFigureRow &row : StatsFigureRows(figures, plain))
        text += row.label + QLatin1Char('\t') +
                (row.text == QString::fromUtf16(Dash) ? QString() : row.text) + QLatin1Char('\n');
    return text;
}

QString StatsChartTsv(const db::CatalogueStats &stats, int chart, const QLocale &locale)
{
    const QLocale plain = spreadsheetLocale(locale);
    const StatsChartInfo &info = StatsCharts().at(std::size_t(chart));
    // The header row is the chart's label heading followed by "Records".
    QString text = QLatin1String(info.labelHeading) + QStringLiteral("\tRecords\n");
    for (const StatsChartRow &row : StatsChartRows(stats, chart, plain))
        text += row.label + QLatin1Char('\t') + QString::number(row.count) + QLatin1Char('\n');
    return text;
}
