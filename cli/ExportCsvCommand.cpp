/*
 * Implements the export-csv subcommand. It starts from the CSV settings in the window's settings
 * file, where the default field list is every exportable field, and lets each given option replace
 * one of those settings. It then opens the catalogue read-only and hands the session, default view
 * choices and settings to the shared CSV exporter, with progress shown on a terminal.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueField.h>
#include <CsvExport.h>
#include <ViewChoices.h>

namespace cli {

int runExportCsv(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("fields"),
         QStringLiteral("The fields in file column order, by number or name, joined by \",\"."),
         QStringLiteral("LIST")},
        {QStringLiteral("delimiter"), QStringLiteral("The delimiter character."),
         QStringLiteral("CHAR")},
        {QStringLiteral("qualifier"),
         QStringLiteral("The text qualifier character; empty for none."), QStringLiteral("CHAR")},
        {QStringLiteral("header"), QStringLiteral("Writes a header line of field names.")},
    });
    parseArguments(
        parser, arguments,
        QStringLiteral("Writes every record to a CSV file, sorted by name, the same bytes the "
                       "window's export writes. Without options the CSV settings of the "
                       "window's settings file apply, else every field, \";\" and '\"'. FILE "
                       "is created or replaced. Never changes the catalogue."),
        {QStringLiteral("CATALOGUE"), QStringLiteral("FILE")});
    const QString path = parser.positionalArguments().at(0);
    const QString file = parser.positionalArguments().at(1);
    // The stored settings are loaded first so that options override them one by one; an option
    // left out keeps the stored value.
    exchange::CsvSettings settings =
        storedCsvSettings(QList<int>(CsvExportFields.begin(), CsvExportFields.end()));
    if (parser.isSet(QStringLiteral("fields")))
        settings.csvFields = fieldListArgument(parser.value(QStringLiteral("fields")));
    if (parser.isSet(QStringLiteral("delimiter")))
        settings.csvDelimiter = charArgument(parser.value(QStringLiteral("delimiter")));
    if (parser.isSet(QStringLiteral("qualifier")))
        settings.csvQualifier = charArgument(parser.value(QStringLiteral("qualifier")));
    // Assigned whether or not the option is given, so without --header no header line is written,
    // even when the stored settings asked for one.
    settings.csvIgnoreHead = parser.isSet(QStringLiteral("header"));
    // Unlike the import, a qualifier alone is not enough. An empty --delimiter, or a stored null
    // delimiter, ends with exit code 1 before the catalogue is opened.
    if (settings.csvDelimiter.isNull())
        throw CliExit{ExitFailure, QStringLiteral("--delimiter: a delimiter is needed")};

    OpenCatalogue c = openCatalogue(path, Access::Read);
    const auto progress = terminalProgress();
    // Default ViewChoices carry no search text, so every record is passed to the exporter.
    exchange::ExportCsv(*c.session, ViewChoices{}, settings, file, progress.get());
    return ExitSuccess;
}

} // namespace cli
