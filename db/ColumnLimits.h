#pragma once

#include <QHash>
#include <QString>

namespace db {

struct CatalogueSession;

// What a column can hold, as the catalogue's schema declares it.
struct ColumnLimit {
    bool number = false; // a whole or scaled number
    int scale = 0;       // digits after the decimal point
    double max = 0;      // the largest value
    int characters = 0;  // a text column: the characters it holds
};

// Keyed by table and column as the schema spells them: "WHISKY.name".
using ColumnLimits = QHash<QString, ColumnLimit>;

// Reads the column types of every table of the open catalogue from the system tables, in a
// transaction of its own (the user's pending work stays untouched). Empty when no catalogue is
// connected.
ColumnLimits ReadColumnLimits(CatalogueSession &s);

} // namespace db
