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
int CreateOrOpenCatalogue(CatalogueSession &s, const QString &path, int version,
                          const Credentials &credentials,
                          const CreationFailureReporter &report = {});
int OpenCatalogueFile(CatalogueSession &s, const QString &path, int version,
                      const Credentials &credentials);
// Brings an older file forward; each step skips what an earlier interrupted run already made.
void UpgradeCatalogueSchema(CatalogueSession &s, int version);

} // namespace db
