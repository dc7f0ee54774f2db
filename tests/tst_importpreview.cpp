/*
 * Checks the import preview against the real CSV and XML imports. For each input file it writes
 * the file into a TestCatalogue, steps an ImportPreview to the end, and compares the preview's
 * summary, table cells, warnings and tally with what ImportCsv or ImportXmlFile then writes. The
 * helpers preview and import share the same field list and XML modes, so both paths see identical
 * settings. Tests set a default locale for number and date text, and cleanup resets it to C after
 * each one.
 */
#include "TestCatalogue.h"

#include "CsvImport.h"
#include "DataAccess.h"
#include "ImportPreview.h"
#include "UserLocale.h"
#include "XmlImport.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using namespace exchange;

// Needed so DuplicateChoice can serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(exchange::DuplicateChoice)

namespace {

// The field numbers match the CSV columns in order; the numbered fields also map name, distillery,
// age and date added here.
const CsvSettings Csv{{0, 16, 1, 6}, u';', u'"', false}; // Name, Distillery, Age, Date Added
// Name, Age, Strength, Volume, Price, Rating
const CsvSettings NumbersCsv{{0, 1, 2, 3, 4, 5}, u';', u'"', false};

// Truncates any existing file of that name; changedFileIsNoticed relies on this to rewrite its
// file in place.
QString writeFile(const TestCatalogue &c, const QString &name, const QByteArray &bytes)
{
    const QString path = c.folder() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray xml(const QByteArray &records)
{
    return "\xEF\xBB\xBF<whiskydb>\r\n" + records + "</whiskydb>\r\n";
}

QByteArray whisky(const QByteArray &name, const QByteArray &age, const QByteArray &more = {})
{
    // An empty age yields an empty age element, and more is placed inside the record after the
    // age.
    return "<whisky><name>" + name + "</name><age>" + age + "</age>" + more + "</whisky>\r\n";
}

// Two records the catalogue holds before every import: Glen A (Ardbeg, 10) and Glen B (12).
void fill(TestCatalogue &c)
{
    // Glen A gets the Ardbeg distillery and Glen B none, which the duplicate rows below depend on.
    const qint32 ardbeg =
        db::GetLookupId(c.session(), QStringLiteral("Ardbeg"), db::LookupKind::Distillery).id;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age", "distillery") VALUES )"
                          R"((1001, 'Glen A', 10, %1))")
               .arg(ardbeg));
    c.exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES (1002, 'Glen B', 12))"));
}

std::unique_ptr<ImportPreview> preview(TestCatalogue &c, bool isXml, const QString &path,
                                       DuplicateChoice choice)
{
    XmlImportModes modes;
    // Every XML field is set to Overwrite, the same as in import(), so preview and import decide
    // alike.
    modes.fill(XmlImportMode::Overwrite);
    auto p = isXml ? std::make_unique<ImportPreview>(c.session(), modes, path, choice)
                   : std::make_unique<ImportPreview>(c.session(), Csv, path, choice);
    // Steps the preview in slices until step returns false, which means it has finished.
    while (p->step(1000)) {
    }
    return p;
}

ImportTally import(TestCatalogue &c, bool isXml, const QString &path, DuplicateChoice choice)
{
    XmlImportModes modes;
    modes.fill(XmlImportMode::Overwrite);
    // Uses the same settings and choice as preview(), so the tallies can be compared line by line.
    return isXml ? ImportXmlFile(c.session(), modes, path, nullptr, choice).tally
                 : ImportCsv(c.session(), Csv, path, nullptr, choice).tally;
}

QString cell(const ImportPreview &p, int row, const char *header)
{
    for (int column = 0; column < p.columnCount(); ++column)
        if (p.headerData(column, Qt::Horizontal).toString() == QLatin1String(header))
            return p.index(row, column).data().toString();
    // Returns text instead of failing, so a wrong header shows up inside the QCOMPARE output.
    return QStringLiteral("no column %1").arg(QLatin1String(header));
}

} // namespace

class TestImportPreview : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void importWritesWhatThePreviewPromised_data();
    void importWritesWhatThePreviewPromised();
    void refusedFirstByThePreview_data();
    void refusedFirstByThePreview();
    void tableHoldsTheFirstRecordsWhileTheSummaryCountsOn();
    void changedFileIsNoticed();
    void numbersInTheUserNotation_data();
    void numbersInTheUserNotation();
    void endOfImportMessage_data();
    void endOfImportMessage();
    void valueAfterTheLastDelimiter_data();
    void valueAfterTheLastDelimiter();
};

