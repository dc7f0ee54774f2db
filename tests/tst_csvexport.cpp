/*
 * Checks the bytes WriteCsv and ExportCsv produce from a TestCatalogue. There is one table-driven
 * case per combination of field choice, delimiter, qualifier, header, locale and view. Two more
 * cases cover an export that must see later edits and one whose target folder does not exist. Each
 * case sets the default QLocale, and cleanup puts it back to C so one case's number and date
 * formats do not leak into the next.
 */
#include "TestCatalogue.h"

#include "CsvError.h"
#include "CsvExport.h"
#include "ViewChoices.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace exchange;

class TestCsvExport : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void bytes_data();
    void bytes();
    void laterExportSeesLaterChanges();
    void fileThatCannotBeCreated();
};

namespace {

const QString GlenX =
    QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES(1, 'Glen X', 12))");

// Writes into an in-memory buffer, so the result holds exactly the bytes the export emits, byte
// order mark included.
QByteArray exportBytes(TestCatalogue &c, const ViewChoices &choices, const CsvSettings &settings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteCsv(c.session(), choices, settings, buffer);
    return bytes;
}

} // namespace

void TestCsvExport::bytes_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<ViewChoices>("choices");
    QTest::addColumn<QByteArray>("expected");

    // Every expected output starts with the UTF-8 byte order mark and ends each line with CR LF.
    const QByteArray bom("\xEF\xBB\xBF");
    const QString sc = QStringLiteral(";"), dq = QStringLiteral("\""), us = QStringLiteral("en_US");
    const QStringList two{
        GlenX, QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(2, 'Other'))")};

    // With no field chosen, each record still gives one empty line: two records give two line
    // breaks, and a header adds a third.
    QTest::newRow("no field chosen")
        << two << QList<int>{} << sc << dq << false << us << ViewChoices{} << bom + "\r\n\r\n";
    QTest::newRow("no field chosen, with header")
        << two << QList<int>{} << sc << dq << true << us << ViewChoices{} << bom + "\r\n\r\n\r\n";
    // Texts are enclosed in the qualifier and numbers are not. An empty comment is written as two
    // qualifiers, and every value, the last one too, is followed by the delimiter.
    QTest::newRow("name, age, comment with header")
        << QStringList{GlenX} << QList<int>{0, 1, 13} << sc << dq << true << us << ViewChoices{}
        << bom + "Name;Age;Comment;\r\n\"Glen X\";12;\"\";\r\n";
    // A qualifier inside a text is doubled, and its CR LF is written as it is, inside the
    // qualifiers.
    QTest::newRow("qualifier doubled, line break kept")
        << QStringList{QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "comment") VALUES(1, 'a', 'say "hi"' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'bye'))")}
        << QList<int>{13, 0} << sc << dq << false << us << ViewChoices{}
        << bom + "\"say \"\"hi\"\"\r\nbye\";\"a\";\r\n";
    // Without a qualifier the text is written unchanged, its own semicolon and quotes included.
    QTest::newRow("empty qualifier encloses nothing")
        << QStringList{QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "age") VALUES(1, 'a;"b"', 3))")}
        << QList<int>{0, 1} << sc << QString() << false << us << ViewChoices{}
        << bom + "a;\"b\";3;\r\n";
    // Age 0 is written as 0, the NULL date tasted as nothing, and the missing distillery as an
    // empty qualified text.
    QTest::newRow("age 0, no date tasted, empty lookup")
        << QStringList{QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "age") VALUES(1, 'a', 0))")}
        << QList<int>{1, 7, 16} << sc << dq << false << us << ViewChoices{} << bom + "0;;\"\";\r\n";
    QTest::newRow("non-ASCII text in UTF-8, tab delimiter")
        << QStringList{QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "location") VALUES(1, 'Ærø – Café', 2))")}
        << QList<int>{0, 15} << QStringLiteral("\t") << dq << false << us << ViewChoices{}
        << bom + "\"\xC3\x86r\xC3\xB8 \xE2\x80\x93 Caf\xC3\xA9\"\t\"Islay\"\t\r\n";

    const QStringList numbers{QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "volume", "strength", "rating", "dateadded", "datetasted", "distilled") VALUES(1, 'n', 42, 0.70, 43.50, 5, '2024-03-05', '2024-11-30', -3))")};
    const QList<int> numberFields{4, 3, 2, 5, 23, 22, 6, 7, 8};
    // Field 23 follows from the stored values, 42 / 0.7 = 60. The dates come out in the locale's
    // short form, and the numbers use its decimal separator.
    QTest::newRow("numbers and dates, point locale")
        << numbers << numberFields << sc << dq << false << us << ViewChoices{}
        << bom + "42;0.7;43.5;5;60;-5.84;3/5/2024;11/30/2024;-3;\r\n";
    QTest::newRow("numbers and dates, comma locale")
        << numbers << numberFields << sc << dq << false << QStringLiteral("de_DE") << ViewChoices{}
        << bom + "42;0,7;43,5;5;60;-5,84;05.03.2024;30.11.2024;-3;\r\n";

    const QStringList three{
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES(1, 'Bravo', NULL))"),
        QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES(7, 'Glen'))"),
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES(2, 'Alpha', 7))"),
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "distillery", "bookmark") VALUES(3, 'Charlie', 7, -1))")};
    // Grouping by field 16 does not change the export: the records come as one flat list, here by
    // name descending.
    ViewChoices grouped;
    grouped.GroupField = 16;
    grouped.sortDescending = true;
    QTest::newRow("grouped view writes the flat list in sort order")
        << three << QList<int>{0} << sc << dq << false << us << grouped
        << bom + "\"Charlie\";\r\n\"Bravo\";\r\n\"Alpha\";\r\n";
    // Search glen in field 16 matches Alpha and Charlie. With bookMode 2 the expected output keeps
    // only Alpha, the one of the two that is not bookmarked.
    ViewChoices searched;
    searched.findText = QStringLiteral("glen");
    searched.SearchField = 16;
    searched.bookMode = 2;
    QTest::newRow("search and filter apply") << three << QList<int>{0, 16} << sc << dq << false
                                             << us << searched << bom + "\"Alpha\";\"Glen\";\r\n";
    // 24 to 28 are the bottle values.
    QTest::newRow("settings index outside the table dropped")
        << QStringList{GlenX} << QList<int>{29, 1, -1} << sc << dq << true << us << ViewChoices{}
        << bom + "Age;\r\n12;\r\n";
}

