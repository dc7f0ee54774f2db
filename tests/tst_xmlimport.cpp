/*
 * Tests moving a whisky catalogue out to XML with ExportXmlFile and back in with ImportXmlFile,
 * comparing what the target catalogue stores afterwards. Round trips export a filled TestCatalogue
 * and import it into an empty one. Dump turns both catalogues into lines of text so they can be
 * compared value by value. Data-driven rows write small documents through Document and WriteFile
 * and check how records are matched and merged under each XmlImportMode. Other tests check that a
 * parse error, a cancel or a failed read undoes the whole import, and that the import never leaves
 * the session's MainTransaction active. The export tests check that it drops characters XML cannot
 * carry and reports how many it dropped.
 */
#include "TestCatalogue.h"
#include "TestPictures.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "Picture.h"
#include "ProgressReporter.h"
#include "ViewChoices.h"
#include "XmlError.h"
#include "XmlExport.h"
#include "XmlFormat.h"
#include "XmlImport.h"
#include "XmlReader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTest>

using namespace exchange;

namespace {

// Puts the same mode in every entry, so one test row drives every field alike.
XmlImportModes AllModes(XmlImportMode mode)
{
    XmlImportModes modes;
    modes.fill(mode);
    return modes;
}

// The file is always named in.xml in the catalogue's own folder, and an existing one is truncated.
// The QFile closes when it goes out of scope, so the bytes are on disk before the caller hands the
// path to the import.
QString WriteFile(const TestCatalogue &c, const QByteArray &bytes)
{
    const QString path = c.folder() + QStringLiteral("/in.xml");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// Wraps the given whisky elements in the whiskydb root element with CRLF line breaks, so each test
// row only spells out its records.
QByteArray Document(const QByteArray &records)
{
    return "\xEF\xBB\xBF<whiskydb>\r\n" + records + "</whiskydb>\r\n";
}

// A solid-colour image encoded as PNG in memory, used where a picture that is not JPEG is needed.
QByteArray PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Every stored value of every record with its lookup texts, one line per record in name order.
QStringList Dump(TestCatalogue &c)
{
    // The LEFT JOINs keep records whose lookup columns are null. The picture is reduced to none or
    // picture because picture ids differ between catalogues. Age sorts two records that share a
    // name, such as records 1 and 3 of FillSource.
    auto &q = c.session().MainQuery;
    q.setSql(QStringLiteral(
        R"(SELECT w."name", w."age", w."strength", w."volume", w."price", w."rating", w."dateadded", )"
        R"(w."datetasted", w."distilled", w."bottled", w."nose", w."taste", w."finish", w."comment", w."url", )"
        R"(l."value", d."value", ca."value", t."value", g."value", b."value", co."value", w."bookmark", w."wish", )"
        R"(CASE WHEN w."img" IS NULL THEN 'none' ELSE 'picture' END FROM whisky w )"
        R"(LEFT JOIN locations l ON l."lid" = w."location" LEFT JOIN distilleries d ON d."did" = w."distillery" )"
        R"(LEFT JOIN categories ca ON ca."cid" = w."cat" LEFT JOIN types t ON t."tid" = w."type" )"
        R"(LEFT JOIN groups g ON g."gid" = w."group" LEFT JOIN bottlers b ON b."bid" = w."bottler" )"
        R"(LEFT JOIN colors co ON co."clid" = w."color" ORDER BY w."name", w."age")"));
    QStringList rows;
    for (q.open(); !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.columnCount(); ++i)
            values << (q.isNull(i) ? QStringLiteral("NULL") : q.asString(i));
        rows << values.join(u'|');
    }
    q.close();
    return rows;
}

// The source of the round trip: texts with every escape, notes with line breaks, all seven
// lookups, set and cleared flags, dates, a PNG picture, a record with age 0.
void FillSource(TestCatalogue &c)
{
    auto &s = c.session();
    const QStringList lookups{QStringLiteral("Shelf <2>"),   QStringLiteral("Glen \"X\""),
                              QStringLiteral("Single Malt"), QStringLiteral("Cask & Co"),
                              QStringLiteral("Islay"),       QStringLiteral("O'Brien"),
                              QStringLiteral("Amber")};
    QList<qint32> ids;
    // The same index k picks the LookupKind here and the parameter 5 + k below. The list order
    // therefore has to follow the column order location, distillery, cat, type, group, bottler,
    // color.
    for (int k = 0; k < 7; ++k)
        ids << db::GetLookupId(s, lookups[k], db::LookupKind(k)).id;
    // A PNG, so the round trip has to carry a picture that the import later holds as a JPEG of the
    // same 48 by 32 size.
    const qint32 img = db::StorePicture(s, PngBytes(48, 32), false, 0);
    // Parameters 0 to 4 fill nose, taste, finish, comment and url, 5 to 11 the lookups and 12 the
    // picture. The name needs SQL's doubled apostrophe, bookmark is set to -1 and wish is cleared
    // to 0.
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "volume", "price", "rating", "dateadded", "datetasted", "distilled", "bottled", )"
        R"("nose", "taste", "finish", "comment", "url", "location", "distillery", "cat", "type", "group", "bottler", "color", "bookmark", "wish", "img") )"
        R"(VALUES (1, 'Glen & <Co> ''Best''', 12, 46.3, 0.75, 129.99, 87, '2013-01-22', '2014-02-28', 2001, 2013, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, ?))"));
    s.MainQuery.setParam(0, QStringLiteral("Peat\r\nSmoke\r\n\r\nCafé ✓"));
    s.MainQuery.setParam(1, QStringLiteral("Sweet \"honey\""));
    s.MainQuery.setParam(2, QStringLiteral("Long > short"));
    s.MainQuery.setParam(3, QStringLiteral("Don't"));
    s.MainQuery.setParam(4, QStringLiteral("http://a.example/?a=1&b=2\r\nhttp://b.example/"));
    for (int k = 0; k < 7; ++k)
        s.MainQuery.setParam(5 + k, ids[k]);
    s.MainQuery.setParam(12, img);
    s.MainQuery.execute();
    // Record 2 has age 0 and only a few values, so the rest come from the catalogue's defaults.
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "volume", "dateadded", "wish") VALUES (2, 'Plain', 0, 0.7, '2000-01-31', -1))"));
    // Same name as record 1 but another age and strength, so the import must create it as a
    // separate record, not merge it onto record 1.
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "dateadded") VALUES (3, 'Glen & <Co> ''Best''', 18, 43, '1999-12-31'))"));
}

