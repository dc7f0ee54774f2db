#pragma once

#include <CatalogueStats.h>
#include <ViewChoices.h>

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The records the main window shows under `choices`, for the aggregate statements.
db::StatsScope StatsScopeOf(const ViewChoices &choices);

// "All 10,000 records", "1,710 records where Name contains glen", with the filters in force
// after it ("... (owned, tasted)").
QString StatsCaption(const ViewChoices &choices, qint64 records, const QLocale &locale = {});

// The figures as label and shown text, in the order they are listed.
struct StatsFigureRow {
    QString label;
    QString text;
    QString note; // how many records an average is taken over
};
std::vector<StatsFigureRow> StatsFigureRows(const db::StatsFigures &figures,
                                            const QLocale &locale = {});

// The charts the window offers: records per value of a lookup field, or a histogram.
struct StatsChartInfo {
    const char *title;
    const char *labelHeading; // first column of the chart's table
    std::optional<db::LookupKind> kind;
    db::StatsHistogram histogram;
};
inline constexpr int StatsLargestValues = 15;
const std::vector<StatsChartInfo> &StatsCharts();

// One bar of a chart. A per-value bar that stands for one lookup value carries it, so a click can
// search for it; "Other" and the records without a value do not.
struct StatsChartRow {
    QString label;
    qint64 count = 0;
    std::optional<QString> value;
};
std::vector<StatsChartRow> StatsChartRows(const db::CatalogueStats &stats, int chart,
                                          const QLocale &locale = {});

// Reads the counts `chart` shows into `stats` (its per-value counts or its histogram), in
// `transaction`; the statements it runs, for callers that time them.
void ReadStatsChart(db::Transaction &transaction, const db::StatsScope &scope, int chart,
                    db::CatalogueStats &stats);
QStringList StatsChartStatements(const db::StatsScope &scope, int chart);

// Tab-separated text for a spreadsheet: numbers without group separators, one row per line.
QString StatsFiguresTsv(const db::StatsFigures &figures, const QLocale &locale = {});
QString StatsChartTsv(const db::CatalogueStats &stats, int chart, const QLocale &locale = {});
