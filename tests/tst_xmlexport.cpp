/*
 * Checks the XML export byte for byte and piece by piece. Helpers fill a temporary catalogue with
 * two records carrying escaping, line-break, non-ASCII and empty-value cases, export it to one
 * fixed path in the catalogue folder and read the file back, while TwoRecords holds the matching
 * expected text with a placeholder for the decimal separator. Other tests call the lower-level
 * pieces directly: the date-number conversion, the base64 line splitter and the record writer. The
 * picture tests take the exported JPEG apart into its segments to check how it was encoded, and
 * cleanup resets the default locale after each test because one data row switches it.
 */
#include "TestCatalogue.h"
#include "TestPictures.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "Picture.h"
#include "ViewChoices.h"
#include "XmlError.h"
#include "XmlExport.h"
#include "XmlFormat.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTest>

using namespace exchange;

namespace {

// Prefixed to every whole-file comparison, ahead of the opening root line.
const QByteArray Bom("\xEF\xBB\xBF");

// libjpeg's example luminance table, in zigzag order as a DQT segment carries it.
const int StandardLuminance[64] = {16,  11, 12, 14,  12,  10,  16,  14,  13, 14,  18,  17,  16,
                                   19,  24, 40, 26,  24,  22,  22,  24,  49, 35,  37,  29,  40,
                                   58,  51, 61, 60,  57,  51,  56,  55,  64, 72,  92,  78,  64,
                                   68,  87, 69, 55,  56,  80,  109, 81,  87, 95,  98,  103, 104,
                                   103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

// Stops the run rather than returning an empty array, so a missing export file cannot pass for
// empty output.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The two records of the small catalogue, in name order, with `sep` as the decimal separator.
QByteArray TwoRecords(const QString &sep)
{
    // Every element sits on its own CRLF-terminated line; &, <, >, " and ' appear as entities
    // while the CRLF inside the nose stays raw. The second record shows the defaults: NULL price
    // and unset strength come out as 0, and the unset tasted date as 2414988.5, the number
    // dateNumbers expects for an invalid date.
    QString t = QStringLiteral("<whisky>\r\n"
                               "<name>Glen &amp; &lt;Co&gt;</name>\r\n"
                               "<nose>Peat\r\nSmoke &quot;wet&quot;</nose>\r\n"
                               "<taste>Café ✓</taste>\r\n"
                               "<finish></finish>\r\n"
                               "<comment>Don&apos;t share</comment>\r\n"
                               "<url>http://a.example/?x=1&amp;y=2</url>\r\n"
                               "<price>40</price>\r\n"
                               "<strength>46#3</strength>\r\n"
                               "<volume>0#7</volume>\r\n"
                               "<dateadded>2456284#5</dateadded>\r\n"
                               "<datetasted>2456294#5</datetasted>\r\n"
                               "<age>12</age>\r\n"
                               "<distilled>2000</distilled>\r\n"
                               "<bottled>2012</bottled>\r\n"
                               "<rating>85</rating>\r\n"
                               "<bookmark>1</bookmark>\r\n"
                               "<wish>0</wish>\r\n"
                               "<location>Shelf &apos;A&apos;</location>\r\n"
                               "<distillery>Glen &gt; X</distillery>\r\n"
                               "<category></category>\r\n"
                               "<type></type>\r\n"
                               "<group></group>\r\n"
                               "<bottler></bottler>\r\n"
                               "<color></color>\r\n"
                               "</whisky>\r\n"
                               "<whisky>\r\n"
                               "<name>Plain</name>\r\n"
                               "<nose></nose>\r\n"
                               "<taste></taste>\r\n"
                               "<finish></finish>\r\n"
                               "<comment></comment>\r\n"
                               "<url></url>\r\n"
                               "<price>0</price>\r\n"
                               "<strength>0</strength>\r\n"
                               "<volume>0#75</volume>\r\n"
                               "<dateadded>2451544#5</dateadded>\r\n"
                               "<datetasted>2414988#5</datetasted>\r\n"
                               "<age>0</age>\r\n"
                               "<distilled>0</distilled>\r\n"
                               "<bottled>0</bottled>\r\n"
                               "<rating>0</rating>\r\n"
                               "<bookmark>0</bookmark>\r\n"
                               "<wish>1</wish>\r\n"
                               "<location></location>\r\n"
                               "<distillery></distillery>\r\n"
                               "<category></category>\r\n"
                               "<type></type>\r\n"
                               "<group></group>\r\n"
                               "<bottler></bottler>\r\n"
                               "<color></color>\r\n"
                               "</whisky>\r\n");
    // '#' appears nowhere else in the text, so only the strength, volume and two date numbers take
    // the separator.
    t.replace(u'#', sep);
    return t.toUtf8();
}

void FillSmallCatalogue(TestCatalogue &c)
{
    auto &s = c.session();
    // Location and distillery are stored as lookup ids; a quote and a '>' in their names show they
    // come back escaped.
    const qint32 loc = db::GetLookupId(s, QStringLiteral("Shelf 'A'"), db::LookupKind::Location).id;
    const qint32 dist =
        db::GetLookupId(s, QStringLiteral("Glen > X"), db::LookupKind::Distillery).id;
    // The bookmark stored as -1 is expected as <bookmark>1</bookmark> in TwoRecords.
    s.MainQuery.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "strength", "volume", "dateadded", "datetasted", "age", "distilled", "bottled", "rating", "bookmark", "wish", "location", "distillery", "nose", "taste", "comment", "url") )"
        R"(VALUES (7, 'Glen & <Co>', 40.00, 46.3, 0.70, '2013-01-22', '2013-02-01', 12, 2000, 2012, 85, -1, 0, ?, ?, ?, ?, ?, ?))"));
    // The text fields go in as bound parameters, so the quote, CRLF and non-ASCII characters reach
    // the table without SQL literal quoting.
    s.MainQuery.setParam(0, loc);
    s.MainQuery.setParam(1, dist);
    s.MainQuery.setParam(2, QStringLiteral("Peat\r\nSmoke \"wet\""));
    s.MainQuery.setParam(3, QStringLiteral("Café ✓"));
    s.MainQuery.setParam(4, QStringLiteral("Don't share"));
    s.MainQuery.setParam(5, QStringLiteral("http://a.example/?x=1&y=2"));
    s.MainQuery.execute();
    // No price and no tasted date; the wish flag as an older writer stored it.
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price", "volume", "dateadded", "wish") VALUES (3, 'Plain', NULL, 0.75, '2000-01-31', 1))"));
}