// Cancels at the second step: the first advance raises steps to 1 and returns true, the second
// raises it to 2 and returns false.
struct StopAfterFirst final : ProgressReporter {
    void begin(const QString &, qint64, bool) override {}
    bool advance(qint64) override { return ++steps < 2; }
    void end() override {}
    int steps = 0;
};

} // namespace

// Each test function gets fresh TestCatalogue objects, so catalogue state never carries over from
// one test to the next, and the default locale is reset after each one.
class TestXmlImport : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after every test function. The round-trip test changes the default locale,
    // and this stops that locale from leaking into later number parsing.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void roundTripRestoresEveryValue_data();
    void roundTripRestoresEveryValue();
    void picturesThroughTwoRoundTrips_data();
    void picturesThroughTwoRoundTrips();
    void mergeRules_data();
    void mergeRules();
    void failureUndoesWholeImport_data();
    void failureUndoesWholeImport();
    void cancelUndoesWholeImport();
    void failingReadDuringImportStoresNothingOfIt();
    void exportLeavesOutWhatXmlCannotCarry_data();
    void exportLeavesOutWhatXmlCannotCarry();
    void escapeLeavesOutLoneSurrogates();
};

// The German locale uses a comma as its decimal separator, so values such as 46.3 must pass
// through export and import without depending on the default locale.
void TestXmlImport::roundTripRestoresEveryValue_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("point locale") << QLocale::c();
    QTest::newRow("comma locale") << QLocale(QLocale::German, QLocale::Germany);
}

