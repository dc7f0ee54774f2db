// Automatic backups: taken only when the catalogue changed, the newest few kept per catalogue.
#include "TestCatalogue.h"

#include <BackupStore.h>
#include <Settings.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

QStringList backupFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
}

} // namespace

class tst_BackupStore : public QObject {
    Q_OBJECT
private slots:
    void rotationKeepsTheNewestAndSkipsUnchanged();
    void offWritesNothing();
    void leftoversOfEndedRunsGo();
    void listShowsEveryBackupOfTheFolder_data();
    void listShowsEveryBackupOfTheFolder();
    void keepSetting_data();
    void keepSetting();
};

// Two catalogues share one backup folder with keep set to 3. The test follows which files each
// automatic run adds, and checks which runs write and which runs are skipped.
void tst_BackupStore::rotationKeepsTheNewestAndSkipsUnchanged()
{
    TestCatalogue c;
    TestCatalogue other;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("backups/"));
    const int keep = 3;

    QStringList written;
    // Remembers the one file a Written run added. Files that were already there are removed from
    // the new listing, so only the new name is left.
    auto run = [&](TestCatalogue &t) {
        const QStringList before = backupFiles(folder);
        const AutomaticBackup result = RunAutomaticBackup(folder, t.path(), t.credentials(), keep);
        QStringList added = backupFiles(folder);
        for (const QString &name : before)
            added.removeAll(name);
        if (result == AutomaticBackup::Written && added.size() == 1)
            written << added.front();
        return result;
    };

    QCOMPARE(run(c), AutomaticBackup::Written);
    QCOMPARE(run(c), AutomaticBackup::Unchanged);
    // Another catalogue's backups are counted on their own.
    QCOMPARE(run(other), AutomaticBackup::Written);
    // The other catalogue's file is taken off the list, so "written" holds only this catalogue's
    // automatic backups.
    const QString otherFile = written.takeLast();

    // A backup of the user's own in the same folder is never rotated away, and counts as the
    // catalogue's last backup.
    BackupEntry manual;
    manual.catalogue = c.path();
    manual.file = QDir(folder).filePath(QStringLiteral("mine.fbk"));
    manual.written = QDateTime::currentDateTime();
    manual.automatic = false;
    // The manual backup is made before the insert, but it is recorded with the fingerprint read
    // after the insert. The next run therefore finds the catalogue's last backup matching and
    // reports Unchanged.
    db::BackupCatalogue(c.path(), manual.file, c.credentials());
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (500, 'manual'))"));
    BackupStore(folder).record(manual, db::ReadCatalogueMark(c.path(), c.credentials()).fingerprint,
                               keep);
    QCOMPARE(run(c), AutomaticBackup::Unchanged);

    for (int i = 1; i <= 4; ++i) {
        c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (%1, 'n'))").arg(i));
        QCOMPARE(run(c), AutomaticBackup::Written);
        QCOMPARE(run(c), AutomaticBackup::Unchanged);
    }
    // That makes one first run plus four changed runs, five in all. Only the newest three survive
    // rotation, next to the other catalogue's file and the manual one.
    QCOMPARE(written.size(), 5);
    QStringList expected = written.mid(written.size() - keep);
    expected << otherFile << QStringLiteral("mine.fbk");
    expected.sort();
    QCOMPARE(backupFiles(folder), expected);

    const auto listed = BackupStore(folder).backups();
    QCOMPARE(qsizetype(listed.size()), expected.size());
    for (const BackupEntry &e : listed) {
        QVERIFY(e.size > 0);
        // The catalogue is stored as a canonical path. The kept automatic backups were taken after
        // the second, third and fourth loop inserts, with 3, 4 and 5 rows, so each has at least 2.
        if (e.catalogue == QFileInfo(c.path()).canonicalFilePath() && e.automatic)
            QVERIFY(e.records >= 2);
    }
    // Entries are listed newest first.
    QVERIFY(listed.front().written >= listed.back().written);
}

