#pragma once

#include <QString>

namespace db {
struct CatalogueSession;
}

namespace bench {

// What a generated catalogue holds: values spread over the seven lookup lists, notes of realistic
// length in a share of the records, links, flags, dates, and a share of records with a JPEG
// picture.
struct CatalogueSpec {
    int records = 10000;
    double notesShare = 0.6;
    double pictureShare = 0.0;
    int pictureWidth = 1200;
    int pictureHeight = 900;
    unsigned seed = 1;
};

// Creates a new catalogue file at `path` (it must not exist) and fills it through the db layer.
void makeCatalogue(const QString &path, const CatalogueSpec &spec);

// Fills an open catalogue (used by makeCatalogue and by benchmarks that make their own).
void fillCatalogue(db::CatalogueSession &s, const CatalogueSpec &spec);

} // namespace bench
