#include "CliSupport.h"
#include "Subcommands.h"

#include <BackupStore.h>
#include <CatalogueBackup.h>
#include <DataFolders.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace cli {

int runBackup(const QStringList &arguments)
{
    QCommandLineParser parser;
    parseArguments(parser, arguments,
                   QStringLiteral("Writes a backup of the catalogue in the engine's own backup "
                                  "format, which gbak also restores. Without FILE it goes to the "
                                  "backups folder under the catalogue's name, date and time. A "
                                  "backup that fails leaves nothing under FILE."),
                   {QStringLiteral("CATALOGUE"), QStringLiteral("[FILE]")}, 1);
    const QStringList positional = parser.positionalArguments();
    const QString path = positional.at(0);
    refuseServerCatalogue(path, QStringLiteral("back it up on the server"));
    {
        // Refuses a file that is not a catalogue, or one another process holds, in plain words.
        OpenCatalogue c = openCatalogue(path, Access::Read);
        c.session->CatalogueDb.disconnect();
    }
    const db::CatalogueMark mark = db::ReadCatalogueMark(path, catalogueCredentials());
    // The window's backups folder when installed.
    BackupStore store(BackupsFolder(DataFolders{}, false));
    if (positional.size() < 2 && !QDir().mkpath(store.folder()))
        fail(store.folder(), QStringLiteral("cannot be created"));
    BackupEntry entry;
    entry.catalogue = path;
    entry.written = QDateTime::currentDateTime();
    entry.records = mark.records;
    entry.automatic = false;
    entry.file =
        positional.size() > 1 ? positional.at(1) : store.newBackupFile(path, entry.written);
    const QString &file = entry.file;
    try {
        db::BackupCatalogue(path, file, catalogueCredentials(),
                            serviceProgress(QStringLiteral("Backing up, rows"), mark.rows));
    } catch (const db::DbError &e) {
        fail(path, e.message());
    }
    try {
        // Noted as the window notes its own: listed for a restore with its record count, and
        // the window's backup at closing knows nothing changed since. Never rotated away.
        store.record(entry, mark.fingerprint, 0);
    } catch (const db::DbError &e) {
        printError(QStringLiteral("%1: written, but not noted in the backups list: %2")
                       .arg(file, e.message()));
    }
    printOut(QStringLiteral("%1: backed up to %2\n").arg(path, file));
    return ExitSuccess;
}

} // namespace cli