void TestXmlImport::roundTripRestoresEveryValue()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    TestCatalogue source;
    FillSource(source);
    const QString path = source.folder() + QStringLiteral("/all.xml");
    // Export returns the number of records written, here all three from FillSource.
    QCOMPARE(ExportXmlFile(source.session(), ViewChoices(), path), 3);

    TestCatalogue target;
    const XmlImportResult first =
        ImportXmlFile(target.session(), AllModes(XmlImportMode::Overwrite), path);
    QCOMPARE(first.records, 3);
    QCOMPARE(first.created, 3);
    // The import commits its own work; an active transaction left behind here would mean a commit
    // or rollback was missed.
    QVERIFY(!target.session().MainTransaction.isActive());
    const QStringList restored = Dump(target);
    QCOMPARE(restored, Dump(source));

    // The picture comes back as JPEG of the same size.
    const QByteArray stored = db::LoadPicture(
        target.session(),
        target.scalar(QStringLiteral(R"(SELECT "img" FROM whisky WHERE "img" IS NOT NULL)"))
            .toInt());
    // The PNG stored in the source comes back as a JPEG, checked by its content rather than by any
    // name.
    QCOMPARE(PictureFormatOf(stored), PictureFormat::Jpeg);
    QImage picture;
    QVERIFY(DecodePicture(stored, picture));
    QCOMPARE(picture.size(), QSize(48, 32));

    // Again with every field on "set if empty": every record is found and nothing changes.
    const XmlImportResult second =
        ImportXmlFile(target.session(), AllModes(XmlImportMode::SetIfEmpty), path);
    QCOMPARE(second.records, 3);
    QCOMPARE(second.created, 0);
    // SetIfEmpty matched all three records, and every field was already filled, so nothing
    // changed.
    QCOMPARE(Dump(target), restored);
    // One image row and one Shelf <2> location show that the second import neither stored the
    // picture again nor added a lookup again.
    QCOMPARE(target.scalar(QStringLiteral("SELECT COUNT(*) FROM images")), QStringLiteral("1"));
    QCOMPARE(target.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM locations WHERE \"value\" = 'Shelf <2>'")),
             QStringLiteral("1"));
}

void TestXmlImport::picturesThroughTwoRoundTrips_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("keptAsStored");
    // The bool column says whether the first import keeps the file's picture bytes unchanged.
    QTest::newRow("baseline JPEG kept byte for byte")
        << libjpegFile(QSize(40, 24), 3, false, 60) << true;
    QTest::newRow("progressive grey JPEG kept byte for byte")
        << libjpegFile(QSize(33, 17), 1, true, 95) << true;
    QTest::newRow("PNG converted once, then kept") << PngBytes(48, 32) << false;
}

// Exported, imported into a new catalogue, exported and imported again: a JPEG arrives as it was
// stored; another format turns into a JPEG the first time and stays that JPEG.
void TestXmlImport::picturesThroughTwoRoundTrips()
{
    QFETCH(QByteArray, picture);
    QFETCH(bool, keptAsStored);
    // Catalogue 0 is the source, and each step i exports catalogue i - 1 and imports that file
    // into catalogue i.
    TestCatalogue catalogues[3];
    const qint32 id = db::StorePicture(catalogues[0].session(), picture, false, 0);
    catalogues[0].exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "img") VALUES (1, 'Pic', %1))")
            .arg(id));
    // Only stored[0] is set here; stored[1] and stored[2] are filled by the loop.
    QByteArray stored[3] = {picture};
    for (int i = 1; i < 3; ++i) {
        const QString path = catalogues[i - 1].folder() + QStringLiteral("/trip.xml");
        QCOMPARE(ExportXmlFile(catalogues[i - 1].session(), ViewChoices(), path), 1);
        QCOMPARE(ImportXmlFile(catalogues[i].session(), AllModes(XmlImportMode::Overwrite), path)
                     .records,
                 1);
        stored[i] = db::LoadPicture(
            catalogues[i].session(),
            catalogues[i].scalar(QStringLiteral(R"(SELECT "img" FROM whisky)")).toInt());
        QCOMPARE(PictureFormatOf(stored[i]), PictureFormat::Jpeg);
    }
    // Only the JPEG rows survive the first trip byte for byte; the PNG is converted.
    QCOMPARE(stored[1] == picture, keptAsStored);
    // The second trip never changes the picture again, whatever the source format was.
    QCOMPARE(stored[2], stored[1]);
}

