/*
 * Qt Test cases for the catalogue's data-access helpers. Some cases are pure conversions: text to
 * SQL literals, numbers under the default locale, line breaks and version strings. Others run
 * against a TestCatalogue session: lookup values, pictures, and finding or creating whisky
 * records. Those tests write through the session and commit s.MainTransaction before reading
 * written rows back with c.scalar. cleanup restores the C locale after each test, so the locale
 * set in floatToSql does not leak.
 */
#include "TestCatalogue.h"

#include "Catalogue.h"
#include "DataAccess.h"
#include "DbError.h"
#include "SqlText.h"
#include "UserLocale.h"

#include <QLocale>
#include <QTest>

using namespace db;

class TestDataAccess : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test row, undoing the default locale that floatToSql sets.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void textConversions_data();
    void textConversions();
    void floatToSql_data();
    void floatToSql();
    void normalizeLineBreaks_data();
    void normalizeLineBreaks();
    void versionToNumber_data();
    void versionToNumber();
    void lookupValues();
    void lookupListsWithoutConnection();
    void picturesStoreReplaceDelete();
    void findOrCreateRecord();
    void findOrCreateRejectsTextThatIsNoNumber();
};

void TestDataAccess::textConversions_data()
{
    // Names the helper textConversions applies to input.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quote apostrophes") << "QuoteValue"
                                       << "O'Brien's"
                                       << "O''Brien''s";
    // QuoteValue cuts text to 125 characters.
    QTest::newRow("quote cuts to 125") << "QuoteValue" << QString(130, u'a') << QString(125, u'a');
    // The cut comes before doubling: 124 a's plus two apostrophes make 126 characters, the cut
    // leaves 124 a's and one apostrophe, and doubling gives "''" again.
    QTest::newRow("quote cuts before doubling")
        << "QuoteValue" << QString(124, u'a') + "''" << QString(124, u'a') + "''";
    // QuoteText has no length limit: 200 apostrophes double to 400.
    QTest::newRow("quote text unlimited")
        << "QuoteText" << QString(200, u'\'') << QString(400, u'\'');
    QTest::newRow("int 12") << "IntToSql"
                            << "12"
                            << "12";
    QTest::newRow("int empty") << "IntToSql"
                               << ""
                               << "0";
    // Anything IntToSql cannot read as a whole number becomes "0": trailing letters, an empty
    // string, 4294967296 and text with SQL after a number.
    QTest::newRow("int 12a") << "IntToSql"
                             << "12a"
                             << "0";
    QTest::newRow("int -3") << "IntToSql"
                            << "-3"
                            << "-3";
    QTest::newRow("int too large") << "IntToSql"
                                   << "4294967296"
                                   << "0";
    QTest::newRow("int injection") << "IntToSql"
                                   << "1); DROP TABLE whisky; --"
                                   << "0";
    QTest::newRow("empty value") << "IsEmptyValue"
                                 << ""
                                 << "true";
    // IsEmptyValue treats "" and "0" as empty, but not "0.0", "0.5" or "-1".
    QTest::newRow("zero empty") << "IsEmptyValue"
                                << "0"
                                << "true";
    QTest::newRow("0.5 not empty") << "IsEmptyValue"
                                   << "0.5"
                                   << "false";
    QTest::newRow("-1 not empty") << "IsEmptyValue"
                                  << "-1"
                                  << "false";
    QTest::newRow("0.0 not empty") << "IsEmptyValue"
                                   << "0.0"
                                   << "false";
    // VolumeToSql replaces a zero or negative volume with 0.7.
    QTest::newRow("volume 0 stored as 0.7") << "VolumeToSql"
                                            << "0"
                                            << "0.7";
    QTest::newRow("volume negative") << "VolumeToSql"
                                     << "-1"
                                     << "0.7";
    QTest::newRow("volume 0.75") << "VolumeToSql"
                                 << "0.75"
                                 << "0.75";
}

void TestDataAccess::textConversions()
{
    QFETCH(QString, op);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    // Any op not named in the chain falls to IsEmptyValue, shown as "true" or "false".
    if (op == u"QuoteValue")
        got = QuoteValue(input);
    else if (op == u"QuoteText")
        got = QuoteText(input);
    else if (op == u"IntToSql")
        got = IntToSql(input);
    else if (op == u"VolumeToSql")
        got = VolumeToSql(input);
    else
        got = IsEmptyValue(input) ? QStringLiteral("true") : QStringLiteral("false");
    QCOMPARE(got, expected);
}

