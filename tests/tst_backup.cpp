// Backups, restores and checks through the engine's services, on real catalogue files.
#include "TestCatalogue.h"

#include <CatalogueBackup.h>
#include <DataAccess.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every row of every catalogue table, blobs included, in key order.
QByteArray dump(db::Query &q)
{
    static const char *const tables[][2] = {
        {"WHISKY", "wid"},   {"LOCATIONS", "lid"}, {"DISTILLERIES", "did"}, {"CATEGORIES", "cid"},
        {"TYPES", "tid"},    {"GROUPS", "gid"},    {"BOTTLERS", "bid"},     {"COLORS", "clid"},
        {"IMAGES", "imgid"}, {"OPTIONS", "oid"}};
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    for (const auto &t : tables) {
        q.setSql(QStringLiteral(R"(SELECT * FROM %1 ORDER BY "%2")")
                     .arg(QLatin1String(t[0]), QLatin1String(t[1])));
        stream << QByteArray(t[0]);
        for (q.open(); !q.eof(); q.next())
            for (int c = 0; c < q.columnCount(); ++c)
                stream << q.columnName(c) << q.value(c);
        q.close();
    }
    q.transaction().commit();
    return out;
}

QByteArray dumpFile(const QString &path)
{
    db::Connection c;
    c.setDatabaseName(path);
    c.setCredentials(TestCatalogue::credentials());
    db::Transaction t(c);
    db::Query q(t);
    return dump(q);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A few records with notes beyond ASCII, lookups and two pictures (of several megabytes where
// the bytes themselves are under test).
void fill(TestCatalogue &c, int records, bool largePictures = false)
{
    auto &s = c.session();
    auto &q = s.MainQuery;
    QList<qint32> pictures;
    for (int size : {3 * 1024 * 1024 + 17, 5 * 1024 * 1024})
        pictures << db::StorePicture(s, randomBytes(largePictures ? size : size / 64), false, 0);
    for (int i = 0; i < records; ++i) {
        const qint32 dist = db::GetLookupId(s, QStringLiteral("Destillerie Ø %1").arg(i % 3),
                                            db::LookupKind::Distillery)
                                .id;
        const qint32 loc =
            db::GetLookupId(s, QStringLiteral("Keller—Süd"), db::LookupKind::Location).id;
        q.setSql(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "price", "age", "strength", "rating", "nose", "taste", "finish", "comment", "url", "distillery", "location", "img", "bookmark", "wish", "distilled", "bottled") )"
                R"(VALUES (%1, :NAME, 45.5, 12, 0.46, 8, :NOSE, :TASTE, :FINISH, :COMMENT, :URL, %2, %3, %4, %5, 0, 1998, 2010))")
                .arg(db::NextId(s, QStringLiteral("wid")))
                .arg(dist)
                .arg(loc)
                .arg(i < 2 ? QString::number(pictures[i]) : QStringLiteral("NULL"))
                .arg(i % 2 ? -1 : 0));
        q.setParam(QStringLiteral("NAME"), QStringLiteral("Ardbeg Ür %1 «Torf»").arg(i));
        q.setParam(QStringLiteral("NOSE"),
                   QStringLiteral("Rauch, Jod — 燻製の香り\nzweite Zeile %1").arg(i));
        q.setParam(QStringLiteral("TASTE"), QString(20000, QChar(0x00E9)) + QString::number(i));
        q.setParam(QStringLiteral("FINISH"), QStringLiteral("lang ☺"));
        q.setParam(QStringLiteral("COMMENT"), QString());
        q.setParam(QStringLiteral("URL"), QStringLiteral("https://example.org/ä?%1").arg(i));
        q.execute();
    }
    s.MainTransaction.commit();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class tst_Backup : public QObject {
    Q_OBJECT
private slots:
    void backupRestoresEveryByte();
    void gbakRestoresOurBackup();
    void restoreRefusesBadInput_data();
    void restoreRefusesBadInput();
    void backupIntoMissingFolderFails();
    void checkFindsDamage();
    void markMovesWithWritesOnly_data();
    void markMovesWithWritesOnly();
};