QString ExportToFile(TestCatalogue &c, const ViewChoices &choices, bool bottles = false)
{
    // Every call writes the same out.xml, so a test exporting twice reads its second result from
    // this path.
    const QString path = c.folder() + QStringLiteral("/out.xml");
    ExportXmlFile(c.session(), choices, path, nullptr, nullptr, bottles);
    return path;
}

// The segments of a JPEG up to the scan: marker byte and payload.
QList<QPair<quint8, QByteArray>> JpegSegments(const QByteArray &jpeg)
{
    QList<QPair<quint8, QByteArray>> segments;
    // Starts after the two start-of-image bytes. Each segment is 0xFF, a marker byte and a
    // big-endian length counting its own two bytes, hence a payload of length - 2 and a step of 2
    // + length. Reading stops at the start-of-scan marker 0xDA, after which entropy-coded data
    // follows instead of segments, or when bytes run out or no 0xFF leads.
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        const quint8 marker = quint8(jpeg[i + 1]);
        const int length = (quint8(jpeg[i + 2]) << 8) | quint8(jpeg[i + 3]);
        segments.append({marker, jpeg.mid(i + 4, length - 2)});
        if (marker == 0xDA)
            break;
        i += 2 + length;
    }
    return segments;
}

} // namespace

class TestXmlExport : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void fileByteForByte_data();
    void fileByteForByte();
    void bottleStateOnlyWhenAsked_data();
    void bottleStateOnlyWhenAsked();
    void followsSearchFiltersAndSortButNotGrouping();
    void laterExportSeesLaterChanges();
    void unwritableFileIsAnError();
    void dateNumbers_data();
    void dateNumbers();
    void base64Lines_data();
    void base64Lines();
    void pictureElementsWrittenOnlyForDecodablePicture_data();
    void pictureElementsWrittenOnlyForDecodablePicture();
    void hostilePicturesLeftOutQuickly();
    void pictureReencodedAsBaselineJpegQuality90();
};

void TestXmlExport::fileByteForByte_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QByteArray>("records");
    // A find text matching no record leaves only the root element, so the file is the prefix and
    // the two root lines.
    QTest::newRow("empty list") << QLocale::c() << QStringLiteral("nothing like this")
                                << QByteArray();
    QTest::newRow("point locale") << QLocale::c() << QString() << TwoRecords(QStringLiteral("."));
    // With German as the default locale the expected numbers use a comma, so the writer follows
    // the default locale, not the C locale.
    QTest::newRow("comma locale") << QLocale(QLocale::German, QLocale::Germany) << QString()
                                  << TwoRecords(QStringLiteral(","));
}

