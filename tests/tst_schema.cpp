/*
 * Tests the catalogue schema: the creation script's steps and commit points, the seed lists, the
 * date triggers, the rename procedures, and what happens when a lookup row or picture is deleted.
 * makeOldCatalogue builds files in older layouts, so tests can check that OpenCatalogueFile
 * upgrades them to 1000007000, finishes a half-applied upgrade, and leaves newer or unversioned
 * files alone. Other tests cover failures in CreateOrOpenCatalogue and a path that contains an
 * apostrophe. Queries against the database's RDB$ system tables confirm which columns, procedures,
 * triggers and constraints exist.
 */
#include "TestCatalogue.h"

#include "Catalogue.h"
#include "DbError.h"
#include "Schema.h"

#include <QDir>
#include <QTest>

using namespace db;

namespace {

// Builds a catalogue file with the schema an older application wrote, holding one record.
QString makeOldCatalogue(const QString &folder, int version)
{
    // Each caller passes its own temporary folder, so the fixed file name never collides between
    // tests.
    const QString path = QDir(folder).filePath(QStringLiteral("old.wdb"));
    CatalogueSession s;
    s.CatalogueDb.setDatabaseName(path);
    s.CatalogueDb.setCredentials(TestCatalogue::credentials());
    s.CatalogueDb.createDatabase();
    auto run = [&](const QString &sql) {
        s.MainQuery.setSql(sql);
        s.MainQuery.execute();
    };
    // Versions below 1000004000 lack the distilled, bottled, bottler and color columns and have
    // only the first five lookup kinds, which is what the upgrade must add.
    const bool before104 = version < 1000004000;
    QString whisky = QLatin1String(schema::CreateWhiskyTable);
    if (before104) {
        whisky.replace(
            QLatin1String(R"("bottler" Integer DEFAULT NULL, "color" Integer DEFAULT NULL, )"),
            QString());
        whisky.replace(
            QLatin1String(R"("distilled" SMALLINT DEFAULT 0, "bottled" SMALLINT DEFAULT 0, )"),
            QString());
    }
    if (version < 1000001000) // the first schema computed the rating without the strength term
        whisky.replace(QLatin1String(R"( + ("strength" - 40) / 3)"), QString());
    run(QLatin1String(schema::CreateOptionsTable));
    run(whisky);
    // The same count drives table, index, foreign key, generator and procedure creation, so an old
    // file gets a consistent set for its lookups.
    const int kinds = before104 ? 5 : LookupKindCount;
    for (int k = 0; k < kinds; ++k)
        run(schema::createLookupTable(LookupKind(k)));
    run(QLatin1String(schema::CreateImagesTable));
    // Tables are committed before the indexes, foreign keys and generators that refer to them are
    // created.
    s.MainTransaction.commit();
    for (int k = 0; k < kinds; ++k) {
        run(schema::createLookupIndex(LookupKind(k)));
        run(schema::addLookupForeignKey(LookupKind(k)));
        run(schema::createGenerator(lookupInfo(LookupKind(k)).keyColumn));
    }
    run(schema::createGenerator("wid"));
    run(schema::createGenerator("imgid"));
    s.MainTransaction.commit();
    for (int k = 0; k < kinds; ++k)
        s.DdlScript.execute(schema::renameProcedure(LookupKind(k)));
    // Older trigger bodies: any definition with these names is replaced by the upgrade.
    s.DdlScript.execute(QStringLiteral(
        R"(CREATE TRIGGER WHISKY_DATEADDED_ONADD FOR WHISKY ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW."dateadded" = CURRENT_TIMESTAMP; END)"));
    s.DdlScript.execute(QStringLiteral(
        R"(CREATE TRIGGER WHISKY_DATETASTED_ONADDUPDATE FOR WHISKY ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN END)"));
    s.MainTransaction.commit();
    // The version stamp is written last, after all the DDL is committed, so the file looks
    // complete for that version.
    run(QStringLiteral(R"(INSERT INTO options ("oid", "version") VALUES(1, %1))").arg(version));
    run(QStringLiteral(R"(INSERT INTO LOCATIONS ("lid", "value") VALUES(1, 'Islay'))"));
    // Volume 0, price 30 and location 1 are the inputs that upgradeFromOldVersions checks after
    // conversion.
    run(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "volume", "price", "location") VALUES(1, 'Old One', 0, 30, 1))"));
    s.MainTransaction.commit();
    return path;
}