void TestDataAccess::floatToSql_data()
{
    // True selects a German default locale, where the comma is the decimal separator; false
    // selects the C locale.
    QTest::addColumn<bool>("commaLocale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma: 46,5") << true << "46,5"
                                 << "0"
                                 << "46.5";
    // In the comma locale a dot is read as a decimal point too, and the output always uses a dot
    // (129,99 gives 129.99).
    QTest::newRow("comma: 46.5") << true << "46.5"
                                 << "0"
                                 << "46.5";
    // Under the C locale a comma makes the text no number, so the fallback is returned.
    QTest::newRow("dot: 46,5 falls back") << false << "46,5"
                                          << "0"
                                          << "0";
    QTest::newRow("empty volume") << false << ""
                                  << "0.7"
                                  << "0.7";
    // Trailing zeros are dropped: 0.70 gives 0.7.
    QTest::newRow("0.70") << false << "0.70"
                          << "0"
                          << "0.7";
    QTest::newRow("43.50") << false << "43.50"
                           << "0"
                           << "43.5";
    QTest::newRow("46") << false << "46"
                        << "0"
                        << "46";
    QTest::newRow("129.99") << true << "129,99"
                            << "0"
                            << "129.99";
    QTest::newRow("letters") << true << "abc"
                             << "0"
                             << "0";
    // A group separator is not accepted: "1.234,5" gives the fallback.
    QTest::newRow("group separator is no number") << true << "1.234,5"
                                                  << "0"
                                                  << "0";
}

void TestDataAccess::floatToSql()
{
    QFETCH(bool, commaLocale);
    QFETCH(QString, input);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QLocale::setDefault(commaLocale ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    QCOMPARE(FloatToSql(input, fallback), expected);
}

void TestDataAccess::normalizeLineBreaks_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Each lone LF or CR becomes CR LF, an existing CR LF stays, and "\n\r" counts as two breaks.
    QTest::newRow("LF and CR") << "a\nb\rc"
                               << "a\r\nb\r\nc";
    QTest::newRow("trailing CR") << "a\r"
                                 << "a\r\n";
    QTest::newRow("LF CR") << "a\n\rb"
                           << "a\r\n\r\nb";
    QTest::newRow("CR LF kept") << "a\r\nb"
                                << "a\r\nb";
}

void TestDataAccess::normalizeLineBreaks()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    NormalizeLineBreaks(input);
    QCOMPARE(input, expected);
}

void TestDataAccess::versionToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("1.0.7.0") << "1.0.7.0" << 1000007000;
    QTest::newRow("1.0.4.0") << "1.0.4.0" << 1000004000;
    QTest::newRow("2.13.5.12") << "2.13.5.12" << 2013005012;
    // A part longer than three digits, an empty string or letters give 0.
    QTest::newRow("too many digits") << "1.0.7.1234" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "1.a.0.0" << 0;
}

void TestDataAccess::versionToNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(VersionToNumber(3, text), expected);
}

void TestDataAccess::lookupValues()
{
    TestCatalogue c;
    auto &s = c.session();
    // An existing value reports its id with found set. An unknown one is inserted and reports
    // found false, as Orkney does with 12, and a second lookup then finds it.
    const LookupResult islay = GetLookupId(s, QStringLiteral("Islay"), LookupKind::Location);
    QCOMPARE(islay.id, 2);
    QVERIFY(islay.found);
    const LookupResult added = GetLookupId(s, QStringLiteral("Orkney"), LookupKind::Location);
    QCOMPARE(added.id, 12);
    QVERIFY(!added.found);
    QCOMPARE(GetLookupId(s, QStringLiteral("Orkney"), LookupKind::Location).found, true);
    // Matching is case-sensitive, so "ISLAY" is added as a new value.
    QCOMPARE(GetLookupId(s, QStringLiteral("ISLAY"), LookupKind::Location).id,
             13); // case-sensitive
    // A value with an apostrophe and an ampersand is stored and read back unchanged.
    const LookupResult quoted =
        GetLookupId(s, QStringLiteral("Gordon & MacPhail's"), LookupKind::Bottler);
    QCOMPARE(quoted.id, 1);
    // The lookups must leave MainQuery closed.
    QVERIFY(!s.MainQuery.isOpen());

    LookupList list;
    // Loading refills list from the bottlers, here the single value added above.
    LoadLookupList(s, list, LookupKind::Bottler);
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list[0].value, QStringLiteral("Gordon & MacPhail's"));

    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "type") VALUES(1, 'x', 3))"));
    // After renaming type 3 to "Vatted", the record that pointed at type 3 is expected to read 4.
    RenameLookupValue(s, LookupKind::Type, 3, QStringLiteral("Vatted"));
    // Deleting bottler 1 removes it from BOTTLERS once committed.
    DeleteLookupValue(s, 1, QStringLiteral("BOTTLERS"), QStringLiteral("bid"));
    s.MainTransaction.commit();
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "type" FROM whisky)")), QStringLiteral("4"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM BOTTLERS")), QStringLiteral("0"));
}