void tst_BackupStore::offWritesNothing()
{
    TestCatalogue c;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("backups/"));
    // A keep count of 0 turns automatic backups off. Then not even the backup folder is created.
    QCOMPARE(RunAutomaticBackup(folder, c.path(), c.credentials(), 0), AutomaticBackup::Off);
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_BackupStore::leftoversOfEndedRunsGo()
{
    TestCatalogue c;
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // A process id that is not running, and our own, which is.
    const QString dead = QStringLiteral(".test 2026.fbk.backup-999999999-0000abcd.part");
    const QString alive = QStringLiteral(".test 2026.fbk.backup-%1-0000abcd.part").arg(::getpid());
    for (const QString &name : {dead, alive}) {
        QFile f(folder + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A run with keep 2 removes the part file whose process no longer runs and keeps the one
    // belonging to this process.
    QCOMPARE(RunAutomaticBackup(folder, c.path(), c.credentials(), 2), AutomaticBackup::Written);
    QVERIFY(!QFileInfo::exists(folder + dead));
    QVERIFY(QFileInfo::exists(folder + alive));
}

void tst_BackupStore::listShowsEveryBackupOfTheFolder_data()
{
    // The written column is the time the list should show. The program's own date pattern in the
    // name wins when it is a valid date; otherwise the file's modification time is used.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name"); // as the list shows it; empty when not listed
    QTest::addColumn<QDateTime>("written");

    const QDateTime named(QDate(2026, 12, 1), QTime(10, 0));
    const QDateTime modified(QDate(2025, 5, 5), QTime(12, 30));
    QTest::newRow("named as the program names them") << "cellar 2026-12-01 10-00-00.fbk"
                                                     << "cellar" << named;
    QTest::newRow("a name taken before") << "cellar 2026-12-01 10-00-00 (2).fbk"
                                         << "cellar" << named;
    QTest::newRow("a name of its own") << "my.old cellar.fbk"
                                       << "my.old cellar" << modified;
    // Month 13 is not a valid date, so the whole stem becomes the name and the modification time
    // is used.
    QTest::newRow("a date that is none") << "cellar 2026-13-45 10-00-00.fbk"
                                         << "cellar 2026-13-45 10-00-00" << modified;
    QTest::newRow("not a backup") << "notes.txt"
                                  << "" << QDateTime();
    QTest::newRow("a backup being written") << ".cellar.fbk.backup-1-00ab.part"
                                            << "" << QDateTime();
}

// Backups the store never noted (written by the command-line tool, or copied into the folder)
// are listed beside the noted ones, with their date and size; a noted one is listed once, with
// its record count.
void tst_BackupStore::listShowsEveryBackupOfTheFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QDateTime, written);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // Creates a file of the given size and sets its modification time, which the listing uses when
    // the name carries no valid date.
    const auto make = [&](const QString &n, qsizetype size, const QDateTime &modified) {
        QFile f(folder + n);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(size, 'x')), size);
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    BackupEntry noted;
    noted.catalogue = dir.filePath(QStringLiteral("noted.wdb"));
    noted.file = folder + QStringLiteral("noted 2026-12-02 09-00-00.fbk");
    noted.written = QDateTime(QDate(2026, 12, 2), QTime(9, 0));
    noted.records = 42;
    make(QFileInfo(noted.file).fileName(), 10, noted.written);
    // Records one backup in the store, with a fingerprint and keep count of 3. Its file on disk is
    // 10 bytes.
    BackupStore(folder).record(noted, QStringLiteral("mark"), 3);
    make(file, 2000, QDateTime(QDate(2025, 5, 5), QTime(12, 30)));

    const std::vector<BackupEntry> listed = BackupStore(folder).backups();
    // A file that is not a finished backup adds nothing, so only the noted entry is listed.
    QCOMPARE(listed.size(), name.isEmpty() ? 1u : 2u);
    // The noted entry's time is later than every row's time, so newest-first order puts it first.
    // Its size comes from the file on disk, and its record count from what was recorded.
    QCOMPARE(listed.front().name, QStringLiteral("noted"));
    QCOMPARE(listed.front().records, 42);
    QCOMPARE(listed.front().size, 10);
    if (name.isEmpty())
        return;
    const BackupEntry &e = listed.back();
    QCOMPARE(e.file, QFileInfo(folder + file).absoluteFilePath());
    QCOMPARE(e.name, name);
    QCOMPARE(e.written, written);
    QCOMPARE(e.size, 2000);
    // A file the store never recorded has no record count, shown as -1.
    QCOMPARE(e.records, -1);
    QVERIFY(!e.automatic); // never rotated away
}

// The keep count defaults to 7 when the key is missing or not a number, and a negative value is
// treated as 0.
void tst_BackupStore::keepSetting_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("keep");
    QTest::newRow("missing") << QByteArray("[Filters]\nSortDir=0\n") << 7;
    QTest::newRow("three") << QByteArray("[Backup]\nKeep=3\n") << 3;
    QTest::newRow("off") << QByteArray("[Backup]\nKeep=0\n") << 0;
    QTest::newRow("negative is off") << QByteArray("[Backup]\nKeep=-2\n") << 0;
    QTest::newRow("not a number") << QByteArray("[Backup]\nKeep=many\n") << 7;
}

void tst_BackupStore::keepSetting()
{
    QFETCH(QByteArray, file);
    QFETCH(int, keep);
    QTemporaryDir dir;
    // Every data folder points at the same temporary directory, so the settings file is created
    // and read there.
    DataFolders folders;
    folders.ProgramFolder = folders.SettingsFolder = folders.DocumentsFolder = folders.TempFolder =
        dir.path() + u'/';
    const QString ini = SettingsFilePath(folders);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    StoredSettings s;
    LoadSettings(ini, folders, s);
    QCOMPARE(s.backupKeep, keep);
    // Written back as read, so the user finds the key in the file.
    SaveSettings(ini, folders, s, QString());
    StoredSettings again;
    LoadSettings(ini, folders, again);
    QCOMPARE(again.backupKeep, keep);
}

QTEST_GUILESS_MAIN(tst_BackupStore)
#include "tst_backupstore.moc"