void TestCsvExport::bytes()
{
    QFETCH(QStringList, records);
    QFETCH(QList<int>, fields);
    QFETCH(QString, delimiter);
    QFETCH(QString, qualifier);
    QFETCH(bool, header);
    QFETCH(QString, locale);
    QFETCH(ViewChoices, choices);
    QFETCH(QByteArray, expected);

    // Number and date formats in the output follow this default locale.
    QLocale::setDefault(QLocale(locale));
    TestCatalogue c;
    for (const QString &sql : records)
        c.exec(sql);
    // An empty delimiter or qualifier is passed as a null QChar; otherwise only its first
    // character counts.
    const CsvSettings settings{fields, delimiter.isEmpty() ? QChar() : delimiter[0],
                               qualifier.isEmpty() ? QChar() : qualifier[0], header};
    QCOMPARE(exportBytes(c, choices, settings), expected);
}

// Edits still pending in MainTransaction are committed and show; a second export in the same run
// reads a new snapshot, not the first one's.
void TestCsvExport::laterExportSeesLaterChanges()
{
    TestCatalogue c;
    auto &s = c.session();
    c.exec(GlenX);
    const CsvSettings settings{{0}, u';', u'"', false};
    const QString path = c.folder() + QStringLiteral("/out.csv");
    // ExportCsv returns the number of records written. Added was inserted after the first export
    // and left uncommitted, yet the second file holds it ahead of Glen X despite its higher wid,
    // so rows follow the view order rather than the insert order.
    QCOMPARE(ExportCsv(s, ViewChoices{}, settings, path), 1);
    s.MainQuery.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(2, 'Added'))"));
    s.MainQuery.execute();
    QCOMPARE(ExportCsv(s, ViewChoices{}, settings, path), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF\"Added\";\r\n\"Glen X\";\r\n"));
    // No transaction is left open after the export.
    QVERIFY(!s.MainTransaction.isActive());
}

void TestCsvExport::fileThatCannotBeCreated()
{
    TestCatalogue c;
    const CsvSettings settings{{0}, u';', u'"', false};
    // A file that cannot be created raises CsvError instead of returning a count.
    QVERIFY_THROWS_EXCEPTION(CsvError,
                             ExportCsv(c.session(), ViewChoices{}, settings,
                                       c.folder() + QStringLiteral("/no/such/folder/x.csv")));
}

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
