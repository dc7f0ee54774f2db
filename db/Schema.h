#pragma once

#include "LookupKind.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

struct CatalogueSession;

// One statement of the creation script: a definition goes through the script runner; a commit
// point ends the transaction after the statement.
struct SchemaStep {
    QString sql;
    bool definition = false;
    bool commitAfter = false;
};

// Statement texts shared by creation and upgrade; they are sent exactly as written here.
namespace schema {
QString createLookupTable(LookupKind kind);
QString createLookupIndex(LookupKind kind);
QString addForeignKey(const char *constraint, const char *column, const char *table,
                      const char *key);
QString addLookupForeignKey(LookupKind kind);
QString createGenerator(const char *keyColumn);
QString renameProcedure(LookupKind kind);
QString grantAll(const char *table);
QString grantExecute(LookupKind kind);
extern const char *const CreateWhiskyTable;
extern const char *const CreateOptionsTable;
extern const char *const CreateImagesTable;
extern const char *const DateAddedTrigger;
extern const char *const DateTastedTrigger;
extern const char *const BfybColumn;
} // namespace schema

// The creation script, statements 1 to 62 with their commit points.
std::vector<SchemaStep> CreationScript();

// Seed values of a new file, indexed by the first five lookup kinds.
extern const char *const SeedLists[5];

// Writes the options row and the seed lookup values in one transaction.
void SeedCatalogue(CatalogueSession &s, int version);

// Runs the creation script through MainQuery and DdlScript.
void RunCreationScript(CatalogueSession &s);

} // namespace db