void TestImportPreview::importWritesWhatThePreviewPromised_data()
{
    QTest::addColumn<bool>("isXml");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<DuplicateChoice>("choice");
    QTest::addColumn<QString>("counts");  // created/merged/matching/skipped/new distilleries
    QTest::addColumn<QString>("actions"); // the table's Import column, joined by "|"

    // An existing record, a new one with a new distillery, the same new one again, a line
    // without a value, a name that exists with another distillery.
    const QByteArray csv = "Glen A;Ardbeg;10;01/02/2024;\r\n"
                           "Glen C;Port Ellen;15;;\r\n"
                           "Glen C;Port Ellen;15;;\r\n"
                           ";;;;\r\n"
                           "Glen B;Lagavulin;12;;\r\n";
    // Created 4 is Glen A, both Glen C lines and Glen B; matching 1 is Glen A. The empty line is
    // not counted as skipped. The new distilleries are Port Ellen and Lagavulin, since Ardbeg
    // already exists and stored Glen B has none.
    QTest::newRow("CSV, duplicates added anyway")
        << false << csv << DuplicateChoice::ImportAnyway << "4/0/1/0/2"
        << "New, although in the catalogue|New|New|Skipped: no value to import|New";
    // Only Glen A moves from created to skipped, giving 3 created and 1 skipped.
    QTest::newRow("CSV, duplicates skipped")
        << false << csv << DuplicateChoice::Skip << "3/0/1/1/2"
        << "Skipped: already in the catalogue|New|New|Skipped: no value to import|New";

    // Glen A matched by name and age, Glen B by name (its age there is 12), Glen C made by the
    // file and then merged into, Glen A with another age is new.
    const QByteArray records =
        xml(whisky("Glen A", "10", "<distillery>Caol Ila</distillery>") + whisky("Glen B", "") +
            whisky("Glen C", "15", "<distillery>Port Ellen</distillery>") +
            whisky("Glen C", "15", "<nose>Peat</nose>") + whisky("Glen A", "11"));
    QTest::newRow("XML, duplicates merged")
        << true << records << DuplicateChoice::Merge << "2/3/2/0/2"
        << "Merged into record 1001|Merged into record 1002|New|Merged into the record of line "
           "4|New";
    // Glen A and Glen B are skipped, so only Port Ellen is new; the second Glen C still merges
    // into the first.
    QTest::newRow("XML, duplicates skipped")
        << true << records << DuplicateChoice::Skip << "2/1/2/2/1"
        << "Skipped: already in the catalogue|Skipped: already in the catalogue|New|"
           "Merged into the record of line 4|New";
    QTest::newRow("XML, duplicates added anyway")
        << true << records << DuplicateChoice::ImportAnyway << "4/1/2/0/2"
        << "New, although in the catalogue|New, although in the catalogue|New|"
           "Merged into the record of line 4|New";
}