// Returns the first column of the first row as text, or an empty string when the query yields no
// row; the query is closed before returning.
QString scalar(CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.open();
    const QString v = s.MainQuery.eof() ? QString() : s.MainQuery.asString(0);
    s.MainQuery.close();
    return v;
}

// Looks the column up in the system table of fields for WHISKY; an empty result from scalar means
// the column is absent.
bool hasColumn(CatalogueSession &s, const char *column)
{
    return !scalar(s, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                     "'WHISKY' AND RDB$FIELD_NAME = '%1'")
                          .arg(QLatin1String(column)))
                .isEmpty();
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void scriptTextsAndCommitPoints();
    void newCatalogueHoldsSeedValues();
    void triggersFillDates_data();
    void triggersFillDates();
    void renameProceduresRenameAndMerge();
    void deletingLookupOrPictureKeepsRecords();
    void upgradeFromOldVersions_data();
    void upgradeFromOldVersions();
    void newerOrUnversionedFileIsUntouched_data();
    void newerOrUnversionedFileIsUntouched();
    void interruptedUpgradeCompletes();
    void creationFailures();
    void pathWithApostropheIsKept();
};

void TestSchema::scriptTextsAndCommitPoints()
{
    const auto steps = CreationScript();
    // 62 steps in total; commits holds 1-based step numbers, so the last commit, at 62, closes the
    // script.
    QCOMPARE(steps.size(), size_t(62));
    std::vector<int> commits;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].commitAfter)
            commits.push_back(int(i) + 1);
    QCOMPARE(commits, (std::vector<int>{10, 18, 26, 36, 43, 45, 62}));
    QCOMPARE(
        steps[2].sql,
        QStringLiteral(
            R"(CREATE TABLE locations ("lid" Integer NOT NULL PRIMARY KEY, "value" VARCHAR(127) NOT NULL);)"));
    QCOMPARE(
        steps[25].sql,
        QStringLiteral(
            R"(ALTER TABLE whisky ADD CONSTRAINT FK_IMGPREF FOREIGN KEY("img") REFERENCES images("imgid") ON DELETE SET NULL ON UPDATE CASCADE;)"));
    QCOMPARE(
        steps[36].sql,
        QStringLiteral(
            R"(CREATE PROCEDURE RENAME_TYPE (  NID     INTEGER,  NEWNAME VARCHAR(254)) AS  DECLARE VARIABLE EID INTEGER; BEGIN  EID = -1;   SELECT   FIRST 1 TYPES."tid"  FROM   TYPES  WHERE   TYPES."value" = :NEWNAME  INTO :EID;   IF (EID > -1) THEN BEGIN   UPDATE WHISKY SET "type" = :EID WHERE "type" = :NID;   DELETE FROM TYPES WHERE "tid" = :NID;  END ELSE   UPDATE TYPES SET "value" = :NEWNAME WHERE "tid" = :NID; END;)"));
    // The definition flag is set on the 37th and 45th steps and cleared on the 46th.
    QVERIFY(steps[36].definition && steps[44].definition && !steps[45].definition);
    QCOMPARE(steps[61].sql,
             QStringLiteral("GRANT EXECUTE ON PROCEDURE RENAME_CATEGORY TO PUBLIC;"));
}