void TestDataAccess::lookupListsWithoutConnection()
{
    // A default session has no connection.
    CatalogueSession s;
    LookupList list{{QStringLiteral("stale"), 1}};
    // Without a connection, loading still clears the stale entries, and deleting does nothing.
    LoadLookupList(s, list, LookupKind::Location);
    QVERIFY(list.empty());
    DeleteLookupValue(s, 1, QStringLiteral("LOCATIONS"), QStringLiteral("lid")); // nothing happens
    QVERIFY(!s.CatalogueDb.isConnected());
}

void TestDataAccess::picturesStoreReplaceDelete()
{
    TestCatalogue c;
    auto &s = c.session();
    const QByteArray first("\x89PNG first", 10);
    // An id of -1 stores a new picture, id 1, and an id of 0 also stores a new one, id 2.
    const qint32 id = StorePicture(s, first, false, -1);
    QCOMPARE(id, 1);
    QCOMPARE(StorePicture(s, QByteArray("second"), false, 0), 2);
    // Passing an existing id returns that id. Its data then reads back as "replaced", and with
    // true passed its transparent column reads -1.
    QCOMPARE(StorePicture(s, QByteArray("replaced"), true, id), id);
    s.MainTransaction.commit();
    QCOMPARE(LoadPicture(s, id), QByteArray("replaced"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "transparent" FROM images WHERE "imgid" = 1)")),
             QStringLiteral("-1"));
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "img") VALUES(1, 'x', 2))"));
    // Deleting picture 2 is expected to set the referencing whisky's img to NULL, which the
    // COALESCE turns into -9.
    DeletePicture(s, 2);
    s.MainTransaction.commit();
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT COALESCE("img", -9) FROM whisky)")),
             QStringLiteral("-9"));
}

void TestDataAccess::findOrCreateRecord()
{
    TestCatalogue c;
    auto &s = c.session();
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "location", "bookmark", "dateadded") VALUES(7, 'Talisker', 0, 45.8, 3, -1, '2012-12-24'))"));
    RecordValues values;
    // The record with a stored age of 0 is still found when searching with age "10".
    QCOMPARE(
        FindOrCreateRecord(s, QStringLiteral("Talisker"), QStringLiteral("10"), QString(), values),
        7);
    // values holds the record's fields as text: volume 3 reads 0.7, the date is in user format,
    // and location and bookmark read 3 and -1.
    QCOMPARE(values[0], QStringLiteral("Talisker"));
    QCOMPARE(values[1], QStringLiteral("0"));
    QCOMPARE(values[2], QStringLiteral("45.8"));
    QCOMPARE(values[3], QStringLiteral("0.7"));
    QCOMPARE(values[6], formatUserDate(QDate(2012, 12, 24)));
    QCOMPARE(values[7], QString());
    QCOMPARE(values[15], QStringLiteral("3"));
    QCOMPARE(values[22], QStringLiteral("-1"));
    // A search by strength 45.8 with an empty age finds the same record.
    QCOMPARE(FindOrCreateRecord(s, QStringLiteral("Talisker"), QString(), QStringLiteral("45.8"),
                                values),
             7);

    // No match: a new record with only the (cut) name, and empty values.
    const QString longName = QString(130, u'x');
    // With no match, a record holding only the name is created and every entry in values is left
    // empty.
    const qint32 id = FindOrCreateRecord(s, longName, QString(), QString(), values);
    QCOMPARE(id, 1);
    QVERIFY(
        std::all_of(values.begin(), values.end(), [](const QString &v) { return v.isEmpty(); }));
    s.MainTransaction.commit();
    // The stored name is cut to 125 characters, and dateadded is today's date in user format.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = 1)")),
             QString(125, u'x'));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "dateadded" FROM whisky WHERE "wid" = 1)")),
             formatUserDate(QDate::currentDate()));
}

void TestDataAccess::findOrCreateRejectsTextThatIsNoNumber()
{
    TestCatalogue c;
    RecordValues values;
    // An age or strength that is not a number must raise DbError, and no record may be created, as
    // the count of 0 confirms.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             FindOrCreateRecord(c.session(), QStringLiteral("x"),
                                                QStringLiteral("12) OR (1=1"), QString(), values));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             FindOrCreateRecord(c.session(), QStringLiteral("x"), QString(),
                                                QStringLiteral("40; DELETE"), values));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
