#include "CliSupport.h"
#include "Subcommands.h"

#include <DbError.h>

namespace cli {

namespace {

// Reads every row of every table of the catalogue, notes and pictures included, so the engine
// visits each data and blob page; a damaged page fails the read with the engine's text.
void readEverything(db::CatalogueSession &s)
{
    QStringList statements{
        QStringLiteral(
            R"(SELECT COUNT(*), SUM(OCTET_LENGTH("nose") + OCTET_LENGTH("taste") + )"
            R"(OCTET_LENGTH("finish") + OCTET_LENGTH("comment") + OCTET_LENGTH("url")) FROM whisky)"),
        QStringLiteral(R"(SELECT COUNT(*), SUM(OCTET_LENGTH("imgdata")) FROM images)"),
    };
    // Every table of the file, whichever version made it.
    s.ExportQuery.setSql(
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
    for (s.ExportQuery.open(); !s.ExportQuery.eof(); s.ExportQuery.next())
        statements << QStringLiteral(R"(SELECT COUNT(*) FROM "%1")")
                          .arg(s.ExportQuery.asString(0).replace(u'"', QLatin1String("\"\"")));
    s.ExportQuery.close();
    for (const QString &sql : statements) {
        s.ExportQuery.setSql(sql);
        s.ExportQuery.open();
        s.ExportQuery.close();
    }
    s.ExportTransaction.rollback();
}

} // namespace

int runCheck(const QStringList &arguments)
{
    QCommandLineParser parser;
    parseArguments(
        parser, arguments,
        QStringLiteral("Opens the catalogue read-only, reports its schema version and whether "
                       "the engine reads every record, note, picture and list. Exit 0 when "
                       "it is sound. Never upgrades the file."),
        {QStringLiteral("CATALOGUE")});
    const QString path = parser.positionalArguments().at(0);
    OpenCatalogue c = openCatalogue(path, Access::Read);
    printOut(QStringLiteral("%1: schema version %2").arg(path, QString::number(c.storedVersion)));
    if (c.storedVersion < ProgramSchemaVersion())
        printOut(
            QStringLiteral(" (older than this program's %1; opening it in Drammery upgrades it)")
                .arg(ProgramSchemaVersion()));
    printOut(QStringLiteral("\n"));
    try {
        readEverything(*c.session);
    } catch (const db::DbError &e) {
        c.session->ExportQuery.close();
        c.session->ExportTransaction.rollbackQuietly();
        fail(path, QStringLiteral("not sound: %1").arg(e.message()));
    }
    printOut(QStringLiteral("%1: sound\n").arg(path));
    return ExitSuccess;
}

} // namespace cli