void TestSchema::newCatalogueHoldsSeedValues()
{
    TestCatalogue c;
    // A new catalogue is stamped with the current version 1000007000.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "version" FROM options WHERE "oid" = 1)")),
             QStringLiteral("1000007000"));
    const struct {
        const char *table;
        const char *key;
        const char *expected;
    } lists[] = {
        {"LOCATIONS", "lid",
         "1:Speyside,2:Islay,3:Highlands,4:Islands,5:Campbeltown,6:Lowlands,7:Ireland,8:India,9:"
         "USA,10:Canada,11:Japan"},
        {"DISTILLERIES", "did", ""},
        {"CATEGORIES", "cid", "1:Scotch,2:Irish"},
        {"TYPES", "tid", "1:Single Malt,2:Single Grain,3:Blended,4:Vatted"},
        {"GROUPS", "gid",
         "1:Cluster A,2:Cluster B,3:Cluster C,4:Cluster D,5:Cluster E,6:Cluster F,7:Cluster "
         "G,8:Cluster H,9:Cluster I,10:Cluster J"},
        {"BOTTLERS", "bid", ""},
        {"COLORS", "clid", ""},
    };
    // Each table is folded into one "key:value" list ordered by key, so a single comparison checks
    // both the contents and the ids.
    for (const auto &l : lists) {
        const QString got = c.scalar(
            QStringLiteral(
                R"(SELECT LIST(x, ',') FROM (SELECT "%1" || ':' || "value" AS x FROM %2 ORDER BY "%1"))")
                .arg(QLatin1String(l.key), QLatin1String(l.table)));
        QCOMPARE(got, QLatin1String(l.expected));
    }
    // Seven RENAME_ procedures, one for each lookup table listed above.
    QCOMPARE(
        c.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'RENAME_'")),
        QStringLiteral("7"));
    QCOMPARE(
        c.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING 'WHISKY_DATE'")),
        QStringLiteral("2"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

void TestSchema::triggersFillDates_data()
{
    // Each row gives an insert, an optional update, and the expected dateadded and datetasted
    // outcomes after both have run.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("addedToday");
    QTest::addColumn<QString>("tasted"); // "today", "none" or a date

    const QString plain = QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'x'))");
    QTest::newRow("plain insert") << plain << QString() << true << "none";
    QTest::newRow("dateadded given")
        << QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "dateadded") VALUES(1, 'x', '2001-02-03'))")
        << QString() << false << "none";
    QTest::newRow("rated on insert")
        << QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "rating") VALUES(1, 'x', 85))")
        << QString() << true << "today";
    QTest::newRow("rating 0 to 5")
        << plain << QStringLiteral(R"(UPDATE whisky SET "rating" = 5)") << true << "today";
    QTest::newRow("rating 5 to 7 keeps date")
        << QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "rating", "datetasted") VALUES(1, 'x', 5, '2010-01-01'))")
        << QStringLiteral(R"(UPDATE whisky SET "rating" = 7, "datetasted" = NULL)") << true
        << "none";
    QTest::newRow("tasted date kept")
        << QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "datetasted") VALUES(1, 'x', '2010-01-01'))")
        << QStringLiteral(R"(UPDATE whisky SET "rating" = 7)") << true << "2010-01-01";
}

void TestSchema::triggersFillDates()
{
    QFETCH(QString, insert);
    QFETCH(QString, update);
    QFETCH(bool, addedToday);
    QFETCH(QString, tasted);
    TestCatalogue c;
    c.exec(insert);
    if (!update.isEmpty())
        c.exec(update);
    auto &q = c.session().MainQuery;
    q.setSql(QStringLiteral(R"(SELECT "dateadded", "datetasted" FROM whisky)"));
    q.open();
    // Compares as a bool so that both outcomes can be checked: today's date, and a given date that
    // was kept.
    QCOMPARE(q.asDate(0) == QDate::currentDate(), addedToday);
    if (tasted == u"today")
        QCOMPARE(q.asDate(1), QDate::currentDate());
    else if (tasted == u"none")
        QVERIFY(q.isNull(1));
    else
        QCOMPARE(q.asDate(1), QDate::fromString(tasted, Qt::ISODate));
    q.close();
}

void TestSchema::renameProceduresRenameAndMerge()
{
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "type") VALUES(1, 'blend', 3))"));
    // Vatted already exists as tid 4 among the seeded types, so the procedure moves the record
    // from 3 to 4 and deletes row 3.
    c.exec(QStringLiteral("EXECUTE PROCEDURE RENAME_TYPE(3, 'Vatted');")); // merge into row 4
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "type" FROM whisky)")), QStringLiteral("4"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM TYPES WHERE "tid" = 3)")),
             QStringLiteral("0"));
    // No other type is named Blended Malt, so row 4 is renamed in place and the record keeps type
    // 4.
    c.exec(QStringLiteral("EXECUTE PROCEDURE RENAME_TYPE(4, 'Blended Malt');")); // plain rename
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "value" FROM TYPES WHERE "tid" = 4)")),
             QStringLiteral("Blended Malt"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "type" FROM whisky)")), QStringLiteral("4"));
}

