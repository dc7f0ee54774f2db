#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

struct CatalogueNodeData;

namespace report {

struct ReportData;

enum class ItemKind { ColumnHeads, GroupHeading, Record, Totals, Empty };

// One thing on a page, with its place in the page body.
struct PlacedItem {
    ItemKind kind = ItemKind::Record;
    int group = -1;
    int record = -1;
    qreal top = 0;
    qreal height = 0;
    bool continued = false; // a group heading repeated on the page its group goes on to
};

struct ReportPage {
    std::vector<PlacedItem> items;
};

// The heights the plan works with, in the device's units.
struct PlanMeasures {
    qreal body = 0;        // height of a page's body
    qreal columnHeads = 0; // above the records of every page; 0 for none
    qreal heading = 0;     // a group heading (grouped views only)
    qreal spacing = 0;     // between two records
    qreal totals = 0;
    qreal empty = 0;
    std::function<qreal(const CatalogueNodeData &)> record;
};

// What goes on which page. A record is never split: one that does not fit on the rest of a page
// starts the next one (a record taller than a whole body gets a page of its own and is cut there).
// A group heading never ends a page without a record below it, and a group that goes on to
// another page repeats its heading there. The totals come last, on the last page.
std::vector<ReportPage> PlanPages(const ReportData &data, const PlanMeasures &measures);

} // namespace report
