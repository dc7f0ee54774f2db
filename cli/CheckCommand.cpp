/*
 * Implements the check subcommand: it opens the catalogue read-only to learn its stored schema
 * version and prints it, noting when the file is older than this program. It then runs the
 * engine's validation and fails with the findings when the file is not sound.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueBackup.h>
#include <DbError.h>

namespace cli {

int runCheck(const QStringList &arguments)
{
    QCommandLineParser parser;
    parseArguments(
        parser, arguments,
        QStringLiteral("Opens the catalogue read-only, reports its schema version and runs "
                       "the engine's validation of every page (nothing repaired). Exit 0 when "
                       "it is sound. Never upgrades the file."),
        {QStringLiteral("CATALOGUE")});
    const QString path = parser.positionalArguments().at(0);
    refuseServerCatalogue(path, QStringLiteral("check it on the server"));
    int version = 0;
    {
        // Read access refuses a missing, unreadable or locked file, or one that is not a
        // catalogue, before anything is printed.
        OpenCatalogue c = openCatalogue(path, Access::Read);
        version = c.storedVersion;
        // Detached before the validation, so that nothing of ours is attached to the file.
        c.session->CatalogueDb.disconnect();
    }
    printOut(QStringLiteral("%1: schema version %2").arg(path, QString::number(version)));
    if (version < ProgramSchemaVersion())
        printOut(
            QStringLiteral(" (older than this program's %1; opening it in Drammery upgrades it)")
                .arg(ProgramSchemaVersion()));
    printOut(QStringLiteral("\n"));
    const db::CheckResult result = db::CheckCatalogue(path, catalogueCredentials());
    // Findings are joined with "; " into one message; fail throws, so the sound line is printed
    // only for a sound file.
    if (!result.sound)
        fail(path, QStringLiteral("not sound: %1; restore the newest backup")
                       .arg(result.findings.join(QStringLiteral("; "))));
    printOut(QStringLiteral("%1: sound\n").arg(path));
    return ExitSuccess;
}

} // namespace cli