// The dump is taken before the uncommitted edit below, so it is the state the backup and the
// restored file must match; the mark is read through a separate connection to the file, and with
// six records filled its record count must be 6.
void tst_Backup::backupRestoresEveryByte()
{
    TestCatalogue c;
    fill(c, 6, true);
    // Read through the window's own query. The dump ends by committing that transaction, so the
    // edit below starts in a fresh one.
    const QByteArray before = dump(c.session().MainQuery);
    const db::CatalogueMark mark = db::ReadCatalogueMark(c.path(), c.credentials());
    QCOMPARE(mark.records, 6);

    // An edit not yet committed by the window is not part of the backup, and the window's
    // connection stays open throughout.
    c.session().MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "rating" = 1)"));
    c.session().MainQuery.execute();

    const QString fbk = QDir(c.folder()).filePath(QStringLiteral("cellar 2026-01-01 10-00-00.fbk"));
    db::RowProgress progress;
    db::BackupCatalogue(c.path(), fbk, c.credentials(),
                        [&](const QString &line) { progress.take(line); });
    c.session().MainTransaction.rollback();
    // With large pictures the two images are 3 MiB plus 17 bytes and 5 MiB, more than 8 MiB
    // together, so a smaller file would mean the picture bytes were left out.
    QVERIFY(QFileInfo(fbk).size() > 8 * 1024 * 1024);
    // Every progress line is handed to the RowProgress, and its total must equal the row count in
    // the mark read before the backup.
    QCOMPARE(progress.rows(), mark.rows);
    // Neither group nor others may read the backup file.
    QCOMPARE(QFileInfo(fbk).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());

    const QString restored = QDir(c.folder()).filePath(QStringLiteral("restored.wdb"));
    db::RowProgress restoring;
    db::RestoreCatalogue(fbk, restored, c.credentials(),
                         [&](const QString &line) { restoring.take(line); });
    QCOMPARE(restoring.rows(), mark.rows);
    QCOMPARE(dumpFile(restored), before);
    QVERIFY(db::CheckCatalogue(restored, c.credentials()).sound);
    // The folder must hold exactly the backup, the restored file and the catalogue, so no
    // temporary or partial files may be left behind.
    QCOMPARE(entries(c.folder()),
             QStringList({QStringLiteral("cellar 2026-01-01 10-00-00.fbk"),
                          QStringLiteral("restored.wdb"), QStringLiteral("test.wdb")}));
}

void tst_Backup::gbakRestoresOurBackup()
{
    // The backup is restored by the standalone gbak tool instead of the engine's own restore. This
    // shows the file is one gbak accepts with "-c", which creates a new database from it.
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    QVERIFY2(!gbak.isEmpty(), "gbak (firebird3.0-utils) is not installed");
    TestCatalogue c;
    fill(c, 3);
    const QByteArray before = dump(c.session().MainQuery);
    const QString fbk = QDir(c.folder()).filePath(QStringLiteral("b.fbk"));
    db::BackupCatalogue(c.path(), fbk, c.credentials());

    const QString restored = QDir(c.folder()).filePath(QStringLiteral("by-gbak.wdb"));
    QProcess p;
    p.start(gbak, {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), fbk,
                   restored});
    // The restore may take up to two minutes. On failure, gbak's error output becomes the failure
    // message.
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(dumpFile(restored), before);
}

void tst_Backup::restoreRefusesBadInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated backup") << "truncated";
    QTest::newRow("text file") << "text";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("target exists") << "exists";
    QTest::newRow("target is the open catalogue") << "open";
}

