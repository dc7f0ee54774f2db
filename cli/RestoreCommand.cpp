/*
 * Restores a backup file into a catalogue path, reporting progress as restored rows, then reads
 * the new catalogue's record count and prints it in one line. An engine error from the restore
 * goes to fail with the target path, and the count is read only after RestoreCatalogue has
 * returned.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueBackup.h>

namespace cli {

int runRestore(const QStringList &arguments)
{
    QCommandLineParser parser;
    parseArguments(parser, arguments,
                   QStringLiteral("Restores a backup into a new catalogue file, checks it with "
                                  "the engine's validation and only then gives it its name. "
                                  "Never replaces a file; a restore that fails leaves nothing "
                                  "behind."),
                   {QStringLiteral("BACKUP"), QStringLiteral("CATALOGUE")});
    const QString backup = parser.positionalArguments().at(0);
    const QString path = parser.positionalArguments().at(1);
    try {
        db::RestoreCatalogue(backup, path, catalogueCredentials(),
                             serviceProgress(QStringLiteral("Restoring, rows"), 0));
    } catch (const db::DbError &e) {
        fail(path, e.message());
    }
    const qint64 records = db::ReadCatalogueMark(path, catalogueCredentials()).records;
    printOut(QStringLiteral("%1: restored from %2, %3 records\n")
                 .arg(path, backup, QString::number(records)));
    return ExitSuccess;
}

} // namespace cli
