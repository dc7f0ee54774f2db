#pragma once

#include <CatalogueSession.h>
#include <Services.h>
#include <CsvFormat.h>
#include <ImportTally.h>
#include <ProgressReporter.h>
#include <XmlImportMode.h>

#include <QCommandLineParser>
#include <QString>
#include <memory>
#include <optional>

namespace cli {

enum ExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

// Ends a subcommand with `code`; a non-empty message goes to stderr as one line.
struct CliExit {
    int code;
    QString message;
};

[[noreturn]] void failUsage(const QString &message);
// "FILE: cause", exit code 1.
[[noreturn]] void fail(const QString &file, const QString &cause);
// Fails for a catalogue on a server: the engine's backup and validation run where the file is,
// so `whatToDo` tells the user to do it there.
void refuseServerCatalogue(const QString &path, const QString &whatToDo);

void printOut(const QString &text);
void printError(const QString &line);

// Runs a subcommand and turns whatever ends it (CliExit, an engine or file error, anything else)
// into its exit code and one line on stderr.
int runGuarded(int (*run)(const QStringList &), const QStringList &arguments);

// Parses a subcommand's arguments, which must hold the named positional ones (the first
// `required` of them when given, the rest optional). --help prints the subcommand's help and ends
// with 0; anything the parser refuses ends with 2.
void parseArguments(QCommandLineParser &parser, const QStringList &arguments,
                    const QString &description, const QStringList &positional,
                    qsizetype required = -1);

// SYSDBA, and the password of the environment when it has one (the embedded engine ignores it).
db::Credentials catalogueCredentials();

// The schema version this program writes (from its own version, as the window computes it).
int ProgramSchemaVersion();

enum class Access {
    Read,  // the file must exist; it is never upgraded
    Write, // created when missing, upgraded when older, as opening it in the window does
};

// An open catalogue. A file the window (or another tool) holds open is refused with a plain
// "is open in another Drammery process"; other engine failures carry the engine's text.
struct OpenCatalogue {
    std::unique_ptr<db::CatalogueSession> session;
    bool created = false;
    int storedVersion = 0; // before any upgrade
};
OpenCatalogue openCatalogue(const QString &path, Access access);

// Removes a catalogue this run created, after a failure left nothing worth keeping.
void discardCreatedCatalogue(OpenCatalogue &catalogue, const QString &path);

// The user's settings file, read only: the window's settings in its installed place.
QString userSettingsPath();
// The CSV choices stored there, or the defaults (every field, ";" and a double quote).
exchange::CsvSettings storedCsvSettings(const QList<int> &everyField);
// The XML import modes stored there, or "set if empty" for every entry.
exchange::XmlImportModes storedXmlModes();

// A catalogue field named on the command line by its number or display name; exit 1 otherwise.
int fieldArgument(const QString &value, const QString &option);
// A CSV field list: catalogue fields and the bottle values after them.
QList<int> fieldListArgument(const QString &value);
// A delimiter or qualifier option: its first character; an empty value means none.
QChar charArgument(const QString &value);

// The --duplicates option of an import: what it does with a record the catalogue already holds.
// Merging is offered where the import can merge (`canMerge`), and is then the default, as in the
// window; a value not offered ends with 2.
QCommandLineOption duplicatesOption(bool canMerge);
exchange::DuplicateChoice duplicatesArgument(const QCommandLineParser &parser, bool canMerge);

// Progress on stderr when stderr is a terminal; nothing otherwise.
std::unique_ptr<exchange::ProgressReporter> terminalProgress();
// The same for a backup or restore: the rows done so far, from the engine's verbose lines.
db::ServiceLines serviceProgress(const QString &label, qint64 total);

} // namespace cli