void TestXmlExport::fileByteForByte()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, findText);
    QFETCH(QByteArray, records);
    QLocale::setDefault(locale);
    TestCatalogue c;
    FillSmallCatalogue(c);
    ViewChoices choices;
    choices.findText = findText;
    const QByteArray expected = Bom + "<whiskydb>\r\n" + records + "</whiskydb>\r\n";
    QCOMPARE(ReadFile(ExportToFile(c, choices)), expected);
}

void TestXmlExport::bottleStateOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("plainBottle");
    // Asking without a bottle table and storing without asking both give the plain file.
    QTest::newRow("asked, no table") << false << true << QByteArray();
    QTest::newRow("stored, not asked") << true << false << QByteArray();
    // After the picture's place; the record without a state gets nothing.
    QTest::newRow("stored and asked") << true << true
                                      << QByteArray("<owned>2</owned>\r\n"
                                                    "<bottlestate>open</bottlestate>\r\n"
                                                    "<dateopened>2460344.5</dateopened>\r\n"
                                                    "<filllevel>45</filllevel>\r\n"
                                                    "<datefinished>2414988.5</datefinished>\r\n");
}

void TestXmlExport::bottleStateOnlyWhenAsked()
{
    QFETCH(bool, stored);
    QFETCH(bool, asked);
    QFETCH(QByteArray, plainBottle);
    TestCatalogue c;
    FillSmallCatalogue(c);
    if (stored) {
        auto &s = c.session();
        // The table is created in the main transaction before record 3, "Plain", gets its state;
        // the empty finished date comes out as the unset-date number.
        s.Bottles.ensure(s.MainTransaction);
        db::WriteBottleState(s.MainQuery, 3, {2, db::BottleStage::Open, QDate(2024, 3, 5), 45, {}});
        s.MainTransaction.commit();
    }
    // Without the state the file is the one every version writes, byte for byte.
    QByteArray records = TwoRecords(QStringLiteral("."));
    // Plain is the second record, so the bottle elements go just before the last closing tag.
    records.insert(records.lastIndexOf("</whisky>"), plainBottle);
    QCOMPARE(ReadFile(ExportToFile(c, ViewChoices(), asked)),
             Bom + "<whiskydb>\r\n" + records + "</whiskydb>\r\n");
}

void TestXmlExport::followsSearchFiltersAndSortButNotGrouping()
{
    TestCatalogue c;
    FillSmallCatalogue(c);
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (9, 'Zeta'))"));
    ViewChoices choices;
    // Glen is the only record with its bookmark set and the one left out; the descending sort puts
    // Zeta before Plain, and group field 16 leaves this flat name order as it is.
    choices.bookMode = 2;
    choices.sortDescending = true;
    choices.GroupField = 16;
    const QByteArray file = ReadFile(ExportToFile(c, choices));
    const qsizetype zeta = file.indexOf("<name>Zeta</name>");
    const qsizetype plain = file.indexOf("<name>Plain</name>");
    QVERIFY(zeta > 0 && plain > zeta);
    QVERIFY(!file.contains("<name>Glen"));
    QCOMPARE(file.count("<whisky>"), 2);
}

void TestXmlExport::laterExportSeesLaterChanges()
{
    TestCatalogue c;
    FillSmallCatalogue(c);
    ViewChoices choices;
    QCOMPARE(ReadFile(ExportToFile(c, choices)).count("<whisky>"), 2);
    // Left uncommitted on purpose: the export commits pending work first.
    auto &s = c.session();
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (20, 'Later'))"));
    s.MainQuery.execute();
    const QByteArray second = ReadFile(ExportToFile(c, choices));
    QCOMPARE(second.count("<whisky>"), 3);
    QVERIFY(second.contains("<name>Later</name>"));
}

void TestXmlExport::unwritableFileIsAnError()
{
    TestCatalogue c;
    FillSmallCatalogue(c);
    // The folder does not exist, so the file cannot be created.
    const QString path = c.folder() + QStringLiteral("/no such folder/out.xml");
    QVERIFY_THROWS_EXCEPTION(XmlError, ExportXmlFile(c.session(), ViewChoices(), path));
    // No export transaction is left open after the throw, which is what lets the next export below
    // run.
    QVERIFY(!c.session().ExportTransaction.isActive());
    // The catalogue is still usable for the next export.
    QCOMPARE(ReadFile(ExportToFile(c, ViewChoices())).count("<whisky>"), 2);
}

