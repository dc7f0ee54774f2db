/*
 * Tests how bottle state (owned count, stage, opened date, fill level, finished date) moves
 * through XML and CSV export and import, and through drammery-cli. The anonymous-namespace helpers
 * build a TestCatalogue with records and stored states. They read each record back as one text row
 * and write hand-made XML or CSV input files. The round-trip tests export one catalogue, compare
 * the bytes with what the CLI writes, import into a fresh catalogue and compare the rows. The mode
 * tests check what each XmlImportMode does to a stored state. The refusal tests check that a bad
 * bottle value throws, names the field and the record, and leaves the catalogue as it was. Before
 * each CLI run the session commits and disconnects.
 */
#include "CliRun.h"
#include "TestCatalogue.h"

#include "BottleState.h"
#include "CatalogueSession.h"
#include "CsvError.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "DataAccess.h"
#include "ViewChoices.h"
#include "XmlError.h"
#include "XmlExport.h"
#include "XmlFormat.h"
#include "XmlImport.h"

#include <QFile>
#include <QTest>

using namespace exchange;
using db::BottleStage;
using db::BottleState;

namespace {

// Bottle fields are set apart from the rest: every position first gets Overwrite, then only the
// positions from XmlFirstBottlePosition up to XmlImportFieldCount get bottleMode. For example,
// Modes(DontImport) still overwrites the earlier fields but skips every bottle value.
XmlImportModes Modes(XmlImportMode bottleMode)
{
    XmlImportModes modes;
    modes.fill(XmlImportMode::Overwrite);
    for (int p = XmlFirstBottlePosition; p < XmlImportFieldCount; ++p)
        modes[size_t(p)] = bottleMode;
    return modes;
}

// Name, the five bottle values, then nothing else: the CSV field list of these tests.
const QList<int> BottleCsvFields{0, 24, 25, 26, 27, 28};

// The ';' separator and '"' qualifier are the ones csvRoundTrip expects in the exported text, and
// `header` decides whether the first line names the fields.
CsvSettings CsvChoices(bool header) { return {BottleCsvFields, u';', u'"', header}; }

// A record with the next id the catalogue hands out, as an import would take it.
qint32 AddRecord(TestCatalogue &c, const QString &name, bool wish = false)
{
    const qint32 wid = db::NextId(c.session(), QStringLiteral("wid"));
    // The wish flag is stored as -1 for true and 0 for false. The age is fixed at 10, the same
    // value XmlWhisky writes.
    c.exec(QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "age", "wish") VALUES (%1, '%2', 10, %3))")
               .arg(wid)
               .arg(name)
               .arg(wish ? -1 : 0));
    return wid;
}

// Bottles.ensure runs first so the BOTTLE_STATE table exists before WriteBottleState writes to it.
// The commit makes the state visible to later reads and to the CLI.
void StoreState(TestCatalogue &c, qint32 wid, const BottleState &state)
{
    auto &s = c.session();
    s.Bottles.ensure(s.MainTransaction);
    db::WriteBottleState(s.MainQuery, wid, state);
    s.MainTransaction.commit();
}

bool HasTable(TestCatalogue &c)
{
    // RDB$RELATIONS is the system table of relation names, so a count of "1" means the table
    // exists. BOTTLE_STATE is matched in upper case.
    return c.scalar(QStringLiteral(
               "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BOTTLE_STATE'")) ==
           QLatin1String("1");
}

// Each record's name and stored state ("-" for none), in name order.
QStringList States(TestCatalogue &c)
{
    // Without the table, the query returns only names. Rows stay comparable in count even when one
    // catalogue has the table and the other does not.
    const bool table = HasTable(c);
    auto &q = c.session().MainQuery;
    q.setSql(
        table
            ? QStringLiteral(
                  R"(SELECT w."name", b."owned", b."state", b."opened", b."fill", b."finished" )"
                  R"(FROM whisky w LEFT JOIN BOTTLE_STATE b ON b."wid" = w."wid" ORDER BY w."name")")
            : QStringLiteral(R"(SELECT "name" FROM whisky ORDER BY "name")"));
    QStringList rows;
    // The LEFT JOIN gives NULL bottle columns to records without a state. Each NULL becomes "-",
    // so a stateless record reads "name|-|-|-|-|-".
    for (q.open(); !q.eof(); q.next()) {
        QStringList values{q.asString(0)};
        for (int i = 1; i < q.columnCount(); ++i)
            values << (q.isNull(i) ? QStringLiteral("-") : q.asString(i));
        rows << values.join(u'|');
    }
    q.close();
    return rows;
}