void TestXmlImport::mergeRules_data()
{
    QTest::addColumn<QString>("setup"); // statements run before, separated by ';;'
    QTest::addColumn<int>("mode");      // for every field
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("check"); // query whose first value is compared
    QTest::addColumn<QString>("expected");

    // The modes are carried as int in a data column and cast back in mergeRules.
    const int keep = int(XmlImportMode::SetIfEmpty), over = int(XmlImportMode::Overwrite),
              none = int(XmlImportMode::DontImport);
    // Record A is the base for the matching rows: age 10, strength 40, rating 0, wish 0 and a
    // tasted date set.
    const QString recA = QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "rating", "wish", "datetasted") VALUES (900, 'A', 10, 40, 0, 0, '2020-05-01'))");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM whisky");
    const QByteArray png = PngBytes(4, 4).toBase64();

    // Both nameless records are created. The check expects 2 records, an age sum of 5 + 3 = 8, and
    // one record with nose x, giving 2:8:1.
    QTest::newRow("records without a name are imported")
        << QString() << over
        << QByteArray("<whisky><name></name><age>5</age><nose>x</nose></whisky><whisky><age>3</"
                      "age></whisky>")
        << QStringLiteral(
               R"(SELECT COUNT(*) || ':' || SUM("age") || ':' || (SELECT COUNT(*) FROM whisky WHERE "nose" = 'x') FROM whisky)")
        << "2:8:1";
    // The match updates A in place: the count stays 1 and rating becomes 5.
    QTest::newRow("same name and age match")
        << recA << over
        << QByteArray("<whisky><name>A</name><age>10</age><rating>5</rating></whisky>")
        << QStringLiteral(R"(SELECT COUNT(*) || ':' || MAX("rating") FROM whisky)") << "1:5";
    QTest::newRow("other age makes a new record")
        << recA << over << QByteArray("<whisky><name>A</name><age>12</age></whisky>") << count
        << "2";
    // Without an age in the file, A is still found through its equal strength of 40, and its
    // rating becomes 7.
    QTest::newRow("no age matches any age")
        << recA << over
        << QByteArray("<whisky><name>A</name><strength>40</strength><rating>7</rating></whisky>")
        << QStringLiteral(R"(SELECT COUNT(*) || ':' || MAX("rating") FROM whisky)") << "1:7";
    // The stored age of 0 lets the file's 21 match, and Overwrite then stores 21.
    QTest::newRow("age 0 in the catalogue matches any age")
        << QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES (900, 'A', 0))")
        << over << QByteArray("<whisky><name>A</name><age>21</age></whisky>")
        << QStringLiteral(R"(SELECT COUNT(*) || ':' || MAX("age") FROM whisky)") << "1:21";
    QTest::newRow("other strength makes a new record")
        << recA << over << QByteArray("<whisky><name>A</name><strength>46</strength></whisky>")
        << count << "2";
    // Both the apos entity and a literal apostrophe decode to the stored name. The spaces around 5
    // do not stop the age from matching, and the price reads back with two decimals as 9.50.
    QTest::newRow("name and age with apostrophes")
        << QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "age") VALUES (900, 'O''Brien''s', 5))")
        << over
        << QByteArray(
               "<whisky><name>O&apos;Brien's</name><age> 5 </age><price>9.5</price></whisky>")
        << QStringLiteral(R"(SELECT COUNT(*) || ':' || MAX("price") FROM whisky)") << "1:9.50";
    // Per the row's name, this value in the file means no date, so the stored tasted date stays as
    // it was.
    QTest::newRow("not-set tasted date ignored")
        << recA << over
        << QByteArray("<whisky><name>A</name><datetasted>2414988.5</datetasted></whisky>")
        << QStringLiteral(R"(SELECT CAST("datetasted" AS VARCHAR(10)) FROM whisky)")
        << "2020-05-01";
    // The tasted value uses a comma as its decimal separator and is still read.
    QTest::newRow("dates move 30 days forward")
        << QString() << over
        << QByteArray("<whisky><name>B</name><dateadded>2456284.5</"
                      "dateadded><datetasted>2451544,5</datetasted></whisky>")
        << QStringLiteral(
               R"(SELECT CAST("dateadded" AS VARCHAR(10)) || ' ' || CAST("datetasted" AS VARCHAR(10)) FROM whisky)")
        << "2013-01-22 2000-01-31";
    // Under SetIfEmpty a wish of -1 counts as filled, so the file's 0 does not clear it.
    QTest::newRow("set wish kept when set if empty")
        << QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "wish") VALUES (900, 'A', -1))")
        << keep << QByteArray("<whisky><name>A</name><wish>0</wish></whisky>")
        << QStringLiteral(R"(SELECT "wish" FROM whisky)") << "-1";
    // A wish of 0 counts as empty, so the file's 1 is taken and stored as -1.
    QTest::newRow("cleared wish takes the file's")
        << recA << keep << QByteArray("<whisky><name>A</name><wish>1</wish></whisky>")
        << QStringLiteral(R"(SELECT "wish" FROM whisky)") << "-1";
    QTest::newRow("any non-zero flag is stored as -1")
        << QString() << over
        << QByteArray("<whisky><name>B</name><bookmark>5</bookmark><wish>yes</wish></whisky>")
        << QStringLiteral(R"(SELECT "bookmark" || ' ' || "wish" FROM whisky)") << "-1 -1";
    // Price 20 is filled and kept, rating 0 counts as empty and takes 6, and distilled is filled
    // from the file, giving 20.00 6 1990.
    QTest::newRow("set if empty fills only empty fields")
        << QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "age", "price", "rating") VALUES (900, 'A', 10, 20, 0))")
        << keep
        << QByteArray("<whisky><name>A</name><price>30</price><rating>6</rating><distilled>1990</"
                      "distilled></whisky>")
        << QStringLiteral(R"(SELECT "price" || ' ' || "rating" || ' ' || "distilled" FROM whisky)")
        << "20.00 6 1990";
    // DontImport leaves the matched record as it was, and the location L is not even added to its
    // lookup table.
    QTest::newRow("don't import writes nothing")
        << recA << none
        << QByteArray("<whisky><name>A</name><rating>5</rating><nose>x</nose><location>L</"
                      "location></whisky>")
        << QStringLiteral(
               R"(SELECT "rating" || ':' || COALESCE("nose", '-') || ':' || (SELECT COUNT(*) FROM locations WHERE "value" = 'L') FROM whisky)")
        << "0:-:0";
    // The second record reuses the Attic lookup created for the first: one Attic row, referenced
    // by two records.
    QTest::newRow("new location added once")
        << QString() << keep
        << QByteArray("<whisky><name>B</name><location>Attic</location></whisky>"
                      "<whisky><name>C</name><location>Attic</location></whisky>")
        << QStringLiteral(
               R"(SELECT (SELECT COUNT(*) FROM locations WHERE "value" = 'Attic') || ':' || COUNT(*) FROM whisky w JOIN locations l ON l."lid" = w."location" WHERE l."value" = 'Attic')")
        << "1:2";
    // imagepath and unknown elements are skipped, and Nose differs from nose by case, so it is
    // skipped too. The record gets no picture and no nose.
    QTest::newRow("unknown elements and imagepath ignored")
        << QString() << over
        << QByteArray("<whisky><imagepath>3.jpg</imagepath><Nose>x</Nose><foo>bar</foo><name>B</"
                      "name></whisky>")
        << QStringLiteral(
               R"(SELECT COALESCE("img", 0) || ':' || COALESCE("nose", '-') || ':' || (SELECT COUNT(*) FROM images) FROM whisky)")
        << "0:-:0";
    // The existing picture 900 stays, and no second image row is written.
    QTest::newRow("picture kept when set if empty")
        << QStringLiteral(
               R"(INSERT INTO images ("imgid", "imgdata") VALUES (900, 'x');;INSERT INTO whisky ("wid", "name", "img") VALUES (900, 'A', 900))")
        << keep << QByteArray("<whisky><name>A</name><imagedata>" + png + "</imagedata></whisky>")
        << QStringLiteral(R"(SELECT "img" || ':' || (SELECT COUNT(*) FROM images) FROM whisky)")
        << "900:1";
    // Line breaks around the Base64 text do not stop the picture from being stored.
    QTest::newRow("picture stored when none")
        << recA << keep
        << QByteArray("<whisky><name>A</name><imagedata>\r\n" + png + "\r\n</imagedata></whisky>")
        << QStringLiteral(R"(SELECT COUNT(*) FROM whisky w JOIN images i ON i."imgid" = w."img")")
        << "1";
    // Data that decodes as Base64 but is no picture is dropped silently, without failing the
    // import.
    QTest::newRow("data that is no picture is skipped")
        << recA << over
        << QByteArray("<whisky><name>A</name><imagedata>" + QByteArray("just text").toBase64() +
                      "</imagedata></whisky>")
        << QStringLiteral(
               R"(SELECT COALESCE("img", 0) || ':' || (SELECT COUNT(*) FROM images) FROM whisky)")
        << "0:0";
    QTest::newRow("picture claiming gigapixels is skipped")
        << recA << over
        << QByteArray("<whisky><name>A</name><imagedata>" +
                      tinyProgressiveClaimingGigapixels().toBase64() + "</imagedata></whisky>")
        << QStringLiteral(
               R"(SELECT COALESCE("img", 0) || ':' || (SELECT COUNT(*) FROM images) FROM whisky)")
        << "0:0";
    // When an element repeats, the last one wins, and element order within a record is free.
    QTest::newRow("repeated element: the later value")
        << QString() << over
        << QByteArray(
               "<whisky><name>B</name><rating>3</rating><age>4</age><rating>8</rating></whisky>")
        << QStringLiteral(R"(SELECT "rating" || ' ' || "age" FROM whisky)") << "8 4";
    // The check reads ppl as 20, which is 14 divided by the stored 0.7, not by the file's 0.
    QTest::newRow("volume of 0 is stored as 0.7")
        << QString() << over
        << QByteArray("<whisky><name>B</name><volume>0</volume><price>14</price></whisky>")
        << QStringLiteral(R"(SELECT "volume" || ' ' || CAST("ppl" AS INTEGER) FROM whisky)")
        << "0.70 20";
    // What the file leaves out of a new record is what the catalogue's own defaults give it.
    const QString unset = QStringLiteral(
        R"(SELECT TRIM("price" || ' ' || "age" || ' ' || "strength" || ' ' || "volume" || ' ' || "rating" || ' ' || "bookmark" || ' ' || "wish" || ' ' || "distilled" || ' ' || "bottled" || ' ' || COALESCE("nose", '-') || ' ' || COALESCE("location", '-') || ' ' || IIF("dateadded" IS NULL, '-', 'added') || ' ' || IIF("datetasted" IS NULL, '-', 'tasted')) FROM whisky)");
    QTest::newRow("new record with one value: defaults for the rest")
        << QString() << over << QByteArray("<whisky><name>B</name><nose>n</nose></whisky>") << unset
        << "0.00 0 0.00 0.70 0 0 0 0 0 n - added -";
    // A rating in a new record also sets its tasted date.
    QTest::newRow("new record rated: tasted today")
        << QString() << over << QByteArray("<whisky><name>B</name><rating>7</rating></whisky>")
        << unset << "0.00 0 0.00 0.70 7 0 0 0 0 - - added tasted";
    // The import takes the catalogue's current default of 1990 for bottled rather than a fixed
    // value.
    QTest::newRow("new record: a default the catalogue changed")
        << QStringLiteral(R"(ALTER TABLE whisky ALTER COLUMN "bottled" SET DEFAULT 1990)") << over
        << QByteArray("<whisky><name>B</name></whisky>") << unset
        << "0.00 0 0.00 0.70 0 0 0 0 1990 - - added -";
    // A default given as an expression is applied too, so tasted is set without any rating.
    QTest::newRow("new record: a default that is no plain value")
        << QStringLiteral(
               R"(ALTER TABLE whisky ALTER COLUMN "datetasted" SET DEFAULT CURRENT_DATE)")
        << over << QByteArray("<whisky><name>B</name><price>5</price></whisky>") << unset
        << "5.00 0 0.00 0.70 0 0 0 0 0 - - added tasted";
    // Only whisky elements directly under the root are records: the one nested inside note, the
    // other element and the comment are passed over.
    QTest::newRow("other children of the root passed over")
        << QString() << over
        << QByteArray("<other/><whisky><name>B</name></whisky><!-- c "
                      "--><note><whisky><name>C</name></whisky></note>")
        << count << "1";
}

