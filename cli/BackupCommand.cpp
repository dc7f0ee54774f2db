#include "CliSupport.h"
#include "Subcommands.h"

#include <AppInfo.h>
#include <CatalogueBackup.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cli {

namespace {

// Where the window keeps its backups when installed, under the name the window gives them.
QString defaultBackupFile(const QString &catalogue)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(appinfo::Title + QStringLiteral("/backups"));
    if (!QDir().mkpath(folder))
        fail(folder, QStringLiteral("cannot be created"));
    return QDir(folder).filePath(
        QFileInfo(catalogue).completeBaseName() + u' ' +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
        QStringLiteral(".fbk"));
}

} // namespace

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
    qint64 rows = 0;
    {
        // Refuses a file that is not a catalogue, or one another process holds, in plain words.
        OpenCatalogue c = openCatalogue(path, Access::Read);
        c.session->CatalogueDb.disconnect();
    }
    rows = db::ReadCatalogueMark(path, catalogueCredentials()).rows;
    const QString file = positional.size() > 1 ? positional.at(1) : defaultBackupFile(path);
    try {
        db::BackupCatalogue(path, file, catalogueCredentials(),
                            serviceProgress(QStringLiteral("Backing up, rows"), rows));
    } catch (const db::DbError &e) {
        fail(path, e.message());
    }
    printOut(QStringLiteral("%1: backed up to %2\n").arg(path, file));
    return ExitSuccess;
}

} // namespace cli
