/*
 * Reads catalogue-wide statistics in one read-only snapshot and prints them either as the
 * Statistics window's text or as JSON. runStats opens the catalogue and readStats fills a single
 * CatalogueStats. json or text then turns that one result into output, so both forms describe the
 * same snapshot. Both forms take their charts from StatsCharts, one entry per chart in that order.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <StatsText.h>
#include <UserLocale.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

db::CatalogueStats readStats(db::CatalogueSession &s)
{
    // One snapshot for every pass, rolled back: nothing is written.
    db::Transaction &read = s.ExportTransaction;
    read.start();
    // A default ViewChoices gives the scope, the same default that text uses for its caption.
    db::CatalogueStats stats = db::ReadCatalogueStats(read, StatsScopeOf(ViewChoices()));
    read.rollback();
    return stats;
}

// An empty optional becomes JSON null, so an average or a price per litre that is missing shows as
// null rather than 0.
QJsonValue number(const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(); }

QJsonObject figuresJson(const db::StatsFigures &f)
{
    return {
        {QStringLiteral("records"), f.records},
        {QStringLiteral("wished"), f.wished},
        {QStringLiteral("tasted"), f.tasted},
        {QStringLiteral("bookmarked"), f.bookmarked},
        {QStringLiteral("priced"), f.priced},
        {QStringLiteral("totalPrice"), f.totalPrice},
        {QStringLiteral("averagePrice"), number(f.averagePrice)},
        {QStringLiteral("rated"), f.rated},
        {QStringLiteral("averageRating"), number(f.averageRating)},
        {QStringLiteral("aged"), f.aged},
        {QStringLiteral("averageAge"), number(f.averageAge)},
        {QStringLiteral("withStrength"), f.withStrength},
        {QStringLiteral("averageStrength"), number(f.averageStrength)},
        {QStringLiteral("pricePerLitre"), number(f.pricePerLitre)},
    };
}

// Every value of a per-value chart (none folded into "Other"), every band of a histogram.
QJsonObject chartJson(const db::CatalogueStats &stats, const StatsChartInfo &info, int chart)
{
    QJsonArray rows;
    // A chart with a lookup kind lists each value with its record count, and a null value is
    // written as JSON null. A chart without a kind is a histogram, and each band takes its label
    // from the text row at the same index.
    if (info.kind) {
        for (const db::ValueCount &v : stats.values(*info.kind))
            rows.append(QJsonObject{{QStringLiteral("value"), v.isNull ? QJsonValue() : v.value},
                                    {QStringLiteral("records"), v.count}});
    } else {
        const std::vector<StatsChartRow> labels = StatsChartRows(stats, chart, QLocale::c());
        const auto &bands = stats.bands(info.histogram);
        for (std::size_t i = 0; i < bands.size(); ++i)
            rows.append(QJsonObject{{QStringLiteral("label"), labels[i].label},
                                    {QStringLiteral("low"), bands[i].low},
                                    {QStringLiteral("high"), number(bands[i].high)},
                                    {QStringLiteral("records"), bands[i].count}});
    }
    // The title and heading are C strings from the chart list, read as Latin-1.
    return {{QStringLiteral("title"), QLatin1String(info.title)},
            {QStringLiteral("heading"), QLatin1String(info.labelHeading)},
            {QStringLiteral("rows"), rows}};
}

QString json(const db::CatalogueStats &stats)
{
    const db::StatsFigures &f = stats.figures;
    QJsonArray distilleries;
    for (const db::ValueCount &v : stats.values(db::LookupKind::Distillery))
        distilleries.append(QJsonObject{{QStringLiteral("distillery"), v.value},
                                        {QStringLiteral("records"), v.count}});
    QJsonArray charts;
    // Each chart's position in StatsCharts is also the index that chartJson passes on to
    // StatsChartRows.
    for (std::size_t c = 0; c < StatsCharts().size(); ++c)
        charts.append(chartJson(stats, StatsCharts()[c], int(c)));
    // The first keys are those of earlier versions, kept for scripts that read them.
    const QJsonObject o{
        {QStringLiteral("records"), f.records},
        {QStringLiteral("wished"), f.wished},
        {QStringLiteral("priced"), f.priced},
        {QStringLiteral("priceSum"), f.totalPrice},
        {QStringLiteral("rated"), f.rated},
        {QStringLiteral("averageRating"), number(f.averageRating)},
        {QStringLiteral("distilleries"), distilleries},
        {QStringLiteral("figures"), figuresJson(f)},
        {QStringLiteral("charts"), charts},
    };
    // The document is written indented and converted from UTF-8 back to a QString for printOut.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// The window's caption, figures and charts, numbers without group separators.
QString text(const db::CatalogueStats &stats)
{
    const QLocale plain = QLocale::c();
    QString out = StatsCaption(ViewChoices(), stats.figures.records, plain) + u'\n';
    for (const StatsFigureRow &row : StatsFigureRows(stats.figures, plain)) {
        // Each figure prints as "label: text", with its note in brackets when it has one.
        out += QStringLiteral("%1: %2").arg(row.label, row.text);
        if (!row.note.isEmpty())
            out += QStringLiteral(" (%1)").arg(row.note);
        out += u'\n';
    }
    for (std::size_t c = 0; c < StatsCharts().size(); ++c) {
        const std::vector<StatsChartRow> rows = StatsChartRows(stats, int(c), plain);
        // An empty chart prints its title and " none" on one line; otherwise the title ends with a
        // colon and its rows follow.
        out += QStringLiteral("\n%1:%2\n")
                   .arg(QLatin1String(StatsCharts()[c].title),
                        rows.empty() ? QStringLiteral(" none") : QString());
        for (const StatsChartRow &row : rows)
            out += QStringLiteral("  %1  %2\n")
                       .arg(QString::number(row.count).rightJustified(7), row.label);
    }
    return out;
}

} // namespace

int runStats(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"),
                      QStringLiteral("Writes the figures and the counts of every chart as JSON.")});
    parseArguments(parser, arguments,
                   QStringLiteral("The figures and charts of the Statistics window for every "
                                  "record: counts, prices, ratings, ages and strengths, records "
                                  "per value of each list, and the histograms. Never changes "
                                  "the file."),
                   {QStringLiteral("CATALOGUE")});
    const QString path = parser.positionalArguments().at(0);
    OpenCatalogue c = openCatalogue(path, Access::Read);
    const db::CatalogueStats stats = readStats(*c.session);
    printOut(parser.isSet(QStringLiteral("json")) ? json(stats) : text(stats));
    return ExitSuccess;
}

} // namespace cli