// The preview counts what the import then does, record for record; its cells show the values the
// catalogue then holds.
void TestImportPreview::importWritesWhatThePreviewPromised()
{
    QFETCH(bool, isXml);
    QFETCH(QByteArray, file);
    QFETCH(DuplicateChoice, choice);
    QFETCH(QString, counts);
    QFETCH(QString, actions);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestCatalogue c;
    fill(c);
    const QString path = writeFile(c, QStringLiteral("in"), file);
    const auto p = preview(c, isXml, path, choice);
    const PreviewSummary &s = p->summary();
    QVERIFY(s.finished);
    QCOMPARE(s.failing, 0);
    // Matching is passed in separately because the preview's matchedExisting stands in for the
    // import's figure; see the comment before the import.
    const auto tallyText = [](const ImportTally &t, qint64 matching) {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(t.created)
            .arg(t.merged)
            .arg(matching)
            .arg(t.skipped)
            .arg(t.newLookups[size_t(db::LookupKind::Distillery)]);
    };
    QCOMPARE(tallyText(s.tally, s.tally.matchedExisting), counts);
    QStringList shown;
    // The first Glen C row is the one that created the record, so its distillery shows as new.
    int glenC = -1;
    for (int row = 0; row < p->rowCount(); ++row) {
        shown << p->index(row, ImportPreview::ActionColumn).data().toString();
        if (glenC < 0 && cell(*p, row, "Name") == u"Glen C")
            glenC = row;
    }
    QCOMPARE(shown.join(u'|'), actions);
    QCOMPARE(cell(*p, glenC, "Distillery"), QStringLiteral("Port Ellen (new)"));

    // Taken before importing, so the rows added can be checked against the preview's created
    // count.
    const qint64 before = c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")).toLongLong();
    // A CSV import added anyway does not look for duplicates, so it does not count them.
    ImportTally done;
    try {
        done = import(c, isXml, path, choice);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(tallyText(done, s.tally.matchedExisting), counts);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")).toLongLong(),
             before + s.tally.created);
    // XML merges the second Glen C into the first, leaving one row; CSV writes both lines as rows.
    QCOMPARE(c.scalar(QStringLiteral(
                 R"(SELECT COUNT(*) FROM whisky w JOIN DISTILLERIES d ON d."did" = w."distillery" )"
                 R"(WHERE w."name" = 'Glen C' AND w."age" = 15 AND d."value" = 'Port Ellen')")),
             isXml ? QStringLiteral("1") : QStringLiteral("2"));
    if (!isXml) {
        // The date as the preview showed it is the date stored, when the record is stored.
        QCOMPARE(cell(*p, 0, "Date Added"), db::formatUserDate(QDate(2024, 1, 2)));
        QCOMPARE(c.scalar(QStringLiteral(
                     R"(SELECT COUNT(*) FROM whisky WHERE "dateadded" = '2024-01-02')")),
                 choice == DuplicateChoice::Skip ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

void TestImportPreview::refusedFirstByThePreview_data()
{
    QTest::addColumn<bool>("isXml");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("where"); // the start of the first failure
    QTest::addColumn<int>("failing");

    QTest::newRow("CSV date the engine cannot read")
        << false << QByteArray("Good;;1;;\r\nBad;;2;31.02.2024;\r\n")
        << "Line 2, Date Added: " << 1;
    QTest::newRow("CSV age beyond its column")
        << false << QByteArray("Bad;;99999;;\r\nWorse;;123456;;\r\n") << "Line 1, Age: " << 2;
    QTest::newRow("CSV qualifier never closed")
        << false << QByteArray("Good;;1;;\r\n\"Open;;2;;\r\n") << "Line 2 cannot be read" << 1;
    QTest::newRow("XML age of letters")
        << true << xml(whisky("Good", "1") + whisky("Bad", "ten")) << "Line 3, Age: " << 1;
    QTest::newRow("XML date that names no day")
        << true << xml(whisky("Bad", "1", "<dateadded>0</dateadded>"))
        << "Line 2, Date Added: " << 1;
    QTest::newRow("XML picture that is no Base64")
        << true << xml(whisky("Bad", "1", "<imagedata>@@@</imagedata>")) << "Line 2, Image: " << 1;
    QTest::newRow("XML price beyond its column")
        << true << xml(whisky("Bad", "1", "<price>99999999999</price>")) << "Line 2, Price: " << 1;
    QTest::newRow("XML that is not well-formed")
        << true << xml(whisky("Good", "1") + "<whisky><name>x</whisky>") << "XML error in line 3"
        << 1;
}

// What the import refuses, the preview refuses first, naming the line and the field; the import
// of the same file still refuses it and leaves the catalogue as it was.
void TestImportPreview::refusedFirstByThePreview()
{
    QFETCH(bool, isXml);
    QFETCH(QByteArray, file);
    QFETCH(QString, where);
    QFETCH(int, failing);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestCatalogue c;
    const QString path = writeFile(c, QStringLiteral("in"), file);
    const auto p = preview(c, isXml, path, DuplicateChoice::Merge);
    QVERIFY(p->summary().finished);
    QCOMPARE(p->summary().failing, failing);
    QVERIFY2(p->summary().firstFailure.startsWith(where), qPrintable(p->summary().firstFailure));
    // Even the good first record must not be written; the count of 0 below proves it.
    QVERIFY_THROWS_EXCEPTION(std::exception, import(c, isXml, path, DuplicateChoice::Merge));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

void TestImportPreview::tableHoldsTheFirstRecordsWhileTheSummaryCountsOn()
{
    TestCatalogue c;
    QByteArray file;
    // 3000 lines, far more than the table keeps, with ages cycling 0 to 39.
    for (int i = 0; i < 3000; ++i)
        file += "Dram " + QByteArray::number(i) + ";;" + QByteArray::number(i % 40) + ";;\r\n";
    const QString path = writeFile(c, QStringLiteral("many.csv"), file);
    ImportPreview p(c.session(), Csv, path, DuplicateChoice::ImportAnyway);
    // Even with 0 the step reads one slice and reports that more is left.
    QVERIFY(p.step(0)); // one slice: some records, not the whole file
    QVERIFY(p.summary().read >= 1 && p.summary().read < 3000);
    // The table grows with each record read until it reaches TableRows, then stays there while
    // counting goes on.
    QCOMPARE(p.rowCount(), int(std::min<qint64>(p.summary().read, ImportPreview::TableRows)));
    while (p.step(5)) {
    }
    QCOMPARE(p.summary().read, 3000);
    QCOMPARE(p.summary().tally.created, 3000);
    QCOMPARE(p.rowCount(), ImportPreview::TableRows);
    // Row 99 holding "Dram 99" shows the rows kept are the first ones in file order, and that
    // TableRows is at least 100.
    QCOMPARE(p.index(99, ImportPreview::FirstFieldColumn).data().toString(),
             QStringLiteral("Dram 99"));
}

void TestImportPreview::changedFileIsNoticed()
{
    TestCatalogue c;
    const QString path = writeFile(c, QStringLiteral("in.csv"), "A;;1;;\r\n");
    const auto p = preview(c, false, path, DuplicateChoice::ImportAnyway);
    QVERIFY(!p->fileChanged());
    // The rewrite also makes the file longer, from 8 to 16 bytes; the time stamp is not moved
    // here.
    writeFile(c, QStringLiteral("in.csv"), "A;;1;;\r\nB;;2;;\r\n");
    QVERIFY(p->fileChanged());
}

void TestImportPreview::numbersInTheUserNotation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("isXml");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("cells");    // Age, Strength, Volume, Price, Rating
    QTest::addColumn<QStringList>("warnings"); // the same cells' warnings
    QTest::addColumn<QString>("summary");      // the summary's line on them; empty for none
    QTest::addColumn<QString>("stored");       // age/strength/volume/price/rating as stored

    const QString twelve = QStringLiteral("\u201Ctwelve\u201D is not a whole number; 0 is stored");
    // Under en_US, "twelve" becomes 0 and "big" becomes a volume of 0.7, each with a warning. That
    // is 2 unread numbers.
    QTest::newRow("CSV, English") << "en_US" << false
                                  << QByteArray("Glen N;twelve;46.3;big;129.5;8;\r\n")
                                  << QStringList{"0", "46.3", "0.7", "129.5", "8"}
                                  << QStringList{twelve, "",
                                                 "\u201C"
                                                 "big\u201D is not a number; 0.7 is stored",
                                                 "", ""}
                                  << "Values that are not numbers, stored as 0 (a volume as 0.7): 2"
                                  << "0/46.3/0.7/129.5/8";
    // Under German, 46,3 reads with a comma and 1.5e2 reads as 150. A volume of 0 is replaced by
    // 0,7, and "gut" becomes 0, giving 3 unread numbers.
    QTest::newRow("CSV, German") << "de_DE" << false
                                 << QByteArray("Glen N;twelve;46,3;0;1.5e2;gut;\r\n")
                                 << QStringList{"0", "46,3", "0,7", "150", "0"}
                                 << QStringList{twelve, "",
                                                "\u201C"
                                                "0\u201D is not a volume above 0; 0,7 is stored",
                                                "", "\u201Cgut\u201D is not a number; 0 is stored"}
                                 << "Values that are not numbers, stored as 0 (a volume as 0,7): 3"
                                 << "0/46.3/0.7/150/0";
    // Under German, the price 129.5 written with a dot is still read as 129,5, with no warning.
    QTest::newRow("CSV, German, numbers read")
        << "de_DE" << false << QByteArray("Glen N;12;46,3;0,75;129.5;8;\r\n")
        << QStringList{"12", "46,3", "0,75", "129,5", "8"} << QStringList{"", "", "", "", ""} << ""
        << "12/46.3/0.75/129.5/8";
    // Strength and volume round to two decimals (46,335 to 46,34, 0,755 to 0,76), price 19,999
    // becomes 20 and rating 7,5 becomes 8.
    QTest::newRow("CSV, German, more digits than the column keeps")
        << "de_DE" << false << QByteArray("Glen N;12;46,335;0,755;19,999;7,5;\r\n")
        << QStringList{"12", "46,34", "0,76", "20", "8"} << QStringList{"", "", "", "", ""} << ""
        << "12/46.34/0.76/20/8";
    // XML numbers use a dot whatever the locale. A missing rating leaves an empty cell with no
    // warning and is stored as 0.
    QTest::newRow("XML, German, no numbers")
        << "de_DE" << true
        << xml(whisky("Glen N", "12",
                      "<strength>strong</strength><volume>big</volume><price>129.5</price>"))
        << QStringList{"12", "0", "0,7", "129,5", ""}
        << QStringList{"", "\u201Cstrong\u201D is not a number; 0 is stored",
                       "\u201C"
                       "big\u201D is not a number; 0,7 is stored",
                       "", ""}
        << "Values that are not numbers, stored as 0 (a volume as 0,7): 2"
        << "12/0/0.7/129.5/0";
    QTest::newRow("XML, German")
        << "de_DE" << true
        << xml(whisky("Glen N", "12",
                      "<strength>46.3</strength><volume>0.75</volume><price>129.5</price>"
                      "<rating>8</rating>"))
        << QStringList{"12", "46,3", "0,75", "129,5", "8"} << QStringList{"", "", "", "", ""} << ""
        << "12/46.3/0.75/129.5/8";
}

// Numbers are shown as the tree shows them; a value the import stores as 0 (0.7 for a volume)
// because it is no number is marked with the reason, counted, and still imported.
void TestImportPreview::numbersInTheUserNotation()
{
    QFETCH(QString, locale);
    QFETCH(bool, isXml);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, warnings);
    QFETCH(QString, summary);
    QFETCH(QString, stored);
    QLocale::setDefault(QLocale(locale));
    TestCatalogue c;
    const QString path = writeFile(c, QStringLiteral("in"), file);
    XmlImportModes modes;
    modes.fill(XmlImportMode::Overwrite);
    // XML is read with Merge and CSV with ImportAnyway; on the empty catalogue either way the one
    // record is new.
    const auto p =
        isXml ? std::make_unique<ImportPreview>(c.session(), modes, path, DuplicateChoice::Merge)
              : std::make_unique<ImportPreview>(c.session(), NumbersCsv, path,
                                                DuplicateChoice::ImportAnyway);
    while (p->step(1000)) {
    }
    QCOMPARE(p->summary().failing, 0);
    QCOMPARE(p->rowCount(), 1);
    const char *headers[] = {"Age", "Strength", "Volume", "Price", "Rating"};
    QStringList shown, marked;
    for (const char *header : headers) {
        shown << cell(*p, 0, header);
        int column = 0;
        // Looks up the column index itself, which cell() does not return, to read the other roles.
        while (p->headerData(column, Qt::Horizontal).toString() != QLatin1String(header))
            ++column;
        const QModelIndex at = p->index(0, column);
        marked << at.data(ImportPreview::WarningRole).toString();
        // The tooltip repeats the warning, and ReasonRole stays null because no line is refused.
        QCOMPARE(at.data(Qt::ToolTipRole).toString(), marked.last());
        QVERIFY(at.data(ImportPreview::ReasonRole).isNull());
    }
    QCOMPARE(shown, cells);
    QCOMPARE(marked, warnings);
    // Each non-empty warning counts as one unread number.
    QCOMPARE(p->summary().unreadNumbers, qint64(warnings.size() - warnings.count(QString())));
    const QStringList lines = PreviewSummaryText(p->summary(), DuplicateChoice::ImportAnyway)
                                  .split(u'\n')
                                  .filter(QStringLiteral("not numbers"));
    QCOMPARE(lines.join(u'\n'), summary);

    try {
        if (isXml)
            ImportXmlFile(c.session(), modes, path, nullptr, DuplicateChoice::Merge);
        else
            ImportCsv(c.session(), NumbersCsv, path, nullptr, DuplicateChoice::ImportAnyway);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Reset to C before reading values back, so the scalar text uses dots as the stored column
    // shows.
    QLocale::setDefault(QLocale::c());
    QStringList values;
    for (const char *column : {"age", "strength", "volume", "price", "rating"})
        values << c.scalar(QStringLiteral(R"(SELECT "%1" FROM whisky)").arg(QLatin1String(column)));
    QCOMPARE(values.join(u'/'), stored);
}

void TestImportPreview::endOfImportMessage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<qint64>>("counts"); // created, merged, skipped, distilleries, colors
    QTest::addColumn<QString>("message");
    QTest::newRow("one record") << "en_US" << QList<qint64>{1, 0, 0, 0, 0}
                                << "Imported 1 record: 1 new";
    QTest::newRow("thousands, merged, new values")
        << "en_US" << QList<qint64>{1180, 24, 0, 3, 0}
        << "Imported 1,204 records: 1,180 new, 24 merged; 3 new distilleries";
    QTest::newRow("German grouping, skipped, one new color")
        << "de_DE" << QList<qint64>{1180, 24, 5, 0, 1}
        << "Imported 1.204 records: 1.180 new, 24 merged; 5 already in the catalogue skipped; "
           "1 new color";
}

void TestImportPreview::endOfImportMessage()
{
    QFETCH(QString, locale);
    QFETCH(QList<qint64>, counts);
    QFETCH(QString, message);
    QLocale::setDefault(QLocale(locale));
    // Only these fields are set; every other tally field keeps its default.
    ImportTally t;
    t.created = counts[0];
    t.merged = counts[1];
    t.skipped = counts[2];
    t.newLookups[size_t(db::LookupKind::Distillery)] = counts[3];
    t.newLookups[size_t(db::LookupKind::Color)] = counts[4];
    QCOMPARE(ImportedMessage(t), message);
}

void TestImportPreview::valueAfterTheLastDelimiter_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("rating");  // the Rating cell
    QTest::addColumn<QString>("warning"); // on the Rating cell
    QTest::addColumn<QString>("summary"); // the summary's line about it
    const QString said = QStringLiteral("Lines with a value after their last delimiter, which is "
                                        "not read (every value ends with the delimiter): 1, the "
                                        "first is line 2");
    QTest::newRow("last delimiter left out")
        << QByteArray("Glen A;12;40;0.7;30;7;\r\nGlen B;12;40;0.7;30;8\r\n") << ""
        << "\u201C"
           "8\u201D follows the last delimiter of the line and is not read"
        << said;
    QTest::newRow("one character")
        << QByteArray("Glen A;12;40;0.7;30;7;\r\nGlen B;12;40;0.7;30;x\r\n") << ""
        << "\u201Cx\u201D follows the last delimiter of the line and is not read" << said;
    QTest::newRow("every value ended")
        << QByteArray("Glen A;12;40;0.7;30;7;\r\nGlen B;12;40;0.7;30;8;\r\n") << "8"
        << ""
        << "";
    // Blanks after the final delimiter raise no warning.
    QTest::newRow("blanks after the last delimiter")
        << QByteArray("Glen A;12;40;0.7;30;7;\r\nGlen B;12;40;0.7;30;8;  \r\n") << "8"
        << ""
        << "";
    // A qualified value is read even without a delimiter after it.
    QTest::newRow("qualified last value is read")
        << QByteArray("Glen A;12;40;0.7;30;7;\r\nGlen B;12;40;0.7;30;\"8\"\r\n") << "8"
        << ""
        << "";
    // A value beyond the last field is dropped without any warning.
    QTest::newRow("more values than fields")
        << QByteArray("Glen A;12;40;0.7;30;7;\r\nGlen B;12;40;0.7;30;8;extra\r\n") << "8"
        << ""
        << "";
}

// The import reads no value after a line's last delimiter; the preview says so where a field
// would have taken it, so a file whose lines lack the last delimiter is noticed before importing.
void TestImportPreview::valueAfterTheLastDelimiter()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, rating);
    QFETCH(QString, warning);
    QFETCH(QString, summary);
    TestCatalogue c;
    const QString path = writeFile(c, QStringLiteral("in.csv"), file);
    ImportPreview p(c.session(), NumbersCsv, path, DuplicateChoice::ImportAnyway);
    while (p.step(1000)) {
    }
    QCOMPARE(p.summary().failing, 0);
    QCOMPARE(p.rowCount(), 2);
    int column = 0;
    while (p.headerData(column, Qt::Horizontal).toString() != QLatin1String("Rating"))
        ++column;
    QCOMPARE(p.index(0, column).data().toString(), QStringLiteral("7"));
    QVERIFY(p.index(0, column).data(ImportPreview::WarningRole).isNull());
    QCOMPARE(p.index(1, column).data().toString(), rating);
    QCOMPARE(p.index(1, column).data(ImportPreview::WarningRole).toString(), warning);
    // An unread last value is not counted among the numbers that could not be read.
    QCOMPARE(p.summary().unreadNumbers, 0);
    const QStringList lines = PreviewSummaryText(p.summary(), DuplicateChoice::ImportAnyway)
                                  .split(u'\n')
                                  .filter(QStringLiteral("last delimiter"));
    QCOMPARE(lines.join(u'\n'), summary);
}

QTEST_GUILESS_MAIN(TestImportPreview)
#include "tst_importpreview.moc"