// Four records: open, finished, none stored, a wish with one stored.
void FillStates(TestCatalogue &c)
{
    // The state initializers run in the order owned, stage, opened, fill, finished. "Wished" is
    // the only name starting with 'W', which lets csvRoundTrip drop just that record.
    StoreState(c, AddRecord(c, QStringLiteral("Open one")),
               {2, BottleStage::Open, QDate(2024, 3, 5), 35, {}});
    StoreState(c, AddRecord(c, QStringLiteral("Finished one")),
               {0, BottleStage::Finished, QDate(2023, 1, 2), 0, QDate(2023, 6, 30)});
    AddRecord(c, QStringLiteral("No state"));
    StoreState(c, AddRecord(c, QStringLiteral("Wished"), true),
               {0, BottleStage::Sealed, {}, 100, {}});
}

// A failed open or a short write aborts the whole run with qFatal. The path is returned so a call
// can build a file name inline.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A valid ISO date becomes XmlDateNumber with one decimal. Any other text, such as "someday",
// passes through unchanged so the importer sees the bad value as written.
QString XmlDate(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? QString::number(XmlDateNumber(date), 'f', 1) : text;
}

// The record element for `name` with the given bottle values; empty ones are left out.
QByteArray XmlWhisky(const QString &name, const QStringList &bottle)
{
    // These element names follow the order of the bottle list (owned, stage, opened, fill,
    // finished). Indices 2 and 4 are the two dates.
    static const char *const Elements[] = {"owned", "bottlestate", "dateopened", "filllevel",
                                           "datefinished"};
    QString out = QStringLiteral("<whisky><name>%1</name><age>10</age>").arg(name);
    for (int i = 0; i < int(bottle.size()); ++i) {
        // An empty value writes no element, so XmlWhisky(name, {}) gives a record with no bottle
        // elements at all.
        if (bottle[i].isEmpty())
            continue;
        const QString value = i == 2 || i == 4 ? XmlDate(bottle[i]) : bottle[i];
        out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(Elements[i]), value);
    }
    return (out + QStringLiteral("</whisky>")).toUtf8();
}

QString Text(const BottleState &s)
{
    // An invalid date prints as an empty string. For example, an open state with no finished date
    // reads "2|open|2025-01-10|60|" with a trailing '|'.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(s.owned)
        .arg(db::BottleStageName(s.stage), s.opened.toString(Qt::ISODate))
        .arg(s.fill)
        .arg(s.finished.toString(Qt::ISODate));
}

} // namespace

class TestBottleExchange : public QObject {
    Q_OBJECT
private slots:
    void xmlRoundTrip_data();
    void xmlRoundTrip();
    void xmlModes_data();
    void xmlModes();
    void csvRoundTrip();
    void badInputRefused_data();
    void badInputRefused();
};

void TestBottleExchange::xmlRoundTrip_data()
{
    // `stored` chooses whether the source records carry states; `asked` chooses whether the export
    // includes them.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("asked");
    QTest::newRow("states, asked") << true << true;
    QTest::newRow("states, not asked") << true << false;
    QTest::newRow("no states, asked") << false << true;
}

void TestBottleExchange::xmlRoundTrip()
{
    QFETCH(bool, stored);
    QFETCH(bool, asked);
    TestCatalogue from;
    if (stored) {
        FillStates(from);
    } else {
        // Even without stored states, the source keeps a wished record so the wish flag still
        // travels through the file.
        AddRecord(from, QStringLiteral("Open one"));
        AddRecord(from, QStringLiteral("Wished"), true);
    }
    const QString file = from.folder() + QStringLiteral("/out.xml");
    // `asked` is the export's bottle-state flag; the CLI gets the same choice through
    // --bottle-state.
    ExportXmlFile(from.session(), ViewChoices(), file, nullptr, nullptr, asked);

    // drammery-cli writes the same bytes, the states only with --bottle-state.
    from.session().MainTransaction.commit();
    // The pending work is committed and the connection dropped before the separate drammery-cli
    // process opens the same catalogue file.
    from.session().CatalogueDb.disconnect();
    const QString byCli = from.folder() + QStringLiteral("/cli.xml");
    QStringList args{QStringLiteral("export-xml"), from.path(), byCli};
    if (asked)
        args << QStringLiteral("--bottle-state");
    const CliRun run = RunCli(from.folder(), args);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QFile a(file), b(byCli);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The file written through the library and the one written by the CLI must match byte for
    // byte.
    QCOMPARE(b.readAll(), a.readAll());

    TestCatalogue to;
    ImportXmlFile(to.session(), Modes(XmlImportMode::Overwrite), file);
    // The import must not leave a transaction open on the target session.
    QVERIFY(!to.session().MainTransaction.isActive());
    // A file without bottle elements leaves the catalogue without the table.
    QCOMPARE(HasTable(to), stored && asked);
    // Full rows are compared only when both catalogues have the table. With stored states but no
    // bottle export, the source has the table and the target does not, so their row formats differ
    // and only the counts can match.
    if (stored && asked)
        QCOMPARE(States(to), States(from));
    else
        QCOMPARE(States(to).size(), States(from).size());
}

