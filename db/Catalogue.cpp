#include "Catalogue.h"

#include "CatalogueSession.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>

namespace db {

int VersionToNumber(unsigned char width, const QString &text)
{
    QString t = text;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (t[i] != u'.')
            continue;
        const qsizetype after = t.size() - i - 1;
        t.remove(i, 1);
        if (width && after % width)
            t.insert(i, QString(width - after % width, u'0'));
    }
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (!ok || t.isEmpty() || t.startsWith(u'+') || t.startsWith(u'-'))
        return 0;
    return n;
}

int CreateOrOpenCatalogue(CatalogueSession &s, const QString &path, int version,
                          const Credentials &credentials, const CreationFailureReporter &report)
{
    if (QFileInfo::exists(path))
        return OpenCatalogueFile(s, path, version, credentials);
    s.CatalogueDb.disconnect();
    s.CatalogueDb.setCredentials(credentials);

    // The file is created exactly where asked, apostrophes included: the engine takes the path as
    // a parameter, not inside SQL text.
    const QFileInfo info(path);
    const QString folder = info.path();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Could not create directory: %1")
                          .arg(QDir::toNativeSeparators(folder) + QDir::separator()));
    try {
        s.CatalogueDb.setDatabaseName(path);
        s.CatalogueDb.createDatabase();
        RunCreationScript(s);
        SeedCatalogue(s, version);
        return 0;
    } catch (const DbError &e) {
        if (report)
            report(QStringLiteral("4:") + e.message());
        s.CatalogueDb.disconnect();
        return 2;
    }
}

int OpenCatalogueFile(CatalogueSession &s, const QString &path, int version,
                      const Credentials &credentials)
{
    try {
        s.CatalogueDb.disconnect();
        s.CatalogueDb.setDatabaseName(path);
        s.CatalogueDb.setCredentials(credentials);
        s.CatalogueDb.connect();
        UpgradeCatalogueSchema(s, version);
        return 0;
    } catch (const DbError &) {
        return 2;
    }
}

namespace {

bool exists(CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.open();
    const bool found = !s.MainQuery.eof();
    s.MainQuery.close();
    return found;
}

bool columnExists(CatalogueSession &s, const char *table, const char *column)
{
    return exists(s, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                    "'%1' AND RDB$FIELD_NAME = '%2'")
                         .arg(QLatin1String(table), QLatin1String(column)));
}

bool objectExists(CatalogueSession &s, const char *systemTable, const char *nameColumn,
                  const QString &name)
{
    return exists(s, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = '%3'")
                         .arg(QLatin1String(systemTable), QLatin1String(nameColumn), name));
}

bool tableExists(CatalogueSession &s, const char *table)
{
    return objectExists(s, "RDB$RELATIONS", "RDB$RELATION_NAME", QLatin1String(table));
}

void run(CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.execute();
}

// One block: start, run the statements that are still needed, commit.
template <typename F> void block(CatalogueSession &s, F body)
{
    s.MainTransaction.start();
    body();
    s.MainTransaction.commit();
}

} // namespace

void UpgradeCatalogueSchema(CatalogueSession &s, int version)
{
    int stored = version;
    s.MainTransaction.start();
    s.MainQuery.setSql(QStringLiteral(R"(SELECT "version" FROM options)"));
    s.MainQuery.open();
    if (!s.MainQuery.eof())
        stored = int(s.MainQuery.asInteger(0));
    s.MainQuery.close();
    s.MainTransaction.commit();
    if (stored == version)
        return;

    bool ran = false;
    if (stored < 1000001000) {
        ran = true;
        block(s, [&] {
            run(s,
                QStringLiteral(
                    R"(UPDATE WHISKY SET "volume" = 0.7 WHERE ("volume" = 0) OR ("volume" IS NULL))"));
            if (columnExists(s, "WHISKY", "bfyb"))
                run(s, QStringLiteral(R"(ALTER TABLE WHISKY DROP "bfyb";)"));
            run(s, QLatin1String(schema::BfybColumn));
        });
    }
    if (stored < 1000004000) {
        ran = true;
        const LookupKind added[] = {LookupKind::Bottler, LookupKind::Color};
        block(s, [&] {
            for (const char *col : {"distilled", "bottled", "bottler", "color"}) {
                if (columnExists(s, "WHISKY", col))
                    continue;
                const bool year = QByteArray(col) == "distilled" || QByteArray(col) == "bottled";
                run(s, QStringLiteral(R"(ALTER TABLE WHISKY ADD "%1" %2)")
                           .arg(QLatin1String(col), year ? QStringLiteral("SMALLINT DEFAULT 0")
                                                         : QStringLiteral("Integer DEFAULT NULL")));
            }
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!tableExists(s, lookupInfo(k).table))
                    run(s, schema::createLookupTable(k));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$INDICES", "RDB$INDEX_NAME",
                                  QLatin1String(lookupInfo(k).index)))
                    run(s, schema::createLookupIndex(k));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$RELATION_CONSTRAINTS", "RDB$CONSTRAINT_NAME",
                                  QLatin1String(lookupInfo(k).foreignKey)))
                    run(s, schema::addLookupForeignKey(k));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$GENERATORS", "RDB$GENERATOR_NAME",
                                  QStringLiteral("GEN_") +
                                      QString::fromLatin1(lookupInfo(k).keyColumn).toUpper()))
                    run(s, schema::createGenerator(lookupInfo(k).keyColumn));
        });
        block(s, [&] {
            for (LookupKind k : added)
                if (!objectExists(s, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME",
                                  QLatin1String(lookupInfo(k).renameProcedure)))
                    s.DdlScript.execute(schema::renameProcedure(k));
        });
        block(s, [&] {
            run(s, schema::grantAll("BOTTLERS"));
            run(s, schema::grantAll("COLORS"));
            run(s, schema::grantExecute(LookupKind::Bottler));
            run(s, schema::grantExecute(LookupKind::Color));
        });
    }
    if (stored < 1000007000) {
        ran = true;
        const char *triggers[] = {"WHISKY_DATEADDED_ONADD", "WHISKY_DATETASTED_ONADDUPDATE"};
        block(s, [&] {
            for (const char *t : triggers)
                if (objectExists(s, "RDB$TRIGGERS", "RDB$TRIGGER_NAME", QLatin1String(t)))
                    s.DdlScript.execute(QStringLiteral("DROP TRIGGER %1;").arg(QLatin1String(t)));
        });
        block(s, [&] {
            s.DdlScript.execute(QLatin1String(schema::DateAddedTrigger));
            s.DdlScript.execute(QLatin1String(schema::DateTastedTrigger));
        });
    }
    if (ran)
        run(s, QStringLiteral(R"(UPDATE options SET "version" = %1)").arg(version));
}

} // namespace db
