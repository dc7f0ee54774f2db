#pragma once

#include <CatalogueNode.h>
#include <ViewChoices.h>

#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Connection;
}
namespace exchange {
class ProgressReporter;
}

namespace report {

// What the records of a report are drawn in.
enum class ReportLayout { Inventory, Cards };

struct ReportOptions {
    ReportLayout layout = ReportLayout::Inventory;
    bool thumbnails = false; // inventory only; cards always show their picture
};

// The money of a set of records: only a price above 0 counts as one.
struct ReportSum {
    int records = 0;
    int priced = 0;
    double value = 0;

    int unpriced() const { return records - priced; }
    void add(const CatalogueNodeData &record);
};

// One group of a grouped view, or the one unnamed group of an ungrouped one.
struct ReportGroup {
    QString label;
    std::vector<CatalogueNodeData> records;
    ReportSum sum;
};

// The records a report shows, in the window's order, with the facts of its page headers.
struct ReportData {
    QString title; // the catalogue's name
    QDate date;
    bool grouped = false;
    std::vector<ReportGroup> groups;

    ReportSum total() const;
    bool isEmpty() const { return total().records == 0; }
};

// The catalogue name a report is headed with: the file name without its folder and extension.
QString CatalogueTitle(const QString &path);

// Reads the records the choices select with the window's own statements (the group list, then
// each group's records in the tree's order), in a read snapshot of its own that it ends before it
// returns. Notes are read only when `withNotes`. False when the user cancelled through `progress`
// (which may be null). Throws db::DbError.
bool ReadReportData(db::Connection &connection, const ViewChoices &choices, bool withNotes,
                    exchange::ProgressReporter *progress, ReportData &data);

} // namespace report
