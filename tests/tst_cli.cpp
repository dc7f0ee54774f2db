/*
 * Runs the drammery-cli executable as a child process over temporary catalogues. It compares the
 * exit code, stdout, stderr and resulting files with what the library calls behind the window
 * produce on the same data. A test fills a TestCatalogue in this process and calls release so the
 * child can attach; in-process queries after that attach again, so release is called once more
 * before the next child run. Every child gets m_home as its home folder, so settings files and the
 * backups folder stay inside it. Exit code 0 means success, 2 a command line the tool rejects, and
 * 1 a failure reported on a single stderr line.
 */
#include "CliRun.h"
#include "TestCatalogue.h"
#include "TestPictures.h"

#include "BackupStore.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "DataAccess.h"
#include "QueryBuilder.h"
#include "StatsText.h"
#include "Transaction.h"
#include "XmlExport.h"
#include "XmlImport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

using Run = CliRun;

// Returns an empty array when the file cannot be opened, so an absent file reads the same as an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A failed check here ends only this helper; the test is marked failed but carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lets a child process attach: the embedded engine holds a file while this process has it open.
void release(TestCatalogue &c)
{
    // The main transaction is committed before disconnecting, so the records written so far are in
    // the file the child opens.
    c.session().MainTransaction.commit();
    c.session().CatalogueDb.disconnect();
}

// Name and nose are bound as parameters, so apostrophes, quotes and line breaks need no escaping.
// Strength and price are pasted in as SQL text. An empty distillery stores NULL, a wish stores -1,
// and only records older than 15 get a tasting date. Each record is committed on its own.
void insertRecord(TestCatalogue &c, const QString &name, int age, const QString &strength,
                  const QString &price, int rating, bool wish, const QString &distillery,
                  const QString &nose)
{
    db::CatalogueSession &s = c.session();
    const qint32 wid = db::NextId(s, QStringLiteral("wid"));
    QString lookup = QStringLiteral("NULL");
    if (!distillery.isEmpty())
        lookup = QString::number(db::GetLookupId(s, distillery, db::LookupKind::Distillery).id);
    s.MainQuery.setSql(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distillery", "nose", "datetasted") )"
            R"(VALUES (%1, ?, %2, %3, %4, %5, 0.7, %6, %7, ?, %8))")
            .arg(wid)
            .arg(age)
            .arg(strength, price)
            .arg(rating)
            .arg(wish ? -1 : 0)
            .arg(lookup, age > 15 ? QStringLiteral("'2024-03-05'") : QStringLiteral("NULL")));
    s.MainQuery.setParam(0, name);
    s.MainQuery.setParam(1, nose);
    s.MainQuery.execute();
    s.MainTransaction.commit();
}

// Six records with texts that need care in every format: apostrophes, quotes, line breaks,
// delimiters, no distillery, no price.
void fill(TestCatalogue &c)
{
    // Of these six, only the records aged 18 and 25 get a tasting date, and the one without a
    // distillery is the blend.
    insertRecord(c, QStringLiteral("Glen X"), 12, QStringLiteral("40"), QStringLiteral("35.5"), 80,
                 false, QStringLiteral("Glen Dee"), QStringLiteral("Peat; \"smoke\"\r\nand salt"));
    insertRecord(c, QStringLiteral("O'Brien's Cask"), 18, QStringLiteral("46.3"),
                 QStringLiteral("0"), 0, true, QStringLiteral("Ardmore"), QString());
    insertRecord(c, QStringLiteral("Àbhainn <Dearg>"), 10, QStringLiteral("43"),
                 QStringLiteral("120"), 91, false, QStringLiteral("Glen Dee"),
                 QStringLiteral("Heather & honey"));
    insertRecord(c, QStringLiteral("Blend"), 0, QStringLiteral("40"), QStringLiteral("19.99"), 70,
                 true, QString(), QStringLiteral("Grain"));
    insertRecord(c, QStringLiteral("Zeta 25"), 25, QStringLiteral("52.1"), QStringLiteral("310"),
                 95, false, QStringLiteral("Ardmore"), QString());
    // This distillery name differs from the first record's only in letter case.
    insertRecord(c, QStringLiteral("Glen Y"), 15, QStringLiteral("40"), QStringLiteral("44"), 0,
                 false, QStringLiteral("glen dee"), QString());
}

} // namespace

// Needed so the enum can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(exchange::DuplicateChoice)

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void usage_data();
    void usage();
    void linksNoWidgets();
    void exportsEqualTheWindows();
    void exportCsvTakesTheSettingsFile();
    void xmlRoundTrip();
    void failingImportChangesNothing_data();
    void failingImportChangesNothing();
    void failedImportLeavesNoNewCatalogue();
    void csvImportAddsRecords();
    void duplicatesAsTheWindowImports_data();
    void duplicatesAsTheWindowImports();
    void listMatchesTheQueryBuilder_data();
    void listMatchesTheQueryBuilder();
    void statsMatchSqlAggregates();
    void statsShowWhatTheWindowShows();
    void checkReportsVersionAndSoundness();
    void backupAndRestore();
    void backupAndRestoreRefusals_data();
    void backupAndRestoreRefusals();
    void servicesEndCleanly();
    void readingNeverUpgrades();
    void lockedCatalogue();