void TestBottleExchange::xmlModes_data()
{
    QTest::addColumn<bool>("stored");
    // `expected` is the Text of the state read back after the import, or "no table" when the
    // import created none.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("onlyFill");
    QTest::addColumn<QString>("expected");
    using M = XmlImportMode;
    // Stored: 2 owned, open since 2025-01-10 at 60 %. The file: 3 owned, finished, opened
    // 2025-02-01, 0 %, finished 2025-03-01.
    QTest::newRow("overwrite") << true << int(M::Overwrite) << false
                               << "3|finished|2025-02-01|0|2025-03-01";
    // The stored state has no finished date, so SetIfEmpty takes only that value from the file.
    // Owned 2, open, 2025-01-10 and 60 stay, and 2025-03-01 is added.
    QTest::newRow("set if empty keeps what is stored")
        << true << int(M::SetIfEmpty) << false << "2|open|2025-01-10|60|2025-03-01";
    QTest::newRow("set if empty, nothing stored")
        << false << int(M::SetIfEmpty) << false << "3|finished|2025-02-01|0|2025-03-01";
    // DontImport keeps the stored state as it is, including its empty finished date.
    QTest::newRow("don't import") << true << int(M::DontImport) << false << "2|open|2025-01-10|60|";
    // With nothing stored and nothing imported, the table is never created.
    QTest::newRow("don't import, nothing stored")
        << false << int(M::DontImport) << false << "no table";
    // All bottle positions are DontImport except fill, so only the fill changes: 60 becomes the
    // file's 0.
    QTest::newRow("only the fill level")
        << true << int(M::DontImport) << true << "2|open|2025-01-10|0|";
}

void TestBottleExchange::xmlModes()
{
    QFETCH(bool, stored);
    QFETCH(int, mode);
    QFETCH(bool, onlyFill);
    QFETCH(QString, expected);
    TestCatalogue c;
    const qint32 wid = AddRecord(c, QStringLiteral("A"));
    if (stored)
        StoreState(c, wid, {2, BottleStage::Open, QDate(2025, 1, 10), 60, {}});
    XmlImportModes modes = Modes(XmlImportMode(mode));
    if (onlyFill)
        modes[size_t(xmlBottlePosition(db::BottleValue::Fill))] = XmlImportMode::Overwrite;
    // The file's record has the same name "A" as the stored one. The count check below shows the
    // import updates that record rather than adding a second one.
    const QString file = WriteFile(
        c.folder() + QStringLiteral("/in.xml"),
        "<whiskydb>" +
            XmlWhisky(QStringLiteral("A"), {QStringLiteral("3"), QStringLiteral("finished"),
                                            QStringLiteral("2025-02-01"), QStringLiteral("0"),
                                            QStringLiteral("2025-03-01")}) +
            "</whiskydb>");
    ImportXmlFile(c.session(), modes, file);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("1"));
    if (!HasTable(c)) {
        QCOMPARE(QStringLiteral("no table"), expected);
        return;
    }
    auto &q = c.session().MainQuery;
    db::BottleTableCheck table;
    // The state is read through a fresh BottleTableCheck, and it must exist because the table
    // does.
    const auto state = db::ReadBottleState(q, table, wid);
    QVERIFY(state);
    QCOMPARE(Text(*state), expected);
}

void TestBottleExchange::csvRoundTrip()
{
    TestCatalogue from;
    FillStates(from);
    const QString file = from.folder() + QStringLiteral("/out.csv");
    ExportCsv(from.session(), ViewChoices(), CsvChoices(true), file);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The header names the new fields; the stage is text and so qualified, also when empty.
    QVERIFY2(text.contains("Name;Bottles owned;Bottle state;Opened;Fill level;Finished;\r\n"),
             text.constData());
    // The "No state" record exports empty bottle fields, with the stage written as "" and the
    // dates and numbers left bare.
    QVERIFY2(text.contains("\"No state\";;\"\";;;;\r\n"), text.constData());
    QVERIFY2(text.contains(";\"finished\";"), text.constData());

    // The wish flag is not a CSV import field: compare the records the file can carry.
    TestCatalogue to;
    // The export wrote a header line, so the import is told to expect one.
    ImportCsv(to.session(), CsvChoices(true), file);
    QStringList expected = States(from);
    expected.removeIf([](const QString &row) { return row.startsWith(u'W'); });
    QStringList got = States(to);
    got.removeIf([](const QString &row) { return row.startsWith(u'W'); });
    QCOMPARE(got, expected);

    // Empty bottle columns store nothing and make no table.
    TestCatalogue plain;
    AddRecord(plain, QStringLiteral("Plain"));
    const QString none = plain.folder() + QStringLiteral("/none.csv");
    // Without a header, the file holds only the data line for "Plain".
    ExportCsv(plain.session(), ViewChoices(), CsvChoices(false), none);
    TestCatalogue target;
    ImportCsv(target.session(), CsvChoices(false), none);
    QCOMPARE(States(target), QStringList{QStringLiteral("Plain")});
    QVERIFY(!HasTable(target));
}

