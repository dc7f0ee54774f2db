#pragma once

#include "ViewChoices.h"

#include <QString>

// The catalogue statements, composed from the view choices:
//  - groupSelector < 0: the record list (search, filters and sort; also used by the exports);
//  - groupSelector >= 0, withinGroup false: one row per value of choices.GroupField (vid, val,
//    vcount), ordered by value;
//  - groupSelector >= 0, withinGroup true: the records of the group with lookup id groupId
//    (a negative id: the records without a lookup row).
// Pure text: the find text reaches the statement only as a quoted literal (text fields) or as a
// whole number (other fields). Out-of-range choices are treated as their defaults.
QString BuildCatalogueQuery(const ViewChoices &choices, int groupSelector, bool withinGroup,
                            int groupId);

// One record with the record list's columns when it matches the choices' search and filters (no
// row when it does not), unordered. Grouped, it also gives the record's group id as "Agroupid"
// (the lookup row's id, NULL without one), and its group value is the record column of the group
// field.
QString BuildRecordQuery(const ViewChoices &choices, qint32 wid);
inline constexpr const char *RecordGroupIdColumn = "Agroupid";

// The parts the statement is made of, for callers that show or test them.
QString CatalogueSearchCondition(const ViewChoices &choices);
QString CatalogueCondition(const ViewChoices &choices); // search and filters joined by " AND "
QString CatalogueOrder(const ViewChoices &choices);
// The record statements' FROM clause (whisky with its lookup tables joined under their own
// names), for statements that describe the records the choices select with CatalogueCondition.
QString CatalogueFrom();
// The same with only the lookup table that the condition of `choices` names joined (none unless
// it searches a lookup field), for aggregates that read no lookup value themselves.
QString CatalogueFrom(const ViewChoices &choices);