void TestXmlImport::mergeRules()
{
    QFETCH(QString, setup);
    QFETCH(int, mode);
    QFETCH(QByteArray, records);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    TestCatalogue c;
    // One exec per statement, and SkipEmptyParts makes an empty setup run nothing.
    for (const QString &sql : setup.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        c.exec(sql);
    // The result is not checked here; the check query alone decides the row.
    ImportXmlFile(c.session(), AllModes(XmlImportMode(mode)), WriteFile(c, Document(records)));
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(c.scalar(check), expected);
}

void TestXmlImport::failureUndoesWholeImport_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // The good records change A's nose and add New with a new location Cellar before the bad part
    // is reached, so the test sees whether work already done is undone.
    const QByteArray good = "<whisky><name>A</name><nose>changed</nose></whisky>"
                            "<whisky><name>New</name><location>Cellar</location></whisky>";
    auto doc = [&](const QByteArray &bad) { return Document(good + bad); };
    QTest::newRow("not well-formed at the end") << doc("<whisky><name>B</name>") << "XML error";
    QTest::newRow("wrong closing tag") << doc("<whisky><name>B</nam></whisky>") << "XML error";
    QTest::newRow("element holding elements")
        << doc("<whisky><name>B</name><nose><b>x</b></nose></whisky>")
        << "\"nose\" holds the element \"b\"";
    // The message names the record, B, rather than the faulty value.
    QTest::newRow("age not a whole number")
        << doc("<whisky><name>B</name><age>12 years</age></whisky>") << "the record \"B\"";
    QTest::newRow("rating not a whole number")
        << doc("<whisky><name>B</name><rating>8.5</rating></whisky>") << "the rating \"8.5\"";
    QTest::newRow("distilled beyond its column")
        << doc("<whisky><name>B</name><distilled>99999</distilled></whisky>")
        << "the distilled \"99999\"";
    QTest::newRow("date naming no day")
        << doc("<whisky><name>B</name><dateadded>0</dateadded></whisky>") << "names no day";
    QTest::newRow("date of letters")
        << doc("<whisky><name>B</name><datetasted>soon</datetasted></whisky>") << "names no day";
    QTest::newRow("Base64 not valid")
        << doc("<whisky><name>B</name><imagedata>@@@@</imagedata></whisky>") << "not valid Base64";
    // Text longer than the reader's MaxTextLength is refused while reading, before any Base64
    // decoding.
    QTest::newRow("text beyond any picture")
        << doc("<whisky><name>B</name><imagedata>" +
               QByteArray(XmlWhiskyReader::MaxTextLength + 4, 'A') + "</imagedata></whisky>")
        << "more text than a record may";
    QTest::newRow("price beyond its column")
        << doc("<whisky><name>B</name><price>1e30</price></whisky>") << "the record \"B\"";
    // The empty and binary rows replace the whole document, not just its end.
    QTest::newRow("empty file") << QByteArray() << "XML error";
    QTest::newRow("binary") << QByteArrayLiteral("\x00\x01\xFF\xFE garbage") << "XML error";
    // missing is a marker: the test then imports a path in the folder that was never written.
    QTest::newRow("missing file") << QByteArray("missing") << "Cannot open";
}