// Each data row either damages the input or points the restore at a target it must not overwrite.
// Every case must throw a DbError with a non-empty message, create or change nothing in the side
// folder, and leave the open catalogue unchanged.
void tst_Backup::restoreRefusesBadInput()
{
    QFETCH(QString, kind);
    TestCatalogue c;
    fill(c, 2);
    const QByteArray before = dump(c.session().MainQuery);

    QTemporaryDir side;
    const QString good = side.filePath(QStringLiteral("good.fbk"));
    db::BackupCatalogue(c.path(), good, c.credentials());
    QString input = side.filePath(QStringLiteral("input.fbk"));
    QString target = side.filePath(QStringLiteral("new.wdb"));
    // The first half of a valid backup, cut off mid-stream.
    if (kind == QLatin1String("truncated")) {
        QFile in(good), out(input);
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    } else if (kind == QLatin1String("text")) {
        QFile out(input);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("name;distillery\nTalisker;Talisker\n");
    } else if (kind == QLatin1String("missing")) {
        input = side.filePath(QStringLiteral("nowhere.fbk"));
    } else if (kind == QLatin1String("exists")) {
        input = good;
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("keep me");
    } else {
        input = good;
        target = c.path();
    }
    // The listing is taken after the inputs are prepared, so any file the failed restore adds to
    // the side folder shows up as a difference.
    const QStringList sideBefore = entries(side.path());

    try {
        db::RestoreCatalogue(input, target, c.credentials());
        QFAIL("the restore was not refused");
    } catch (const db::DbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(entries(side.path()), sideBefore);
    // A refused restore must not truncate or overwrite an existing target.
    if (kind == QLatin1String("exists")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }
    // The open catalogue is as it was, and still answers.
    QCOMPARE(dump(c.session().MainQuery), before);
    // The catalogue's own folder must gain no files, including leftovers of a restore aimed at the
    // open catalogue.
    QCOMPARE(entries(c.folder()), QStringList{QStringLiteral("test.wdb")});
}

void tst_Backup::backupIntoMissingFolderFails()
{
    TestCatalogue c;
    const QString fbk = QDir(c.folder()).filePath(QStringLiteral("no such folder/b.fbk"));
    try {
        db::BackupCatalogue(c.path(), fbk, c.credentials());
        QFAIL("the backup did not fail");
    } catch (const db::DbError &e) {
        // The error text must say that the target folder does not exist, and no file may appear in
        // the catalogue's folder.
        QVERIFY2(e.message().contains(QStringLiteral("does not exist")), qPrintable(e.message()));
    }
    QCOMPARE(entries(c.folder()), QStringList{QStringLiteral("test.wdb")});
}

void tst_Backup::checkFindsDamage()
{
    TestCatalogue c;
    fill(c, 30);
    // A freshly filled catalogue of 30 records must check as sound, with no findings at all.
    const db::CheckResult sound = db::CheckCatalogue(c.path(), c.credentials());
    QVERIFY2(sound.sound, qPrintable(sound.findings.join(u'\n')));
    QVERIFY(sound.findings.isEmpty());

    // The session's connection is closed before the file is copied, so the copy is taken while no
    // connection has the file open.
    c.session().CatalogueDb.disconnect();
    const QString damaged = QDir(c.folder()).filePath(QStringLiteral("damaged.wdb"));
    QVERIFY(QFile::copy(c.path(), damaged));
    // DamageRecordPages must report at least one damaged page, or the check below would prove
    // nothing.
    QVERIFY(DamageRecordPages(damaged) > 0);

    const db::CheckResult result = db::CheckCatalogue(damaged, c.credentials());
    QVERIFY(!result.sound);
    // The findings must name the WHISKY table, where the damaged record pages are expected to be.
    QVERIFY2(result.findings.join(u'\n').contains(QStringLiteral("WHISKY")),
             qPrintable(result.findings.join(u'\n')));
}

// Only the kind of statement differs between rows. Any write, including an update that sets a
// column to its own value and a CREATE TABLE, must change the fingerprint, while a plain SELECT
// must not.
void tst_Backup::markMovesWithWritesOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("moves");
    QTest::newRow("reading") << R"(SELECT COUNT(*) FROM whisky)" << false;
    QTest::newRow("update") << R"(UPDATE whisky SET "rating" = 9 WHERE "wid" = 2)" << true;
    QTest::newRow("update to the same value")
        << R"(UPDATE whisky SET "bookmark" = "bookmark" WHERE "wid" = 1)" << true;
    QTest::newRow("insert") << R"(INSERT INTO whisky ("wid", "name") VALUES (100, 'x'))" << true;
    QTest::newRow("delete") << R"(DELETE FROM whisky WHERE "wid" = 3)" << true;
    QTest::newRow("lookup rename")
        << R"(UPDATE locations SET "value" = 'Keller' WHERE "lid" = 1)" << true;
    QTest::newRow("new table") << R"(CREATE TABLE drammery_extra ("x" INTEGER))" << true;
}

void tst_Backup::markMovesWithWritesOnly()
{
    QFETCH(QString, sql);
    QFETCH(bool, moves);
    TestCatalogue c;
    fill(c, 4);
    const db::CatalogueMark before = db::ReadCatalogueMark(c.path(), c.credentials());
    if (sql.startsWith(QLatin1String("SELECT")))
        c.scalar(sql);
    else
        c.exec(sql);
    // The work is committed and the connection closed before the mark is read again, so the mark
    // sees the committed file.
    c.session().MainTransaction.commit();
    c.session().CatalogueDb.disconnect();
    const db::CatalogueMark after = db::ReadCatalogueMark(c.path(), c.credentials());
    QCOMPARE(after.fingerprint != before.fingerprint, moves);
    // Reading the mark is itself a read.
    QCOMPARE(db::ReadCatalogueMark(c.path(), c.credentials()).fingerprint, after.fingerprint);
}

QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"
