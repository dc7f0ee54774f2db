/*
 * Holds the fixed table of subcommands, each with a name, a one-line summary and the function that
 * runs it, and hands it out as a read-only span. The row order is both the order --help lists them
 * in and the order dispatch searches for a name.
 */
#include "Subcommands.h"

#include <array>

namespace cli {

namespace {

// Sized by its rows, so adding one touches nothing else.
constexpr auto Table = std::to_array<Subcommand>({
    {"list", "The records the window shows for a search, as text or JSON.", runList},
    {"stats", "Counts, prices and ratings of the catalogue.", runStats},
    {"check", "Reports the schema version and runs the engine's validation of the file.", runCheck},
    {"backup", "Writes a backup in the engine's format (gbak restores it too).", runBackup},
    {"restore", "Restores a backup into a new catalogue file, checked before it is named.",
     runRestore},
    {"export-xml", "Writes every record to an XML exchange file.", runExportXml},
    {"export-csv", "Writes every record to a CSV file.", runExportCsv},
    {"import-xml", "Merges an XML exchange file into the catalogue, all or nothing.", runImportXml},
    {"import-csv", "Adds the records of a CSV file to the catalogue, all or nothing.",
     runImportCsv},
    {"report", "Writes what the window shows as a PDF report, inventory or cards.", runReport},
});

} // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const Subcommand> subcommands() { return Table; }

} // namespace cli