private:
    Run cli(const QStringList &args);
    // A temporary folder that serves as every child's home; it is removed with the test object.
    QTemporaryDir m_home;
};

void TestCli::initTestCase()
{
    QVERIFY(m_home.isValid());
    // DRAMMERY_CLI holds the path of the built tool; every test depends on it being runnable.
    QVERIFY(QFileInfo(QStringLiteral(DRAMMERY_CLI)).isExecutable());
}

Run TestCli::cli(const QStringList &args)
{
    // No settings of the user's own: each test writes the one it needs.
    return RunCli(m_home.path(), args);
}

// Code 2 for command lines the tool rejects, 0 for help and version, and 1 for a file that cannot
// be opened.
void TestCli::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stdoutHas");
    QTest::newRow("no arguments") << QStringList{} << 2 << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("import-csv");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("drammery-cli 1.0.7.0");
    QTest::newRow("unknown subcommand")
        << QStringList{QStringLiteral("frobnicate")} << 2 << QString();
    // Each subcommand's help text must mention its CATALOGUE argument.
    for (const char *c : {"list", "stats", "check", "backup", "export-xml", "export-csv",
                          "import-xml", "import-csv"})
        QTest::addRow("%s --help", c) << QStringList{QLatin1String(c), QStringLiteral("--help")}
                                      << 0 << QStringLiteral("CATALOGUE");
    QTest::newRow("missing catalogue argument")
        << QStringList{QStringLiteral("list")} << 2 << QString();
    QTest::newRow("extra argument")
        << QStringList{QStringLiteral("check"), QStringLiteral("a"), QStringLiteral("b")} << 2
        << QString();
    QTest::newRow("backup with three files")
        << QStringList{QStringLiteral("backup"), QStringLiteral("a"), QStringLiteral("b"),
                       QStringLiteral("c")}
        << 2 << QString();
    QTest::newRow("restore without a catalogue")
        << QStringList{QStringLiteral("restore"), QStringLiteral("a.fbk")} << 2 << QString();
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("stats"), QStringLiteral("x.wdb"), QStringLiteral("--frob")}
        << 2 << QString();
    // Each entry is "subcommand:value", a --duplicates value that subcommand does not accept; the
    // values are also matched case-sensitively, so "Skip" is refused.
    for (const char *bad : {"import-csv:merge", "import-csv:Skip", "import-xml:sometimes"}) {
        const QStringList parts = QString::fromLatin1(bad).split(u':');
        QTest::addRow("%s --duplicates %s", qPrintable(parts[0]), qPrintable(parts[1]))
            << QStringList{parts[0], QStringLiteral("x.wdb"), QStringLiteral("in"),
                           QStringLiteral("--duplicates"), parts[1]}
            << 2 << QString();
    }
    QTest::newRow("missing file") << QStringList{QStringLiteral("list"),
                                                 QStringLiteral("/nonexistent/x.wdb")}
                                  << 1 << QString();
}

void TestCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, stdoutHas);
    const Run r = cli(args);
    QCOMPARE(r.code, code);
    // An empty expected text is contained in any output, so rows without one check only the code.
    QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
    // A failing run must explain itself on stderr; code 1 must use exactly one line.
    if (code != 0) {
        QVERIFY(!r.err.isEmpty());
        if (code == 1)
            QCOMPARE(r.err.count(u'\n'), 1); // one line naming the file and the cause
    }
}

// Checks the tool's linked libraries through ldd, and skips the test where ldd cannot run. Qt Core
// must be linked and Qt Widgets must not.
void TestCli::linksNoWidgets()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(DRAMMERY_CLI)});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
        QSKIP("ldd is not available");
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY2(libraries.contains(QLatin1String("libQt6Core")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QLatin1String("libQt6Widgets")), qPrintable(libraries));
}

