/*
 * Implements the export-xml subcommand. It opens the catalogue read-only and writes every record
 * to an XML exchange file through the shared exporter, with default view choices and progress
 * shown on a terminal.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <ViewChoices.h>
#include <XmlExport.h>

namespace cli {

int runExportXml(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("bottle-state"),
                      QStringLiteral("Includes each record's stored bottle state.")});
    parseArguments(
        parser, arguments,
        QStringLiteral("Writes every record, pictures included, to an XML exchange file, the "
                       "same bytes the window's export writes for the catalogue sorted by "
                       "name. FILE is created or replaced. Never changes the catalogue."),
        {QStringLiteral("CATALOGUE"), QStringLiteral("FILE")});
    const QString path = parser.positionalArguments().at(0);
    const QString file = parser.positionalArguments().at(1);
    OpenCatalogue c = openCatalogue(path, Access::Read);
    const auto progress = terminalProgress();
    // The null argument is left unset here; --bottle-state only switches the last argument, which
    // adds each record's stored bottle state.
    exchange::ExportXmlFile(*c.session, ViewChoices{}, file, progress.get(), nullptr,
                            parser.isSet(QStringLiteral("bottle-state")));
    return ExitSuccess;
}

} // namespace cli