void TestXmlImport::failureUndoesWholeImport()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    TestCatalogue c;
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "nose") VALUES (900, 'A', 'original'))"));
    // Pending work of the window is committed before the import, so it survives the failure.
    auto &s = c.session();
    // Record 901 is inserted through MainQuery without a commit of its own.
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (901, 'Pending'))"));
    s.MainQuery.execute();
    // Sorted by name, New would fall between A and Pending, so any surviving import work shows up
    // in the comparison.
    QStringList before = {QStringLiteral("A|original"), QStringLiteral("Pending|")};

    const QString path =
        file == "missing" ? c.folder() + QStringLiteral("/none.xml") : WriteFile(c, file);
    // Any normal return from the import fails the test. The caught message must contain the row's
    // text, and QVERIFY2 prints the actual message when it does not.
    try {
        ImportXmlFile(s, AllModes(XmlImportMode::Overwrite), path);
        QFAIL("the import did not fail");
    } catch (const XmlError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(!s.MainTransaction.isActive());
    // COALESCE turns Pending's null nose into an empty text, which gives Pending| in the list.
    QCOMPARE(
        c.scalar(QStringLiteral(
            R"(SELECT LIST("name" || '|' || COALESCE("nose", ''), ',') FROM (SELECT * FROM whisky ORDER BY "name"))")),
        before.join(u','));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM locations WHERE \"value\" = 'Cellar'")),
             QStringLiteral("0"));
}

