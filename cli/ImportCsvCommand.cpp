/*
 * Implements the import-csv subcommand. Every option is parsed and checked, falling back on the
 * stored CSV settings (the import fields by default), before the catalogue is opened for writing.
 * A bad argument therefore never creates or upgrades a file. The CSV importer then runs on the
 * session. If it throws, a catalogue created by this run is removed and the error is rethrown for
 * runGuarded to report.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueField.h>
#include <CsvImport.h>
#include <FieldTable.h>

#include <QFileInfo>

namespace cli {

int runImportCsv(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions({
        duplicatesOption(false),
        {QStringLiteral("fields"),
         QStringLiteral("The field of each file column, by number or name, joined by \",\"."),
         QStringLiteral("LIST")},
        {QStringLiteral("delimiter"), QStringLiteral("The delimiter character."),
         QStringLiteral("CHAR")},
        {QStringLiteral("qualifier"),
         QStringLiteral("The text qualifier character; empty for none."), QStringLiteral("CHAR")},
        {QStringLiteral("ignore-header"), QStringLiteral("Skips the first line.")},
    });
    parseArguments(
        parser, arguments,
        QStringLiteral("Adds one record for every line of a CSV file, as the window's import "
                       "does: all or nothing. Without options the CSV settings of the "
                       "window's settings file apply, else the fields Name to Color, \";\" "
                       "and '\"'. A CATALOGUE that does not exist is created; an older one "
                       "is upgraded."),
        {QStringLiteral("CATALOGUE"), QStringLiteral("FILE")});
    const QString path = parser.positionalArguments().at(0);
    const QString file = parser.positionalArguments().at(1);
    // Merging is not offered for CSV, so --duplicates accepts only the non-merging choices, and
    // any other value ends with exit code 2.
    const exchange::DuplicateChoice duplicates = duplicatesArgument(parser, false);
    exchange::CsvSettings settings =
        storedCsvSettings(QList<int>(CsvImportFields.begin(), CsvImportFields.end()));
    if (parser.isSet(QStringLiteral("fields")))
        settings.csvFields = fieldListArgument(parser.value(QStringLiteral("fields")));
    // Only a list given with --fields is checked; a stored list is used as it is. Entries for
    // which db::fieldOf yields nothing, such as bottle values, skip the check. A catalogue field
    // not marked csvImport ends with exit code 1, naming its display name.
    for (int f : settings.csvFields)
        if (parser.isSet(QStringLiteral("fields")) && db::fieldOf(f) &&
            !db::fieldInfo(db::Field(f)).csvImport)
            throw CliExit{ExitFailure,
                          QStringLiteral("--fields: \"%1\" cannot be imported from CSV")
                              .arg(QLatin1String(db::fieldInfo(db::Field(f)).displayName))};
    if (parser.isSet(QStringLiteral("delimiter")))
        settings.csvDelimiter = charArgument(parser.value(QStringLiteral("delimiter")));
    if (parser.isSet(QStringLiteral("qualifier")))
        settings.csvQualifier = charArgument(parser.value(QStringLiteral("qualifier")));
    settings.csvIgnoreHead = parser.isSet(QStringLiteral("ignore-header"));
    // The import can work with a qualifier alone, so it only ends with exit code 1 when both
    // characters are null. For example, an empty --delimiter together with a qualifier passes.
    if (settings.csvDelimiter.isNull() && settings.csvQualifier.isNull())
        throw CliExit{ExitFailure,
                      QStringLiteral("--delimiter: a delimiter or a qualifier is needed")};
    // The input is checked before the catalogue is opened, so a missing file cannot leave a newly
    // created empty catalogue behind.
    if (!QFileInfo(file).isFile())
        fail(file, QStringLiteral("no such file"));

    OpenCatalogue c = openCatalogue(path, Access::Write);
    const auto progress = terminalProgress();
    try {
        exchange::ImportCsv(*c.session, settings, file, progress.get(), duplicates);
    } catch (...) {
        discardCreatedCatalogue(c, path);
        throw;
    }
    return ExitSuccess;
}

} // namespace cli