void TestBottleExchange::badInputRefused_data()
{
    QTest::addColumn<QStringList>("bottle"); // owned, stage, opened, fill, finished
    QTest::addColumn<QString>("field");
    // A date 30 days ahead stays in the future whatever day the test runs.
    const QString future = QDate::currentDate().addDays(30).toString(Qt::ISODate);
    const auto row = [](const char *name, QStringList bottle, const char *field) {
        QTest::newRow(name) << bottle << QString::fromLatin1(field);
    };
    row("fill above 100", {"1", "open", "2024-01-01", "120", ""}, "Fill level");
    row("fill below 0", {"1", "open", "2024-01-01", "-5", ""}, "Fill level");
    row("fill not a number", {"1", "open", "2024-01-01", "lots", ""}, "Fill level");
    row("owned below 0", {"-1", "sealed", "", "100", ""}, "Bottles owned");
    // Opened 2024-05-01 is after finished 2024-04-01, and the message blames the opened date.
    row("opened after finished", {"0", "finished", "2024-05-01", "0", "2024-04-01"}, "Opened");
    row("opened in the future", {"1", "open", future, "100", ""}, "Opened");
    row("opened not a date", {"1", "open", "someday", "100", ""}, "Opened");
    row("unknown stage", {"1", "half", "", "50", ""}, "Bottle state");
}

void TestBottleExchange::badInputRefused()
{
    QFETCH(QStringList, bottle);
    QFETCH(QString, field);
    TestCatalogue c;
    AddRecord(c, QStringLiteral("Kept"));
    const QStringList before = States(c);
    // The valid "Good" record comes before "Bad". unchanged() then shows the whole import is
    // refused, not just the bad record.
    const QString xml = WriteFile(c.folder() + QStringLiteral("/in.xml"),
                                  "<whiskydb>" + XmlWhisky(QStringLiteral("Good"), {}) +
                                      XmlWhisky(QStringLiteral("Bad"), bottle) + "</whiskydb>");
    const QString csv = WriteFile(c.folder() + QStringLiteral("/in.csv"),
                                  "Good;;;;;;\r\nBad;" + bottle.join(u';').toUtf8() + ";\r\n");
    // The catalogue must still hold only "Kept" and still have no BOTTLE_STATE table.
    const auto unchanged = [&] {
        QCOMPARE(States(c), before);
        QVERIFY(!HasTable(c));
    };

    // The message names the field and the record (by name in XML, by line in CSV).
    try {
        ImportXmlFile(c.session(), Modes(XmlImportMode::Overwrite), xml);
        QFAIL("the XML import took the record");
    } catch (const XmlError &e) {
        QVERIFY2(e.message().contains(field + u':') &&
                     e.message().contains(QStringLiteral("\"Bad\"")),
                 qPrintable(e.message()));
    }
    unchanged();
    try {
        ImportCsv(c.session(), CsvChoices(false), csv);
        QFAIL("the CSV import took the record");
    } catch (const CsvError &e) {
        QVERIFY2(e.message().contains(field + u':') &&
                     e.message().contains(QStringLiteral("Line 2")),
                 qPrintable(e.message()));
    }
    unchanged();

    // drammery-cli says the same and fails.
    c.session().MainTransaction.commit();
    c.session().CatalogueDb.disconnect();
    // The CLI gets the same XML file in overwrite mode and must exit with code 1, naming the same
    // field and record.
    const CliRun x = RunCli(c.folder(), {QStringLiteral("import-xml"), c.path(), xml,
                                         QStringLiteral("--mode"), QStringLiteral("overwrite")});
    QCOMPARE(x.code, 1);
    QVERIFY2(x.err.contains(field + u':') && x.err.contains(QStringLiteral("\"Bad\"")),
             qPrintable(x.err));
    // --fields names by their header text the same six fields as BottleCsvFields.
    const CliRun v =
        RunCli(c.folder(), {QStringLiteral("import-csv"), c.path(), csv, QStringLiteral("--fields"),
                            QStringLiteral("Name,Bottles owned,Bottle state,Opened,Fill "
                                           "level,Finished")});
    QCOMPARE(v.code, 1);
    QVERIFY2(v.err.contains(field + u':') && v.err.contains(QStringLiteral("Line 2")),
             qPrintable(v.err));
    // The catalogue is checked once more after both CLI runs.
    unchanged();
}

QTEST_GUILESS_MAIN(TestBottleExchange)
#include "tst_bottleexchange.moc"