void TestXmlImport::cancelUndoesWholeImport()
{
    TestCatalogue c;
    const QString path =
        WriteFile(c, Document("<whisky><name>B</name></whisky><whisky><name>C</name></whisky>"
                              "<whisky><name>D</name></whisky>"));
    StopAfterFirst progress;
    const XmlImportResult r =
        ImportXmlFile(c.session(), AllModes(XmlImportMode::Overwrite), path, &progress);
    // Cancelling returns a result marked cancelled instead of throwing, and even record B, read
    // before the stop, is not kept.
    QVERIFY(r.cancelled);
    QCOMPARE(progress.steps, 2);
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

// A read that fails while the import pumps events ends the import's transaction; the rest of the
// file must not then be committed as if it were all.
void TestXmlImport::failingReadDuringImportStoresNothingOfIt()
{
    TestCatalogue c;
    auto &s = c.session();
    const QString path =
        WriteFile(c, Document("<whisky><name>B</name></whisky><whisky><name>C</name></whisky>"
                              "<whisky><name>D</name></whisky>"));
    // Each advance runs a failing query on the import's own session and swallows the error, so the
    // import goes on. The test expects the import itself then to throw DbError instead of
    // committing.
    struct FailingRead final : ProgressReporter {
        db::CatalogueSession *s = nullptr;
        void begin(const QString &, qint64, bool) override {}
        bool advance(qint64) override
        {
            s->MainQuery.setSql(QStringLiteral("SELECT * FROM no_such_table"));
            try {
                s->MainQuery.open();
            } catch (const db::DbError &) {
            }
            return true;
        }
        void end() override {}
    } progress;
    // advance dereferences s, so the pointer must be set before the import starts.
    progress.s = &s;
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             ImportXmlFile(s, AllModes(XmlImportMode::Overwrite), path, &progress));
    QVERIFY(!s.MainTransaction.isActive());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

void TestXmlImport::exportLeavesOutWhatXmlCannotCarry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("leftOut");
    // Dropped here: the two control characters in the name and the vertical tab in the note, 3 in
    // all. Tab, CR and LF are kept.
    QTest::newRow("control characters")
        << QStringLiteral("Glen\x01\x1F X") << QStringLiteral("a\x0B\tb\r\nc") << 3;
    QTest::newRow("U+FFFE and U+FFFF, a surrogate pair kept")
        << QString::fromUtf16(u"Glen \uFFFE\uFFFFX") << QString::fromUtf16(u"cheers \U0001F37A")
        << 2;
    // A null name and plain text drop nothing.
    QTest::newRow("no name") << QString() << QStringLiteral("nameless") << 0;
}