void TestCli::exportsEqualTheWindows()
{
    TestCatalogue c;
    fill(c);
    // Giving one record a picture makes both XML exports carry image data, which the check below
    // requires.
    c.exec(QStringLiteral(R"(UPDATE whisky SET "img" = %1 WHERE "name" = 'Zeta 25')")
               .arg(db::StorePicture(c.session(), solidPng({40, 30}, Qt::darkRed), false, 0)));
    const QString windowXml = c.folder() + QStringLiteral("/window.xml");
    const QString windowCsv = c.folder() + QStringLiteral("/window.csv");
    // The fields by number, then the delimiter, the qualifier and whether a header line is
    // written.
    exchange::CsvSettings csv{{0, 1, 2, 4, 6, 7, 10, 16, 22, 23}, u',', u'\'', true};
    exchange::ExportXmlFile(c.session(), ViewChoices{}, windowXml);
    exchange::ExportCsv(c.session(), ViewChoices{}, csv, windowCsv);
    release(c);

    const QString xml = c.folder() + QStringLiteral("/cli.xml");
    const QString csvFile = c.folder() + QStringLiteral("/cli.csv");
    Run r = cli({QStringLiteral("export-xml"), c.path(), xml});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(readAll(xml), readAll(windowXml));
    QVERIFY(readAll(xml).contains("<imagedata>"));
    // Fields may be given by number or by name. Since the files must be equal, "Date Added" must
    // select field 6 and "distillery" field 16 of the settings above.
    r = cli({QStringLiteral("export-csv"), c.path(), csvFile, QStringLiteral("--fields"),
             QStringLiteral("0,1,2,4,Date Added,7,10,distillery,22,23"),
             QStringLiteral("--delimiter"), QStringLiteral(","), QStringLiteral("--qualifier"),
             QStringLiteral("'"), QStringLiteral("--header")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(readAll(csvFile), readAll(windowCsv));
}

void TestCli::exportCsvTakesTheSettingsFile()
{
    TestCatalogue c;
    fill(c);
    // The settings the ini file below stores: fields 16, 0, 5, the delimiter '|', no qualifier and
    // no header.
    const exchange::CsvSettings stored{{16, 0, 5}, u'|', QChar(), false};
    const QString windowCsv = c.folder() + QStringLiteral("/window.csv");
    exchange::ExportCsv(c.session(), ViewChoices{}, stored, windowCsv);
    // With no settings file the tool must export every field 0 to 23, with ';' and '"' and no
    // header.
    const exchange::CsvSettings defaults{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
        u';',
        u'"',
        false};
    const QString defaultCsv = c.folder() + QStringLiteral("/defaults.csv");
    exchange::ExportCsv(c.session(), ViewChoices{}, defaults, defaultCsv);
    release(c);

    const QString csv = c.folder() + QStringLiteral("/cli.csv");
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Drammery")));
    const QString ini = m_home.filePath(QStringLiteral("Drammery/whiskyconf.ini"));
    // Any ini file left behind would make the tool skip its defaults.
    QFile::remove(ini);
    QCOMPARE(cli({QStringLiteral("export-csv"), c.path(), csv}).code, 0);
    QCOMPARE(readAll(csv), readAll(defaultCsv));

    // Field 99 must be ignored and the empty Qualifier must mean none, since the output has to
    // equal the stored settings' export.
    writeFile(ini, "[CSV]\nFields=16,0,5,99\nDelimiter=|\nQualifier=\n");
    const Run r = cli({QStringLiteral("export-csv"), c.path(), csv});
    // The file is removed before the checks, so a failure does not leave it for later tests.
    QFile::remove(ini);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(readAll(csv), readAll(windowCsv));
}

void TestCli::xmlRoundTrip()
{
    TestCatalogue c;
    fill(c);
    release(c);
    const QString first = c.folder() + QStringLiteral("/first.xml");
    const QString second = c.folder() + QStringLiteral("/second.xml");
    // The "new" folder does not exist yet; import-xml must create it and the catalogue.
    const QString copy = c.folder() + QStringLiteral("/new/copy.wdb");
    QCOMPARE(cli({QStringLiteral("export-xml"), c.path(), first}).code, 0);
    Run r = cli({QStringLiteral("import-xml"), copy, first, QStringLiteral("--mode"),
                 QStringLiteral("overwrite")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QFileInfo(copy).isFile());
    QCOMPARE(cli({QStringLiteral("export-xml"), copy, second}).code, 0);
    // Exporting the imported copy must give the same bytes as the first export.
    QCOMPARE(readAll(second), readAll(first));
    QVERIFY(readAll(first).count("<whisky>") == 6);

    // Again with if-empty: every record is found by name, age and strength; nothing is added.
    r = cli({QStringLiteral("import-xml"), copy, first, QStringLiteral("--mode"),
             QStringLiteral("if-empty"), QStringLiteral("--field"), QStringLiteral("Wish=skip")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(cli({QStringLiteral("export-xml"), copy, second}).code, 0);
    QCOMPARE(readAll(second), readAll(first));
}

// Each row must fail as a whole. The good record is not closed by a </whiskydb>, so each row
// appends the rest; a valid record before the bad one must not be stored either.
void TestCli::failingImportChangesNothing_data()
{
    QTest::addColumn<QString>("subcommand");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    const QByteArray good = "<whiskydb><whisky><name>New One</name><age>3</age></whisky>";
    QTest::newRow("xml not well-formed")
        << QStringLiteral("import-xml") << QByteArray(good + "<whisky><name>X") << QStringList{};
    QTest::newRow("xml age no number")
        << QStringLiteral("import-xml")
        << QByteArray(good + "<whisky><name>Bad</name><age>old</age></whisky></whiskydb>")
        << QStringList{};
    QTest::newRow("xml unknown mode")
        << QStringLiteral("import-xml") << QByteArray(good + "</whiskydb>")
        << QStringList{QStringLiteral("--mode"), QStringLiteral("sometimes")};
    QTest::newRow("xml unknown field")
        << QStringLiteral("import-xml") << QByteArray(good + "</whiskydb>")
        << QStringList{QStringLiteral("--field"), QStringLiteral("Peat=overwrite")};
    QTest::newRow("csv date no date")
        << QStringLiteral("import-csv") << QByteArray("New One;3;\nBad;4;the day after;\n")
        << QStringList{QStringLiteral("--fields"), QStringLiteral("0,1,6")};
    // Field 23 can be exported but not imported.
    QTest::newRow("csv field not importable")
        << QStringLiteral("import-csv") << QByteArray("New One;3;\n")
        << QStringList{QStringLiteral("--fields"), QStringLiteral("0,23")};
    QTest::newRow("csv unknown field")
        << QStringLiteral("import-csv") << QByteArray("New One;3;\n")
        << QStringList{QStringLiteral("--fields"), QStringLiteral("Name,Peat")};
}

void TestCli::failingImportChangesNothing()
{
    QFETCH(QString, subcommand);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    TestCatalogue c;
    fill(c);
    release(c);
    const QString input = c.folder() + QStringLiteral("/input");
    writeFile(input, file);
    // The JSON listing and the number of distilleries taken before the run must be the same
    // afterwards, so neither records nor lookup values may change.
    const QString before = cli({QStringLiteral("list"), c.path(), QStringLiteral("--json")}).out;
    QVERIFY(before.contains(QLatin1String("Glen X")));
    const QString lists = c.scalar(QStringLiteral("SELECT COUNT(*) FROM DISTILLERIES"));
    // The scalar query attached this process again, so it lets go before the child runs.
    release(c);

    const Run r = cli(QStringList{subcommand, c.path(), input} + options);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.count(u'\n'), 1);
    QCOMPARE(cli({QStringLiteral("list"), c.path(), QStringLiteral("--json")}).out, before);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM DISTILLERIES")), lists);
}

void TestCli::failedImportLeavesNoNewCatalogue()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bad.xml"));
    // A record whose age is not a number, imported into a catalogue that does not exist yet.
    writeFile(input, "<whiskydb><whisky><name>X</name><age>old</age></whisky></whiskydb>");
    const QString path = dir.filePath(QStringLiteral("new.wdb"));
    const Run r = cli({QStringLiteral("import-xml"), path, input});
    QCOMPARE(r.code, 1);
    // The single error line must quote the value that could not be read.
    QVERIFY2(r.err.contains(QLatin1String("old")), qPrintable(r.err));
    // The catalogue created for the import must be gone after the failure.
    QVERIFY(!QFileInfo::exists(path));
}

void TestCli::csvImportAddsRecords()
{
    TestCatalogue c;
    release(c);
    const QString input = c.folder() + QStringLiteral("/in.csv");
    // The header line is skipped with --ignore-header. The qualified name keeps its inner
    // delimiter and loses its quotes, and the second record has an empty distillery.
    writeFile(input, "Name;Distillery;Age;\n\"Islay; Cask\";Port Ellen;21;\nPlain;;8;\n");
    const Run r = cli({QStringLiteral("import-csv"), c.path(), input, QStringLiteral("--fields"),
                       QStringLiteral("Name,Distillery,Age"), QStringLiteral("--ignore-header")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("2"));
    QCOMPARE(
        c.scalar(QStringLiteral(
            R"(SELECT d."value" FROM whisky w JOIN distilleries d ON d."did" = w."distillery" WHERE w."age" = 21)")),
        QStringLiteral("Port Ellen"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky WHERE "age" = 21)")),
             QStringLiteral("Islay; Cask"));
}

void TestCli::duplicatesAsTheWindowImports_data()
{
    QTest::addColumn<bool>("isXml");
    // An empty list tests the tool's default for that format.
    QTest::addColumn<QStringList>("options"); // the command line's choice; none for the default
    QTest::addColumn<exchange::DuplicateChoice>("choice"); // the window's
    QTest::addColumn<int>("added");

    using exchange::DuplicateChoice;
    const auto choice = [](const char *value) {
        return QStringList{QStringLiteral("--duplicates"), QLatin1String(value)};
    };
    // The CSV default imports a duplicate anyway, the XML default merges it; "added" is 2 when the
    // duplicate becomes a record of its own and 1 otherwise.
    QTest::newRow("CSV default") << false << QStringList{} << DuplicateChoice::ImportAnyway << 2;
    QTest::newRow("CSV import") << false << choice("import") << DuplicateChoice::ImportAnyway << 2;
    QTest::newRow("CSV skip") << false << choice("skip") << DuplicateChoice::Skip << 1;
    QTest::newRow("XML default") << true << QStringList{} << DuplicateChoice::Merge << 1;
    QTest::newRow("XML merge") << true << choice("merge") << DuplicateChoice::Merge << 1;
    QTest::newRow("XML skip") << true << choice("skip") << DuplicateChoice::Skip << 1;
    QTest::newRow("XML import") << true << choice("import") << DuplicateChoice::ImportAnyway << 2;
}

// A file holding a record of the catalogue and a new one: the command line stores what the
// window's import stores with the same choice.
void TestCli::duplicatesAsTheWindowImports()
{
    QFETCH(bool, isXml);
    QFETCH(QStringList, options);
    QFETCH(exchange::DuplicateChoice, choice);
    QFETCH(int, added);
    TestCatalogue byCli, byWindow;
    fill(byCli);
    fill(byWindow);
    const QString input = byCli.folder() + QStringLiteral("/in");
    // The first record matches Glen X on name, age and strength (XML) or name, distillery and age
    // (CSV); the second is new.
    writeFile(input, isXml ? QByteArray("<whiskydb><whisky><name>Glen X</name><age>12</age>"
                                        "<strength>40</strength><nose>Changed</nose></whisky>"
                                        "<whisky><name>New Dram</name><age>5</age></whisky>"
                                        "</whiskydb>")
                           : QByteArray("Glen X;Glen Dee;12;\nNew Dram;Ardmore;5;\n"));
    // Fields 0, 16 and 1 are the same fields as "Name,Distillery,Age" given to the tool below.
    const exchange::CsvSettings csv{{0, 16, 1}, u';', u'"', false};
    exchange::XmlImportModes modes;
    modes.fill(exchange::XmlImportMode::Overwrite);
    // An exception from the window's import fails the test with its message.
    try {
        if (isXml)
            exchange::ImportXmlFile(byWindow.session(), modes, input, nullptr, choice);
        else
            exchange::ImportCsv(byWindow.session(), csv, input, nullptr, choice);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Both catalogues must be released before the child opens one of them.
    release(byCli);
    release(byWindow);
    const QStringList how =
        isXml ? QStringList{QStringLiteral("--mode"), QStringLiteral("overwrite")}
              : QStringList{QStringLiteral("--fields"), QStringLiteral("Name,Distillery,Age")};
    const Run r =
        cli(QStringList{isXml ? QStringLiteral("import-xml") : QStringLiteral("import-csv"),
                        byCli.path(), input} +
            how + options);
    QVERIFY2(r.code == 0, qPrintable(r.err));

    // The count is checked in each catalogue, and each is released again because the scalar query
    // attached it.
    for (TestCatalogue *c : {&byCli, &byWindow}) {
        QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")).toInt(), 6 + added);
        release(*c);
    }
    const auto listed = [&](TestCatalogue &c) {
        return cli({QStringLiteral("list"), c.path(), QStringLiteral("--json")}).out;
    };
    const QString stored = listed(byCli);
    QVERIFY(stored.contains(QLatin1String("New Dram")));
    // The tool and the window must leave the same records in the list.
    QCOMPARE(stored, listed(byWindow));
    // Both must have changed the matched record's nose, or both left it alone.
    QCOMPARE(
        byCli.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM whisky WHERE "nose" = 'Changed')")),
        byWindow.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM whisky WHERE "nose" = 'Changed')")));
}

// "field" and "sort" are the ViewChoices numbers that the tool's options must select: "Distillery"
// is 16, "price" is 4, "BFYB Rating" is 22 and "1" is 1.
void TestCli::listMatchesTheQueryBuilder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("sort");
    QTest::addColumn<bool>("descending");
    QTest::newRow("everything") << QStringList{} << QString() << 0 << 0 << false;
    QTest::newRow("name contains") << QStringList{QStringLiteral("--find"), QStringLiteral("glen")}
                                   << QStringLiteral("glen") << 0 << 0 << false;
    QTest::newRow("apostrophe") << QStringList{QStringLiteral("--find"), QStringLiteral("O'Brien")}
                                << QStringLiteral("O'Brien") << 0 << 0 << false;
    QTest::newRow("distillery by price desc")
        << QStringList{QStringLiteral("--find"),      QStringLiteral("glen"),
                       QStringLiteral("--field"),     QStringLiteral("Distillery"),
                       QStringLiteral("--sort"),      QStringLiteral("price"),
                       QStringLiteral("--descending")}
        << QStringLiteral("glen") << 16 << 4 << true;
    QTest::newRow("age range by number")
        << QStringList{QStringLiteral("--find"),  QStringLiteral("10-18"),
                       QStringLiteral("--field"), QStringLiteral("1"),
                       QStringLiteral("--sort"),  QStringLiteral("BFYB Rating")}
        << QStringLiteral("10-18") << 1 << 22 << false;
}

void TestCli::listMatchesTheQueryBuilder()
{
    QFETCH(QStringList, options);
    QFETCH(QString, find);
    QFETCH(int, field);
    QFETCH(int, sort);
    QFETCH(bool, descending);
    TestCatalogue c;
    fill(c);
    ViewChoices choices;
    choices.findText = find;
    choices.SearchField = field;
    choices.SortField = sort;
    choices.sortDescending = descending;
    QList<qint64> expected;
    QStringList names;
    db::Query &q = c.session().MainQuery;
    // The expected order comes from the window's own query with the same choices, read before the
    // catalogue is released.
    q.setSql(BuildCatalogueQuery(choices, -1, false, -1));
    for (q.open(); !q.eof(); q.next()) {
        expected << q.asInteger(QStringLiteral("wid"));
        names << q.asString(QStringLiteral("name"));
    }
    q.close();
    release(c);

    const Run r =
        cli(QStringList{QStringLiteral("list"), c.path(), QStringLiteral("--json")} + options);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The JSON output is an array of objects with "id" and "name"; the ids must come in exactly
    // the query's order.
    const QJsonArray records = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QList<qint64> ids;
    for (const QJsonValue &v : records)
        ids << v.toObject().value(QStringLiteral("id")).toInteger();
    QCOMPARE(ids, expected);
    if (!records.isEmpty())
        QCOMPARE(records.first().toObject().value(QStringLiteral("name")).toString(),
                 names.first());

    // The text form lists the same records, one line each under a header.
    const Run text = cli(QStringList{QStringLiteral("list"), c.path()} + options);
    QCOMPARE(text.code, 0);
    // SkipEmptyParts drops the empty text after the last line break, leaving the header plus one
    // line per record.
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size() + 1);
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(lines[i + 1].startsWith(names[i]), qPrintable(lines[i + 1]));
}

void TestCli::statsMatchSqlAggregates()
{
    TestCatalogue c;
    fill(c);
    // The reference figures are computed in SQL before the catalogue is released to the tool.
    const auto sql = [&c](const char *s) { return c.scalar(QLatin1String(s)); };
    const qint64 records = sql("SELECT COUNT(*) FROM whisky").toLongLong();
    const qint64 wished = sql(R"(SELECT COUNT(*) FROM whisky WHERE "wish" = -1)").toLongLong();
    const qint64 priced = sql(R"(SELECT COUNT(*) FROM whisky WHERE "price" > 0)").toLongLong();
    const double sum = sql(R"(SELECT SUM("price") FROM whisky)").toDouble();
    const double average =
        sql(R"(SELECT SUM("rating") * 1.0 / COUNT(*) FROM whisky WHERE "rating" > 0)").toDouble();
    const qint64 ardmore =
        sql(R"(SELECT COUNT(*) FROM whisky w JOIN distilleries d ON d."did" = w."distillery" WHERE d."value" = 'Ardmore')")
            .toLongLong();
    release(c);

    const Run r = cli({QStringLiteral("stats"), c.path(), QStringLiteral("--json")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value(QStringLiteral("records")).toInteger(), records);
    QCOMPARE(records, 6);
    QCOMPARE(o.value(QStringLiteral("wished")).toInteger(), wished);
    QCOMPARE(o.value(QStringLiteral("priced")).toInteger(), priced);
    // Five records are priced; O'Brien's Cask has price 0.
    QCOMPARE(priced, 5);
    QVERIFY(qAbs(o.value(QStringLiteral("priceSum")).toDouble() - sum) < 1e-6);
    QVERIFY(qAbs(o.value(QStringLiteral("averageRating")).toDouble() - average) < 1e-6);
    QMap<QString, qint64> perDistillery;
    for (const QJsonValue &v : o.value(QStringLiteral("distilleries")).toArray())
        perDistillery.insert(v[QStringLiteral("distillery")].toString(),
                             v[QStringLiteral("records")].toInteger());
    QCOMPARE(perDistillery.value(QStringLiteral("Ardmore")), ardmore);
    // In the JSON, the record without a distillery is listed under an empty name.
    QCOMPARE(perDistillery.value(QString()), 1); // the blend without a distillery
    qint64 total = 0;
    for (qint64 n : perDistillery)
        total += n;
    // The per-distillery counts must add up to the records, so no record is missing or counted
    // twice.
    QCOMPARE(total, records);

    const Run text = cli({QStringLiteral("stats"), c.path()});
    QCOMPARE(text.code, 0);
    QVERIFY2(text.out.contains(QStringLiteral("Records: 6\n")), qPrintable(text.out));
}

void TestCli::statsShowWhatTheWindowShows()
{
    TestCatalogue c;
    fill(c);
    db::Transaction read(c.session().CatalogueDb);
    read.start();
    // The statistics the window reads for a view with no choices set.
    const db::CatalogueStats stats = db::ReadCatalogueStats(read, StatsScopeOf(ViewChoices()));
    read.commit();
    release(c);

    const Run r = cli({QStringLiteral("stats"), c.path(), QStringLiteral("--json")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonObject figures = o.value(QStringLiteral("figures")).toObject();
    QCOMPARE(figures.value(QStringLiteral("tasted")).toInteger(), stats.figures.tasted);
    QCOMPARE(figures.value(QStringLiteral("aged")).toInteger(), stats.figures.aged);
    // The doubles are compared exactly, so the JSON must carry the window's values unrounded. The
    // averages must have values here, because every fixture record has a strength and a volume.
    QCOMPARE(figures.value(QStringLiteral("averageStrength")).toDouble(),
             *stats.figures.averageStrength);
    QCOMPARE(figures.value(QStringLiteral("pricePerLitre")).toDouble(),
             *stats.figures.pricePerLitre);
    const QJsonArray charts = o.value(QStringLiteral("charts")).toArray();
    // One chart per StatsCharts entry, in that order. Charts with a lookup kind list "value" rows;
    // the others list "low" rows of bands.
    QCOMPARE(charts.size(), qsizetype(StatsCharts().size()));
    for (std::size_t i = 0; i < StatsCharts().size(); ++i) {
        const StatsChartInfo &info = StatsCharts()[i];
        const QJsonObject chart = charts[qsizetype(i)].toObject();
        QCOMPARE(chart.value(QStringLiteral("title")).toString(), QLatin1String(info.title));
        QStringList shown;
        for (const QJsonValue &row : chart.value(QStringLiteral("rows")).toArray())
            shown << (info.kind ? row[QStringLiteral("value")].toString()
                                : QString::number(row[QStringLiteral("low")].toDouble())) +
                         u'=' + QString::number(row[QStringLiteral("records")].toInteger());
        QStringList expected;
        if (info.kind) {
            for (const db::ValueCount &v : stats.values(*info.kind))
                expected << v.value + u'=' + QString::number(v.count);
        } else {
            for (const db::BandCount &b : stats.bands(info.histogram))
                expected << QString::number(b.low) + u'=' + QString::number(b.count);
        }
        QCOMPARE(shown, expected);
    }
    // The age chart must have bands, so the band comparison above has something to check.
    QVERIFY(!stats.bands(db::StatsHistogram::Age).empty());

    const Run text = cli({QStringLiteral("stats"), c.path()});
    QCOMPARE(text.code, 0);
    // In the text form, each figure row appears on a line of its own as "label: text", formatted
    // for the C locale.
    for (const StatsFigureRow &row : StatsFigureRows(stats.figures, QLocale::c()))
        QVERIFY2(text.out.contains(u'\n' + row.label + QStringLiteral(": ") + row.text),
                 qPrintable(row.label + u'\n' + text.out));
    // Counts are right-aligned to nine characters, followed by two spaces and the distillery name.
    QVERIFY2(text.out.contains(QStringLiteral(
                 "Records per distillery:\n        2  Ardmore\n        2  Glen Dee\n")),
             qPrintable(text.out));
}

void TestCli::checkReportsVersionAndSoundness()
{
    TestCatalogue c;
    fill(c);
    release(c);
    Run r = cli({QStringLiteral("check"), c.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // check prints the schema version and calls the catalogue sound.
    QVERIFY2(r.out.contains(QStringLiteral("schema version 1000007000")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("sound")), qPrintable(r.out));

    const QString text = c.folder() + QStringLiteral("/notes.wdb");
    // A text file with a catalogue's extension must be refused.
    writeFile(text, QByteArray("not a catalogue\n").repeated(500));
    r = cli({QStringLiteral("check"), text});
    QCOMPARE(r.code, 1);
    // The single error line starts with the file's path, and the file keeps every byte.
    QVERIFY2(r.err.startsWith(text + QLatin1String(": ")), qPrintable(r.err));
    QCOMPARE(readAll(text), QByteArray("not a catalogue\n").repeated(500));
}

void TestCli::backupAndRestore()
{
    TestCatalogue c;
    fill(c);
    release(c);
    const QString backup = c.folder() + QStringLiteral("/mine.fbk");
    Run r = cli({QStringLiteral("backup"), c.path(), backup});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString restored = c.folder() + QStringLiteral("/restored.wdb");
    r = cli({QStringLiteral("restore"), backup, restored});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // restore reports how many records it restored.
    QVERIFY2(r.out.contains(QStringLiteral("6 records")), qPrintable(r.out));
    // Every record, note and lookup value as the list shows them.
    const Run before = cli({QStringLiteral("list"), c.path(), QStringLiteral("--json")});
    const Run after = cli({QStringLiteral("list"), restored, QStringLiteral("--json")});
    QCOMPARE(after.code, 0);
    // The nose text with quotes and a line break is in the listing, JSON-escaped, so the equal
    // listings below show it survived the backup and restore.
    QVERIFY(before.out.contains(QStringLiteral("Peat; \\\"smoke\\\"")));
    QCOMPARE(after.out, before.out);

    // Without a file: the backups folder, under the catalogue's name.
    const QDir backups(m_home.filePath(QStringLiteral("data/Drammery/backups")));
    const QStringList old = backups.entryList({QStringLiteral("test *.fbk")});
    r = cli({QStringLiteral("backup"), c.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Exactly one new backup file appears.
    QCOMPARE(backups.entryList({QStringLiteral("test *.fbk")}).size(), old.size() + 1);
    // The window's restore list shows it with its record count.
    const std::vector<BackupEntry> listed = BackupStore(backups.path()).backups();
    // The new backup is the one not in the list taken before the run.
    const auto it = std::find_if(listed.begin(), listed.end(), [&](const BackupEntry &e) {
        return !old.contains(QFileInfo(e.file).fileName());
    });
    QVERIFY(it != listed.end());
    QCOMPARE(it->name, QStringLiteral("test"));
    QCOMPARE(it->records, 6);
    // The tool's output names the file it wrote.
    QVERIFY(r.out.contains(it->file));
}

void TestCli::backupAndRestoreRefusals_data()
{
    // FOLDER is replaced with the test's folder in every argument and message.
    QTest::addColumn<QStringList>("args"); // FOLDER stands for the test's folder
    // a file that keeps its bytes, or stays absent ("" for none: attaching stamps the header)
    QTest::addColumn<QString>("untouched");
    QTest::addColumn<QString>("message");
    // Each row must fail with code 1, quote its message, keep the named file's bytes or keep it
    // absent, and leave the folder's file list as it was.
    QTest::newRow("restore over an existing file")
        << QStringList{"restore", "FOLDER/good.fbk", "FOLDER/test.wdb"} << "FOLDER/test.wdb"
        << "a restore never replaces a file";
    QTest::newRow("restore of a text file")
        << QStringList{"restore", "FOLDER/notes.txt", "FOLDER/new.wdb"} << "FOLDER/new.wdb"
        << "could not be restored";
    QTest::newRow("restore of a truncated backup")
        << QStringList{"restore", "FOLDER/half.fbk", "FOLDER/new.wdb"} << "FOLDER/new.wdb"
        << "could not be restored";
    QTest::newRow("backup of a text file")
        << QStringList{"backup", "FOLDER/notes.txt", "FOLDER/out.fbk"} << "FOLDER/out.fbk"
        << "FOLDER/notes.txt: ";
    QTest::newRow("check of a damaged copy") << QStringList{"check", "FOLDER/damaged.wdb"} << ""
                                             << "not sound";
    QTest::newRow("backup of a server's catalogue")
        << QStringList{"backup", "localhost/3099:FOLDER/test.wdb", "FOLDER/out.fbk"}
        << "FOLDER/out.fbk"
        << "is a catalogue on a server: back it up on the server";
    QTest::newRow("check of a server's catalogue")
        << QStringList{"check", "inet://localhost:3099/FOLDER/test.wdb"} << ""
        << "is a catalogue on a server: check it on the server";
}

void TestCli::backupAndRestoreRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, untouched);
    QFETCH(QString, message);
    TestCatalogue c;
    fill(c);
    release(c);
    const auto here = [&](QString text) {
        return text.replace(QLatin1String("FOLDER"), c.folder());
    };
    // The inputs the rows refer to: a good backup and its first 20000 bytes as a truncated one.
    QCOMPARE(cli({QStringLiteral("backup"), c.path(), here("FOLDER/good.fbk")}).code, 0);
    writeFile(here("FOLDER/half.fbk"), readAll(here("FOLDER/good.fbk")).left(20000));
    writeFile(here("FOLDER/notes.txt"), "Nose: peat\n");
    QVERIFY(QFile::copy(c.path(), here("FOLDER/damaged.wdb")));
    // A copy of the catalogue with its record pages damaged; at least one page must have been hit.
    QVERIFY(DamageRecordPages(here("FOLDER/damaged.wdb")) > 0);
    for (QString &a : args)
        a = here(a);
    // Hidden files are included, so no file left over or removed by the run goes unnoticed.
    const QStringList filesBefore = QDir(c.folder()).entryList(QDir::Files | QDir::Hidden);
    // For a file that must stay absent, both reads are empty; the folder listing check also
    // catches a created file.
    const QByteArray bytes = untouched.isEmpty() ? QByteArray() : readAll(here(untouched));

    const Run r = cli(args);
    QCOMPARE(r.code, 1);
    // Messages containing FOLDER must start the error line once the path is filled in; the others
    // may appear anywhere in it.
    QVERIFY2(r.err.startsWith(here(message)) || r.err.contains(message), qPrintable(r.err));
    if (!untouched.isEmpty())
        QCOMPARE(readAll(here(untouched)), bytes);
    QCOMPARE(QDir(c.folder()).entryList(QDir::Files | QDir::Hidden), filesBefore);
}

// The engine's services run in threads of their own; a command that used them ends cleanly
// every time, not only when those threads happen to have finished first.
void TestCli::servicesEndCleanly()
{
    TestCatalogue c;
    fill(c);
    release(c);
    // Ten rounds of check, backup and restore, each round writing new files; a failure names the
    // round and the subcommand.
    for (int i = 0; i < 10; ++i) {
        const QString backup = c.folder() + QStringLiteral("/run%1.fbk").arg(i);
        const QString restored = c.folder() + QStringLiteral("/run%1.wdb").arg(i);
        for (const QStringList &args : {QStringList{QStringLiteral("check"), c.path()},
                                        QStringList{QStringLiteral("backup"), c.path(), backup},
                                        QStringList{QStringLiteral("restore"), backup, restored}}) {
            const Run r = cli(args);
            QVERIFY2(r.code == 0,
                     qPrintable(QStringLiteral("run %1, %2: %3").arg(i).arg(args.first(), r.err)));
        }
    }
}

void TestCli::readingNeverUpgrades()
{
    TestCatalogue c;
    fill(c);
    // An older schema version is stored, so any upgrade would change it.
    c.exec(QStringLiteral(R"(UPDATE options SET "version" = 1000006000)"));
    release(c);
    const QString out = c.folder() + QStringLiteral("/out");
    // None of these commands writes to the catalogue, and each must succeed without touching the
    // stored version.
    const QList<QStringList> reads{{QStringLiteral("list"), c.path()},
                                   {QStringLiteral("stats"), c.path()},
                                   {QStringLiteral("check"), c.path()},
                                   {QStringLiteral("export-xml"), c.path(), out},
                                   {QStringLiteral("export-csv"), c.path(), out}};
    for (const QStringList &args : reads) {
        const Run r = cli(args);
        QVERIFY2(r.code == 0, qPrintable(args.first() + u' ' + r.err));
    }
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "version" FROM options)")),
             QStringLiteral("1000006000"));
    // The scalar query attached this process, so it lets go before the import runs.
    release(c);
    // The export target is reused as a one-record CSV input.
    writeFile(out, "Upgraded;\n");
    const Run r = cli({QStringLiteral("import-csv"), c.path(), out, QStringLiteral("--fields"),
                       QStringLiteral("0")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A writing command upgrades the version to the one check reports for a current catalogue.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "version" FROM options)")),
             QStringLiteral("1000007000"));
}

void TestCli::lockedCatalogue()
{
    TestCatalogue c;
    fill(c);
    // This process holds the catalogue, as the window would.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("6"));
    const QString input = c.folder() + QStringLiteral("/in.csv");
    writeFile(input, "Another;\n");
    // Both a reading and a writing subcommand must be refused with exit code 1 and exactly this
    // one line.
    for (const QStringList &args : {QStringList{QStringLiteral("list"), c.path()},
                                    QStringList{QStringLiteral("import-csv"), c.path(), input}}) {
        const Run r = cli(args);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, c.path() + QStringLiteral(" is open in another Drammery process\n"));
    }
    // The refused import added no record.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("6"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
