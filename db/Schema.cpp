/*
 * Builds the catalogue database's schema as an ordered list of SQL steps, runs it, and seeds
 * starting rows. CreationScript() groups tables, indexes, foreign keys, generators, procedures,
 * triggers and grants, marking a commit after each group. RunCreationScript() executes the steps
 * in MainTransaction, sending steps marked as definitions through DdlScript and the rest through
 * MainQuery, and starts the transaction again after every commit except the last. SeedCatalogue()
 * writes the options row and the lookup values in one transaction.
 */
#include "Schema.h"

#include "CatalogueSession.h"
#include "SqlText.h"

namespace db {

namespace schema {

const char *const CreateOptionsTable =
    R"(CREATE TABLE options ("oid" Integer NOT NULL PRIMARY KEY, "version" Integer DEFAULT 0 );)";

// "ppl" is computed as price divided by volume, and "bfyb" is computed from rating, ppl and
// strength; both are derived by the engine, not stored.
const char *const CreateWhiskyTable =
    R"(CREATE TABLE whisky ("wid" Integer  NOT NULL PRIMARY KEY, "name" VARCHAR(127), "price" Decimal(4,2) DEFAULT 0, "age" SMALLINT DEFAULT 0, "strength" Decimal(2,2) DEFAULT 0, "volume" Decimal(2,2) DEFAULT 0.7, "rating" SMALLINT DEFAULT 0, "nose" BLOB SUB_TYPE TEXT, "taste" BLOB SUB_TYPE TEXT, "finish" BLOB SUB_TYPE TEXT, "comment" BLOB SUB_TYPE TEXT, "url" BLOB SUB_TYPE TEXT, "distillery" Integer DEFAULT NULL, "cat" Integer DEFAULT NULL, "type" Integer DEFAULT NULL, "group" Integer DEFAULT NULL, "location" Integer DEFAULT NULL, "bottler" Integer DEFAULT NULL, "color" Integer DEFAULT NULL, "img" Integer DEFAULT NULL, "bookmark" SMALLINT DEFAULT 0, "wish" SMALLINT DEFAULT 0, "dateadded" DATE DEFAULT NULL, "datetasted" DATE DEFAULT NULL, "distilled" SMALLINT DEFAULT 0, "bottled" SMALLINT DEFAULT 0, "ppl" COMPUTED BY ("price" / "volume"), "bfyb" COMPUTED BY ("rating" + ((48 - "ppl") + ("strength" - 40) / 3)));)";

const char *const CreateImagesTable =
    R"(CREATE TABLE images ("imgid" Integer NOT NULL PRIMARY KEY,"imgdata" BLOB SUB_TYPE BINARY, "transparent" SMALLINT DEFAULT 0);)";

// Sets "dateadded" to the current timestamp when an insert leaves it NULL.
const char *const DateAddedTrigger =
    R"(CREATE TRIGGER WHISKY_DATEADDED_ONADD FOR WHISKY ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF ((INSERTING) AND (NEW."dateadded" IS NULL)) THEN BEGIN  NEW."dateadded" = CURRENT_TIMESTAMP; END END;)";

// Sets "datetasted" when it is NULL and the rating rises above 0 from below 1 or from NULL.
const char *const DateTastedTrigger =
    R"(CREATE TRIGGER WHISKY_DATETASTED_ONADDUPDATE FOR WHISKY ACTIVE BEFORE UPDATE OR INSERT POSITION 0 AS BEGIN IF ((NEW."datetasted" IS NULL) AND ((OLD."rating" < 1) OR (OLD."rating" IS NULL)) AND (NEW."rating" > 0)) THEN BEGIN  NEW."datetasted" = CURRENT_TIMESTAMP; END END;)";

// Adds the same "bfyb" computed column that CreateWhiskyTable defines.
const char *const BfybColumn =
    R"(ALTER TABLE WHISKY ADD "bfyb" COMPUTED BY ("rating" + ((48 - "ppl") + ("strength" - 40) / 3));)";

// The table name is unquoted, so the engine stores it in upper case, which is how grantAll's names
// are given; the quoted key and "value" columns keep their exact case.
QString createLookupTable(LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    return QStringLiteral(
               R"(CREATE TABLE %1 ("%2" Integer NOT NULL PRIMARY KEY, "value" VARCHAR(127) NOT NULL);)")
        .arg(QString::fromLatin1(k.table).toLower(), QLatin1String(k.keyColumn));
}

QString createLookupIndex(LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    return QStringLiteral(R"(CREATE INDEX %1 ON %2 ("value");)")
        .arg(QLatin1String(k.index), QString::fromLatin1(k.table).toLower());
}

// Deleting a referenced row sets the whisky column to NULL, and changing its key carries the new
// key into whisky.
QString addForeignKey(const char *constraint, const char *column, const char *table,
                      const char *key)
{
    return QStringLiteral(
               R"(ALTER TABLE whisky ADD CONSTRAINT %1 FOREIGN KEY("%2") REFERENCES %3("%4") ON DELETE SET NULL ON UPDATE CASCADE;)")
        .arg(QLatin1String(constraint), QLatin1String(column), QLatin1String(table),
             QLatin1String(key));
}

QString addLookupForeignKey(LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    const QByteArray table = QByteArray(k.table).toLower();
    return addForeignKey(k.foreignKey, k.recordColumn, table.constData(), k.keyColumn);
}

// One generator per key column, named gen_<column>; SeedCatalogue draws ids from these by the key
// column's name.
QString createGenerator(const char *keyColumn)
{
    return QStringLiteral("CREATE GENERATOR gen_%1;").arg(QLatin1String(keyColumn));
}

// Renames lookup row NID to NEWNAME. If another row already has NEWNAME (EID left above -1),
// whisky records pointing at NID are moved to that row and NID is deleted, so the two are merged
// instead of sharing a name.
QString renameProcedure(LookupKind kind)
{
    const auto &k = lookupInfo(kind);
    return QStringLiteral(
               R"(CREATE PROCEDURE %1 (  NID     INTEGER,  NEWNAME VARCHAR(254)) AS  DECLARE VARIABLE EID INTEGER; BEGIN  EID = -1;   SELECT   FIRST 1 %2."%3"  FROM   %2  WHERE   %2."value" = :NEWNAME  INTO :EID;   IF (EID > -1) THEN BEGIN   UPDATE WHISKY SET "%4" = :EID WHERE "%4" = :NID;   DELETE FROM %2 WHERE "%3" = :NID;  END ELSE   UPDATE %2 SET "value" = :NEWNAME WHERE "%3" = :NID; END;)")
        .arg(QLatin1String(k.renameProcedure), QLatin1String(k.table), QLatin1String(k.keyColumn),
             QLatin1String(k.recordColumn));
}

QString grantAll(const char *table)
{
    return QStringLiteral("GRANT ALL ON %1 TO PUBLIC;").arg(QLatin1String(table));
}

QString grantExecute(LookupKind kind)
{
    return QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO PUBLIC;")
        .arg(QLatin1String(lookupInfo(kind).renameProcedure));
}

} // namespace schema

namespace {

// The order in which the script defines and grants the rename procedures.
constexpr LookupKind ProcedureOrder[] = {
    LookupKind::Type,    LookupKind::Location, LookupKind::Distillery, LookupKind::Group,
    LookupKind::Bottler, LookupKind::Color,    LookupKind::Category};

} // namespace

std::vector<SchemaStep> CreationScript()
{
    using namespace schema;
    std::vector<SchemaStep> steps;
    // Steps default to plain statements run through MainQuery; procedures and triggers pass true
    // and go through DdlScript.
    auto add = [&](const QString &sql, bool definition = false) {
        steps.push_back({sql, definition, false});
    };
    // Marks the step added last, so each commit closes the group added before it.
    auto commit = [&] { steps.back().commitAfter = true; };

    add(QLatin1String(CreateOptionsTable));
    add(QLatin1String(CreateWhiskyTable));
    for (int k = 0; k < LookupKindCount; ++k)
        add(createLookupTable(LookupKind(k)));
    add(QLatin1String(CreateImagesTable));
    // Each group is committed before the next group, which refers to the objects it created, runs.
    commit();
    add(QStringLiteral(R"(CREATE INDEX IDX_NAME ON whisky ("name");)"));
    for (int k = 0; k < LookupKindCount; ++k)
        add(createLookupIndex(LookupKind(k)));
    commit();
    for (int k = 0; k < LookupKindCount; ++k)
        add(addLookupForeignKey(LookupKind(k)));
    add(addForeignKey("FK_IMGPREF", "img", "images", "imgid"));
    commit();
    // Each name is a key column, giving gen_oid, gen_wid and so on.
    for (const char *g : {"oid", "wid", "lid", "did", "cid", "tid", "gid", "bid", "clid", "imgid"})
        add(createGenerator(g));
    commit();
    for (LookupKind k : ProcedureOrder)
        add(renameProcedure(k), true);
    commit();
    add(QLatin1String(DateAddedTrigger), true);
    add(QLatin1String(DateTastedTrigger), true);
    commit();
    for (const char *t : {"WHISKY", "LOCATIONS", "DISTILLERIES", "CATEGORIES", "TYPES", "GROUPS",
                          "BOTTLERS", "COLORS", "IMAGES", "OPTIONS"})
        add(grantAll(t));
    for (LookupKind k : ProcedureOrder)
        add(grantExecute(k));
    commit();
    return steps;
}

void RunCreationScript(CatalogueSession &s)
{
    s.MainTransaction.start();
    const auto steps = CreationScript();
    for (size_t i = 0; i < steps.size(); ++i) {
        const SchemaStep &step = steps[i];
        if (step.definition) {
            s.DdlScript.execute(step.sql);
        } else {
            s.MainQuery.setSql(step.sql);
            s.MainQuery.execute();
        }
        if (step.commitAfter) {
            s.MainTransaction.commit();
            // After the final step's commit, no new transaction is started, so the script leaves
            // MainTransaction ended.
            if (i + 1 < steps.size())
                s.MainTransaction.start();
        }
    }
}

// One comma-separated list per LookupKind value from 0 to 4; SeedCatalogue skips an entry that
// holds no names.
const char *const SeedLists[5] = {
    "Speyside,Islay,Highlands,Islands,Campbeltown,Lowlands,Ireland,India,USA,Canada,Japan",
    "",
    "Scotch,Irish",
    "Single Malt,Single Grain,Blended,Vatted",
    ("Cluster A,Cluster B,Cluster C,Cluster D,Cluster E,"
     "Cluster F,Cluster G,Cluster H,Cluster I,Cluster J"),
};

void SeedCatalogue(CatalogueSession &s, int version)
{
    s.MainTransaction.start();
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO options ("oid", "version") VALUES(1, %1);)").arg(version));
    s.MainQuery.execute();
    // Only the first five kinds are seeded, indexed as SeedLists is.
    for (int k = 0; k < 5; ++k) {
        const QString list = QString::fromLatin1(SeedLists[k]);
        if (list.isEmpty())
            continue;
        const auto &info = lookupInfo(LookupKind(k));
        for (const QString &value : list.split(u',')) {
            const QString q = QuoteValue(value);
            // A fresh key comes from the kind's generator through a one-row select. open() leaves
            // the cursor on that row, which is read and closed before the insert reuses MainQuery.
            s.MainQuery.setSql(QStringLiteral("SELECT gen_id(gen_%1, 1) from rdb$database")
                                   .arg(QLatin1String(info.keyColumn)));
            s.MainQuery.open();
            const qint64 id = s.MainQuery.asInteger(0);
            s.MainQuery.close();
            const QString columns =
                QStringLiteral(R"("%1", "value")").arg(QLatin1String(info.keyColumn));
            const QString values = QStringLiteral("'%1', '%2'").arg(QString::number(id), q);
            s.MainQuery.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)")
                                   .arg(QLatin1String(info.table), columns, values));
            s.MainQuery.execute();
        }
    }
    // All seed rows commit together; under Query's rules, a failing statement rolls the
    // transaction back and throws instead.
    s.MainTransaction.commit();
}

} // namespace db