void TestXmlExport::dateNumbers_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<double>("number");
    // The invalid-date row gives the number written for Plain's unset tasted date, and the other
    // rows match the dateadded values in TwoRecords.
    QTest::newRow("first of 2000 is 30 days on") << QDate(2000, 1, 31) << 2451544.5;
    QTest::newRow("22 January 2013") << QDate(2013, 1, 22) << 2456284.5;
    QTest::newRow("across a leap day") << QDate(2012, 3, 30) << 2455986.5;
    QTest::newRow("not set") << QDate() << 2414988.5;
}

void TestXmlExport::dateNumbers()
{
    QFETCH(QDate, stored);
    QFETCH(double, number);
    QCOMPARE(XmlDateNumber(stored), number);
}

void TestXmlExport::base64Lines_data()
{
    QTest::addColumn<int>("bytes");
    QTest::newRow("nothing") << 0;
    QTest::newRow("short") << 5;
    // 57 input bytes encode to exactly 76 characters, one full line; 58 spill onto a second line;
    // 114 fill two.
    QTest::newRow("exactly one line") << 57;
    QTest::newRow("one line and a bit") << 58;
    QTest::newRow("exactly two lines") << 114;
    QTest::newRow("many lines") << 1000;
}

void TestXmlExport::base64Lines()
{
    QFETCH(int, bytes);
    QByteArray data(bytes, Qt::Uninitialized);
    // i * 37 + 11 wraps in char, so the bytes vary over the whole range for the round trip below.
    for (int i = 0; i < bytes; ++i)
        data[i] = char(i * 37 + 11);
    const QByteArray text = XmlBase64Lines(data);
    const QList<QByteArray> lines = text.split('\n');
    // Every line but the last ends in CR and holds 76 characters; the last one is what remains.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QCOMPARE(lines[i].size(), 77);
        QVERIFY(lines[i].endsWith('\r'));
    }
    // Traced: 58 bytes give (58 + 2) / 3 * 4 = 80 characters, one full line and 80 % 76 = 4 left;
    // 114 bytes give 152, two full lines, a trailing CRLF and an empty last piece after the split;
    // 0 bytes give empty text and one empty piece.
    const qsizetype encoded = (bytes + 2) / 3 * 4;
    QCOMPARE(lines.last().size(), encoded % 76);
    QCOMPARE(text.endsWith("\r\n"), encoded > 0 && encoded % 76 == 0);
    // Dropping the line ends must give back exactly the input bytes.
    QCOMPARE(QByteArray::fromBase64(QByteArray(text).replace("\r\n", "")), data);

    // Inside a record the text sits directly between the two tags.
    XmlRecord r;
    r.name = QStringLiteral("p");
    r.imageId = 12;
    r.jpeg = data;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    XmlWriter writer(buffer);
    writer.write(r);
    // With no picture data the record ends after the color element with neither image element;
    // otherwise the path is the image id plus .jpg.
    const QByteArray expected = bytes == 0 ? QByteArray("</color>\r\n</whisky>\r\n")
                                           : "<imagepath>12.jpg</imagepath>\r\n<imagedata>" + text +
                                                 "</imagedata>\r\n</whisky>\r\n";
    QVERIFY(buffer.data().endsWith(expected));
}

void TestXmlExport::pictureElementsWrittenOnlyForDecodablePicture_data()
{
    QTest::addColumn<QByteArray>("stored");
    // Neither row decodes as a picture, so the record is exported but without imagepath or
    // imagedata.
    QTest::newRow("no picture format") << QByteArray("not a picture at all");
    QTest::newRow("JPEG signature, then junk")
        << QByteArray("\xFF\xD8\xFF\xE0 not the rest of a JPEG file");
}

void TestXmlExport::pictureElementsWrittenOnlyForDecodablePicture()
{
    QFETCH(QByteArray, stored);
    TestCatalogue c;
    auto &s = c.session();
    const qint32 junk = db::StorePicture(s, stored, false, 0);
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "img") VALUES (1, 'Junk', %1))")
               .arg(junk));
    const QByteArray file = ReadFile(ExportToFile(c, ViewChoices()));
    QCOMPARE(file.count("<whisky>"), 1);
    QVERIFY(!file.contains("<image"));
}