void TestSchema::deletingLookupOrPictureKeepsRecords()
{
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO images ("imgid", "imgdata") VALUES(1, NULL))"));
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "location", "img") VALUES(1, 'x', 2, 1))"));
    // Both deletes succeed although the record still refers to the rows; the foreign keys null out
    // the references instead of blocking or cascading.
    c.exec(QStringLiteral(R"(DELETE FROM LOCATIONS WHERE "lid" = 2)"));
    c.exec(QStringLiteral(R"(DELETE FROM images WHERE "imgid" = 1)"));
    QCOMPARE(c.scalar(QStringLiteral(
                 R"(SELECT COUNT(*) FROM whisky WHERE "location" IS NULL AND "img" IS NULL)")),
             QStringLiteral("1"));
}

void TestSchema::upgradeFromOldVersions_data()
{
    QTest::addColumn<int>("version");
    // 1000000000 also takes the branch without the strength term, so the rating formula and the
    // volume fix-up are checked too.
    QTest::newRow("1.0.0.0") << 1000000000;
    QTest::newRow("1.0.4.0") << 1000004000;
}

void TestSchema::upgradeFromOldVersions()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = makeOldCatalogue(dir.path(), version);
    CatalogueSession s;
    // Opening with the current version performs the upgrade; a result of 0 means it succeeded.
    QCOMPARE(OpenCatalogueFile(s, path, TestCatalogue::Version, TestCatalogue::credentials()), 0);
    s.MainTransaction.commit(); // the view's refresh makes the stored version durable
    QCOMPARE(scalar(s, QStringLiteral(R"(SELECT "version" FROM options)")),
             QStringLiteral("1000007000"));
    // The columns that before104 files lack must all exist after the upgrade.
    for (const char *col : {"distilled", "bottled", "bottler", "color"})
        QVERIFY2(hasColumn(s, col), col);
    QCOMPARE(
        scalar(
            s,
            QStringLiteral(
                R"(SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN ('RENAME_BOTTLER', 'RENAME_COLOR'))")),
        QStringLiteral("2"));
    // The record and its lookup survive; a zero volume only ever existed in the oldest files.
    QCOMPARE(scalar(s, QStringLiteral(R"(SELECT "name" || '/' || "location" FROM whisky)")),
             QStringLiteral("Old One/1"));
    if (version < 1000001000) {
        QCOMPARE(scalar(s, QStringLiteral(R"(SELECT "volume" FROM whisky)")),
                 QStringLiteral("0.7"));
        QCOMPARE(scalar(s, QStringLiteral(R"(SELECT "bfyb" FROM whisky)")),
                 QStringLiteral("-8.1871")); // (48 - 30 / 0.7) + (0 - 40) / 3 in scaled decimals
    }
    // The new triggers are in place, the new lists usable.
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "rating", "volume", "bottler") VALUES(2, 'new', 80, 0.7, NULL))"));
    s.MainQuery.execute();
    QCOMPARE(
        scalar(s, QStringLiteral(R"(SELECT "datetasted" FROM whisky WHERE "wid" = 2)")).isEmpty(),
        false);
}

void TestSchema::newerOrUnversionedFileIsUntouched_data()
{
    QTest::addColumn<QString>("options");
    QTest::newRow("newer") << QStringLiteral(R"(UPDATE options SET "version" = 1000008000)");
    QTest::newRow("no options row") << QStringLiteral("DELETE FROM options");
}

// Creates a current catalogue and drops a trigger as a marker, then makes the version newer or
// removes the options row; an upgrade run would have recreated the trigger.
void TestSchema::newerOrUnversionedFileIsUntouched()
{
    QFETCH(QString, options);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.wdb"));
    {
        CatalogueSession s;
        QCOMPARE(
            CreateOrOpenCatalogue(s, path, TestCatalogue::Version, TestCatalogue::credentials()),
            0);
        s.DdlScript.execute(QStringLiteral("DROP TRIGGER WHISKY_DATEADDED_ONADD;"));
        s.MainQuery.setSql(options);
        s.MainQuery.execute();
        s.MainTransaction.commit();
    }
    CatalogueSession s;
    QCOMPARE(OpenCatalogueFile(s, path, TestCatalogue::Version, TestCatalogue::credentials()), 0);
    s.MainTransaction.commit();
    // No upgrade step ran: the dropped trigger stays dropped and the options row is as it was.
    QCOMPARE(scalar(s, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                      "'WHISKY_DATEADDED_ONADD'")),
             QStringLiteral("0"));
    // With no options row, MAX returns no value, so scalar yields an empty string; the newer file
    // keeps its version unchanged.
    QCOMPARE(scalar(s, QStringLiteral(R"(SELECT MAX("version") FROM options)")),
             QTest::currentDataTag() == QByteArray("newer") ? QStringLiteral("1000008000")
                                                            : QString());
}

