#pragma once

#include "Connection.h"

#include <QString>
#include <functional>

namespace db {

struct CatalogueSession;

// Shows the "4:" report of a failed creation; the application installs one that opens a message
// box. Without one the failure is only returned as result 2.
using CreationFailureReporter = std::function<void(const QString &message)>;

int VersionToNumber(unsigned char width, const QString &text);

// 0 on success, 2 on failure. Throws DbError only when the folder of a new file cannot be created.
// A new file is built under a temporary name beside `path` and appears at `path` only once its
// schema, seed values and version are committed, readable by its owner alone; an interrupted
// creation leaves no file at `path`. Why an existing file did not open goes to `openFailure`.
int CreateOrOpenCatalogue(CatalogueSession &s, const QString &path, int version,
                          const Credentials &credentials,
                          const CreationFailureReporter &report = {},
                          QString *openFailure = nullptr);
// A file that is no catalogue, or is cut short, is refused before the engine attaches to it, since
// attaching writes to the file; the connection is then left as it was.
int OpenCatalogueFile(CatalogueSession &s, const QString &path, int version,
                      const Credentials &credentials, QString *failure = nullptr);
// Empty when the file at `path` can be given to the engine: it starts with a database header and
// holds every page its page inventory counts as used. Otherwise why not.
QString CatalogueFileProblem(const QString &path);
// The name a new catalogue is built under before it is moved to `path`.
QString CreationPathFor(const QString &path);
// Brings an older file forward; each step skips what an earlier interrupted run already made.
void UpgradeCatalogueSchema(CatalogueSession &s, int version);

} // namespace db