void TestXmlExport::hostilePicturesLeftOutQuickly()
{
    TestCatalogue c;
    auto &s = c.session();
    // Stored by an earlier version, before such pictures were refused on the way in.
    const qint32 progressive = db::StorePicture(s, tinyProgressiveClaimingGigapixels(), false, 0);
    const qint32 baseline = db::StorePicture(s, tinyBaselineClaimingGigapixels(), false, 0);
    // Odd wids get the progressive picture and even ones the baseline one, ten each; the whole
    // export must finish within five seconds, keep all 20 records and write no image elements.
    for (int wid = 1; wid <= 20; ++wid)
        c.exec(QStringLiteral(
                   R"(INSERT INTO whisky ("wid", "name", "img") VALUES (%1, 'Hostile', %2))")
                   .arg(wid)
                   .arg(wid % 2 ? progressive : baseline));
    QElapsedTimer timer;
    timer.start();
    const QByteArray file = ReadFile(ExportToFile(c, ViewChoices()));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    QCOMPARE(file.count("<whisky>"), 20);
    QVERIFY(!file.contains("<image"));
}

void TestXmlExport::pictureReencodedAsBaselineJpegQuality90()
{
    TestCatalogue c;
    auto &s = c.session();
    // A gradient gives the probe pixel a known colour: at (30, 20) red is 30 * 4 = 120, green 20 *
    // 6 = 120 and blue 128.
    QImage source(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 4, y * 6, 128));
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&pngBuffer, "PNG"));
    // Stored as PNG, so any JPEG in the file comes from re-encoding.
    const qint32 id = db::StorePicture(s, png, true, 0);
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "img") VALUES (1, 'Pic', %1))")
               .arg(id));

    const QByteArray file = ReadFile(ExportToFile(c, ViewChoices()));
    const QByteArray path =
        "<imagepath>" + QByteArray::number(id) + ".jpg</imagepath>\r\n<imagedata>";
    const qsizetype start = file.indexOf(path);
    QVERIFY(start > 0);
    const qsizetype from = start + path.size();
    const qsizetype to = file.indexOf("</imagedata>\r\n</whisky>\r\n", from);
    QVERIFY(to > from);
    const QByteArray text = file.mid(from, to - from);
    // The text must already be exactly what XmlBase64Lines makes of the decoded bytes, so the
    // file's line layout matches the helper's.
    QCOMPARE(text, XmlBase64Lines(QByteArray::fromBase64(QByteArray(text).replace("\r\n", ""))));
    const QByteArray jpeg = QByteArray::fromBase64(QByteArray(text).replace("\r\n", ""));

    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    const auto segments = JpegSegments(jpeg);
    bool baseline = false, luminanceChecked = false;
    for (const auto &[marker, payload] : segments) {
        // Markers 0xC1 and 0xC2 would mark an extended or progressive frame; only 0xC0 counts as
        // baseline.
        QVERIFY2(marker != 0xC2 && marker != 0xC1, "not a baseline frame");
        if (marker == 0xC0) {
            baseline = true;
            QCOMPARE(quint8(payload[0]), quint8(8));                      // precision
            QCOMPARE((quint8(payload[1]) << 8) | quint8(payload[2]), 37); // height
            QCOMPARE((quint8(payload[3]) << 8) | quint8(payload[4]), 61); // width
            QCOMPARE(quint8(payload[5]), quint8(3));                      // full colour
        }
        // A DQT payload starts with a byte holding precision and table id; zero selects the 8-bit
        // table 0, checked once. At 20 percent an entry of 10 becomes (10 * 20 + 50) / 100 = 2,
        // rounded and kept within 1..255.
        if (marker == 0xDB && !luminanceChecked && quint8(payload[0]) == 0) {
            // libjpeg scales its example table by 200 - 2 * quality percent for quality 90.
            for (int i = 0; i < 64; ++i)
                QCOMPARE(int(quint8(payload[1 + i])),
                         qBound(1, (StandardLuminance[i] * 20 + 50) / 100, 255));
            luminanceChecked = true;
        }
    }
    QVERIFY(baseline);
    QVERIFY(luminanceChecked);
    QImage decoded;
    QVERIFY(DecodePicture(jpeg, decoded));
    QCOMPARE(decoded.size(), source.size());
    const QRgb probe = decoded.pixel(30, 20);
    // The margin of 12 allows for the lossy coding at quality 90.
    QVERIFY(qAbs(qRed(probe) - 120) < 12 && qAbs(qGreen(probe) - 120) < 12 &&
            qAbs(qBlue(probe) - 128) < 12);
}

QTEST_MAIN(TestXmlExport)
#include "tst_xmlexport.moc"
