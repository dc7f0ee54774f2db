/*
 * Implements the import-xml subcommand. It builds one import mode per exchange entry: first the
 * stored modes, then --mode for every entry, then each --field for a single entry, so later
 * options win. The XML file is checked before the catalogue is opened for writing. The shared
 * importer then merges the file, and on any failure a catalogue created by this run is deleted
 * before the error is rethrown.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueField.h>
#include <XmlImport.h>

#include <QFileInfo>

namespace cli {

namespace {

// Compares case-sensitively against the three command-line words; any other value ends with exit
// code 1.
exchange::XmlImportMode modeArgument(const QString &value)
{
    if (value == QLatin1String("overwrite"))
        return exchange::XmlImportMode::Overwrite;
    if (value == QLatin1String("if-empty"))
        return exchange::XmlImportMode::SetIfEmpty;
    if (value == QLatin1String("skip"))
        return exchange::XmlImportMode::DontImport;
    throw CliExit{ExitFailure,
                  QStringLiteral("unknown mode \"%1\" (overwrite, if-empty or skip)").arg(value)};
}

// An entry of the import list by its name: the fields "Name" to "Color", Bookmark, Wish, Image,
// then the bottle values.
int entryArgument(const QString &name)
{
    // Matches case-insensitively against the importer's own entry names. The index returned
    // addresses the modes array directly, so "bookmark" and "Bookmark" select the same entry.
    for (int i = 0; i < exchange::XmlImportFieldCount; ++i)
        if (name.compare(exchange::XmlImportEntryName(i), Qt::CaseInsensitive) == 0)
            return i;
    throw CliExit{ExitFailure, QStringLiteral("--field: unknown field \"%1\"").arg(name)};
}

} // namespace

int runImportXml(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions({
        duplicatesOption(true),
        {QStringLiteral("mode"), QStringLiteral("overwrite, if-empty or skip, for every field."),
         QStringLiteral("MODE")},
        {QStringLiteral("field"),
         QStringLiteral(
             "The mode of one field (Name to Color, Bookmark, Wish, Image, Bottles owned, "
             "Bottle state, Opened, Fill level, Finished); may be repeated."),
         QStringLiteral("NAME=MODE")},
    });
    parseArguments(
        parser, arguments,
        QStringLiteral("Merges an XML exchange file into the catalogue field by field, as the "
                       "window's import does: all or nothing. Without --mode the modes of the "
                       "window's settings file apply, else if-empty. A CATALOGUE that does "
                       "not exist is created; an older one is upgraded."),
        {QStringLiteral("CATALOGUE"), QStringLiteral("FILE")});
    const QString path = parser.positionalArguments().at(0);
    const QString file = parser.positionalArguments().at(1);
    // Merging is offered for XML, and when --duplicates is absent it is the default.
    const exchange::DuplicateChoice duplicates = duplicatesArgument(parser, true);

    exchange::XmlImportModes modes = storedXmlModes();
    // --mode replaces every stored mode before the --field overrides apply. So "--mode skip
    // --field Name=overwrite" imports only the name.
    if (parser.isSet(QStringLiteral("mode")))
        modes.fill(modeArgument(parser.value(QStringLiteral("mode"))));
    for (const QString &item : parser.values(QStringLiteral("field"))) {
        // The last '=' splits the name from the mode. "Name=skip" gives eq 4, name "Name" and mode
        // "skip". "=skip" (eq 0) and "Name" (eq -1) are usage errors with exit code 2.
        const qsizetype eq = item.lastIndexOf(u'=');
        if (eq <= 0)
            failUsage(QStringLiteral("--field expects NAME=MODE, not \"%1\"").arg(item));
        modes[size_t(entryArgument(item.left(eq)))] = modeArgument(item.mid(eq + 1));
    }
    if (!QFileInfo(file).isFile())
        fail(file, QStringLiteral("no such file"));

    OpenCatalogue c = openCatalogue(path, Access::Write);
    const auto progress = terminalProgress();
    try {
        exchange::ImportXmlFile(*c.session, modes, file, progress.get(), duplicates);
    } catch (...) {
        discardCreatedCatalogue(c, path);
        throw;
    }
    return ExitSuccess;
}

} // namespace cli