void TestSchema::interruptedUpgradeCompletes()
{
    QTemporaryDir dir;
    // 1000003000 takes the before104 branch but not the one below 1000001000, so only the column
    // and lookup additions are pending.
    const QString path = makeOldCatalogue(dir.path(), 1000004000 - 1000);
    {
        // An earlier run got as far as the new columns and one of the new tables.
        CatalogueSession s;
        s.CatalogueDb.setDatabaseName(path);
        // Pre-applies part of the upgrade, so the next open must skip objects that already exist
        // and still add the rest.
        s.MainQuery.setSql(
            QStringLiteral(R"(ALTER TABLE WHISKY ADD "distilled" SMALLINT DEFAULT 0)"));
        s.MainQuery.execute();
        s.MainQuery.setSql(
            QStringLiteral(R"(ALTER TABLE WHISKY ADD "bottler" Integer DEFAULT NULL)"));
        s.MainQuery.execute();
        s.MainTransaction.commit();
        s.MainQuery.setSql(schema::createLookupTable(LookupKind::Bottler));
        s.MainQuery.execute();
        s.MainTransaction.commit();
    }
    CatalogueSession s;
    QCOMPARE(OpenCatalogueFile(s, path, TestCatalogue::Version, TestCatalogue::credentials()), 0);
    s.MainTransaction.commit();
    QCOMPARE(scalar(s, QStringLiteral(R"(SELECT "version" FROM options)")),
             QStringLiteral("1000007000"));
    QVERIFY(hasColumn(s, "bottled") && hasColumn(s, "color"));
    // The foreign key constraints for both new lookups exist, including the one whose table was
    // already present before the reopen.
    QCOMPARE(scalar(s, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$CONSTRAINT_NAME IN ('FK_BTREF', 'FK_CLREF')")),
             QStringLiteral("2"));
}

void TestSchema::creationFailures()
{
    QTemporaryDir dir;
    // Not a catalogue: result 2, nothing reported.
    const QString junk = dir.filePath(QStringLiteral("junk.wdb"));
    // Any non-database content in the file produces result 2 instead of an exception.
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a database");
    f.close();
    CatalogueSession s;
    QCOMPARE(CreateOrOpenCatalogue(s, junk, TestCatalogue::Version, TestCatalogue::credentials()),
             2);
    // A folder that cannot be created raises the error with the folder named.
    const QString blocked = dir.filePath(QStringLiteral("file-not-folder"));
    QFile b(blocked);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.close();
    try {
        CreateOrOpenCatalogue(s, blocked + QStringLiteral("/sub/c.wdb"), TestCatalogue::Version,
                              TestCatalogue::credentials());
        QFAIL("no error");
    } catch (const DbError &e) {
        // The message names the folder path with a trailing slash, not the file.
        QCOMPARE(e.message(), QStringLiteral("Could not create directory: %1/sub/").arg(blocked));
    }
    // After both failures the session is left disconnected.
    QVERIFY(!s.CatalogueDb.isConnected());
}

void TestSchema::pathWithApostropheIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bob's cellar/my.wdb"));
    CatalogueSession s;
    QStringList reports;
    // The report callback collects any messages; none are expected for a clean create.
    QCOMPARE(CreateOrOpenCatalogue(s, path, TestCatalogue::Version, TestCatalogue::credentials(),
                                   [&](const QString &m) { reports << m; }),
             0);
    QVERIFY(reports.isEmpty());
    QVERIFY(QFileInfo::exists(path));
    // The stored database name equals the path exactly, apostrophe included.
    QCOMPARE(s.CatalogueDb.databaseName(), path);
    s.CatalogueDb.disconnect();
    // Opening it again finds the same file.
    QCOMPARE(CreateOrOpenCatalogue(s, path, TestCatalogue::Version, TestCatalogue::credentials()),
             0);
    // Reopening the existing file returns 0 and finds the 11 seeded locations.
    QCOMPARE(scalar(s, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), QStringLiteral("11"));
}

// The schema tests need no widgets, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
