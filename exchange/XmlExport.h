#pragma once

#include <QString>

namespace db {
struct CatalogueSession;
}
struct ViewChoices;

namespace exchange {

class ProgressReporter;

// Writes the records that `recordListSql` (a record list of the query builder) selects to `path`.
// Commits MainTransaction first so the file holds every change made so far, reads through
// ExportQuery and ends ExportTransaction, so a later export sees later changes. A stored JPEG is
// written as it is; pictures of other formats are encoded as baseline JPEG, quality 90; one that
// does not decode is left out. With `bottles` a record with a stored bottle state gets it after
// its picture; without, the file is the format every version has written. Throws XmlError
// for a file that cannot be written and DbError for the catalogue. Returns the records written;
// `leftOut`, when given, receives the number of characters left out because XML cannot carry them.
int ExportXmlFile(db::CatalogueSession &s, const QString &recordListSql, const QString &path,
                  ProgressReporter *progress = nullptr, qint64 *leftOut = nullptr,
                  bool bottles = false);

// The records of the current view, flat whatever the grouping, in its sort order.
int ExportXmlFile(db::CatalogueSession &s, const ViewChoices &choices, const QString &path,
                  ProgressReporter *progress = nullptr, qint64 *leftOut = nullptr,
                  bool bottles = false);

} // namespace exchange