// A lone surrogate cannot reach the catalogue through a bound value, but the escape must not
// write one either.
void TestXmlImport::escapeLeavesOutLoneSurrogates()
{
    // The input is a, lone high, b, lone low, a pair, then a trailing high. The three unpaired
    // halves go and the pair stays, which gives ab plus the pair with 3 left out.
    const QChar high(0xD83C), low(0xDF7A);
    qint64 leftOut = 0;
    const QString text = QStringLiteral("a") + high + QStringLiteral("b") + low + high + low + high;
    QCOMPARE(XmlEscape(text, &leftOut), QStringLiteral("ab") + high + low);
    QCOMPARE(leftOut, 3);
}

// The export never writes what an XML reader refuses, says how much it left out, and its file
// imports back whole, records without a name included.
void TestXmlImport::exportLeavesOutWhatXmlCannotCarry()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(int, leftOut);
    TestCatalogue source;
    auto &s = source.session();
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "nose") VALUES(?, ?, ?))"));
    const QStringList names{QStringLiteral("Plain"), name};
    for (int i = 0; i < 2; ++i) {
        s.MainQuery.setParam(0, i + 1);
        s.MainQuery.setParam(1, names[i]);
        s.MainQuery.setParam(2, i == 1 ? note : QStringLiteral("plain"));
        s.MainQuery.execute();
    }
    s.MainTransaction.commit();
    const QString path = source.folder() + QStringLiteral("/out.xml");
    // Starting at -1 shows that the export really wrote the count, even when it is 0.
    qint64 dropped = -1;
    QCOMPARE(ExportXmlFile(s, ViewChoices(), path, nullptr, &dropped), 2);
    QCOMPARE(dropped, qint64(leftOut));

    TestCatalogue target;
    const XmlImportResult r =
        ImportXmlFile(target.session(), AllModes(XmlImportMode::Overwrite), path);
    QCOMPARE(r.records, 2);
    QCOMPARE(r.created, 2);
    // Mirrors the rule the export is expected to keep: surrogate pairs, tab, CR, LF and other
    // characters from 0x20 below 0xFFFE, with no lone surrogate halves.
    const auto kept = [](QString text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if ((c.unicode() >= 0x20 || c == u'\t' || c == u'\r' || c == u'\n') &&
                       !c.isSurrogate() && c.unicode() < 0xFFFE) {
                out += c;
            }
        }
        return out;
    };
    auto &q = target.session().MainQuery;
    // IS DISTINCT FROM also selects the record with a null name, which a plain comparison would
    // miss, and COALESCE makes that name compare equal to kept of an empty text.
    q.setSql(QStringLiteral(
        R"(SELECT COALESCE("name", ''), "nose" FROM whisky WHERE "name" IS DISTINCT FROM 'Plain')"));
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.asString(0), kept(name));
    QCOMPARE(q.asString(1), kept(note));
    q.close();
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestXmlImport)
#include "tst_xmlimport.moc"
