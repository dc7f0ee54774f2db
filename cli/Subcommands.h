#pragma once

#include <QStringList>
#include <span>

namespace cli {

// One subcommand of drammery-cli. `run` gets the subcommand's arguments with "drammery-cli NAME"
// in front, as a parser expects them, and returns the exit code.
struct Subcommand {
    const char *name;
    const char *summary; // one line of the tool's --help
    int (*run)(const QStringList &arguments);
};

// Every subcommand, in the order --help lists them. A new one brings its own file and one row.
std::span<const Subcommand> subcommands();

int runBackup(const QStringList &arguments);
int runCheck(const QStringList &arguments);
int runList(const QStringList &arguments);
int runStats(const QStringList &arguments);
int runExportXml(const QStringList &arguments);
int runExportCsv(const QStringList &arguments);
int runImportXml(const QStringList &arguments);
int runImportCsv(const QStringList &arguments);
int runReport(const QStringList &arguments);
int runRestore(const QStringList &arguments);

} // namespace cli
