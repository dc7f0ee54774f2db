/*
 * Qt Test suite for how one catalogue row is measured and drawn. It covers the text helpers
 * (volume suffix, price, strength, rating box, age, URL host lists, shortened names) and the
 * heights from WhiskyTreeMeasureItem, with and without a kept RowShape. It also checks wrap units
 * against WrapRowText, thumbnail geometry, and pixel probes of rendered rows. Drawing goes through
 * render(), which paints into a magenta image larger than Content, so any pixel left unpainted
 * reads 0xFF00FF. initTestCase loads the layout metrics once for all tests. cleanup resets the
 * default locale, because some data rows switch it to German.
 */
#include "CatalogueNode.h"
#include "LayoutMetrics.h"
#include "PictureCache.h"
#include "RowArea.h"
#include "RowCard.h"
#include "RowColors.h"
#include "RowTexts.h"
#include "RowWrap.h"

#include "DataAccess.h"
#include "TestCatalogue.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include "TestPictures.h"

#include <QTest>

namespace {

// A volume of 0.7 gives no suffix (see numberTexts), so the name appears alone unless a test sets
// another volume.
CatalogueNodeData recordNamed(const QString &name)
{
    CatalogueNodeData node;
    node.wid = 1;
    node.name = name;
    node.volume = 0.7;
    return node;
}

// A pixel counts as dark only when all three channels are below 100, so anti-aliased edges on
// light backgrounds mostly do not count.
bool isDark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

// Loops from top() to bottom() and left() to right() inclusive, which for a QRect covers exactly
// its width times its height pixels.
int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// The content rectangle sits away from the image's corner, so an offset lost anywhere shows.
const QRect Content(20, 10, 800, 220);
// These are Content's edges, with R and B one past the last pixel: 20 + 800 = 820 and 10 + 220 =
// 230. Probes therefore use R - 1 and B - 1 and lower for points inside.
constexpr int L = 20, T = 10, R = 820, B = 230;

} // namespace

class TestRowCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void metricsAreCalibris();
    void numberTexts_data();
    void numberTexts();
    void ageText_data();
    void ageText();
    void hostList_data();
    void hostList();
    void nameKeepsVolumeAndShortensWithDots_data();
    void nameKeepsVolumeAndShortensWithDots();

    void heightOfBareRecordAndGroup();
    void wrappedNotesFollowTheWidthRule();
    void shapeMeasuresWithoutTexts_data();
    void shapeMeasuresWithoutTexts();
    void unitsWrapAsDrawn_data();
    void unitsWrapAsDrawn();
    void thumbnailGeometry_data();
    void thumbnailGeometry();

    void recordColours_data();
    void recordColours();
    void groupRow();
    void hotAreaTextTurnsWhite();
    void linkLineIsNavy();

private:
    QImage render(const CatalogueNodeData &node, const RowDrawState &state,
                  PictureCache *pictures = nullptr);
    LayoutMetrics m;
};

void TestRowCard::initTestCase() { m = InitLayoutMetrics(); }

void TestRowCard::cleanup() { QLocale::setDefault(QLocale::c()); }

QImage TestRowCard::render(const CatalogueNodeData &node, const RowDrawState &state,
                           PictureCache *pictures)
{
    // The image is 840 by 250, so there is a magenta margin on every side of Content where probes
    // can detect drawing that spills outside.
    QImage image(R + 20, B + 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    WhiskyTreeDrawNode(painter, node, Content, m, state, pictures);
    return image;
}

void TestRowCard::metricsAreCalibris()
{
    // Calibri (or Carlito, its metric twin) 22 pt is 36 pixels high at 96 dpi, 11 pt is 18.
    QCOMPARE(m.TitleLineHeight, 38);
    QCOMPARE(m.TextLineHeight, 22);
    QCOMPARE(m.TitleBlockHeight, 55);
}

void TestRowCard::numberTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("text");
    // Volumes of 0.7 and 0.5 give no suffix. A price of 129.99 rounds to a whole "130 €", while
    // 45.5 keeps its decimal. Zero or negative rating and strength values give empty text.
    QTest::newRow("volume 0.7: none") << "volume" << 0.7 << false << "";
    QTest::newRow("volume 0.75") << "volume" << 0.75 << false << " [0.75L]";
    QTest::newRow("volume 1.5, comma") << "volume" << 1.5 << true << " [1,5L]";
    QTest::newRow("volume 1") << "volume" << 1.0 << false << " [1L]";
    QTest::newRow("volume 0.5: none") << "volume" << 0.5 << false << "";
    QTest::newRow("price 0.5: none") << "price" << 0.5 << false << "";
    QTest::newRow("price 129.99 rounds") << "price" << 129.99 << false << "130 €";
    QTest::newRow("price 45.5, comma") << "price" << 45.5 << true << "45,5 €";
    QTest::newRow("price 1") << "price" << 1.0 << false << "1 €";
    QTest::newRow("strength 46") << "strength" << 46.0 << false << "46 %";
    QTest::newRow("strength 43.5, comma") << "strength" << 43.5 << true << "43,5 %";
    QTest::newRow("strength 0: none") << "strength" << 0.0 << false << "";
    QTest::newRow("rating 0: empty box") << "box" << 0.0 << false << "";
    QTest::newRow("rating 87") << "box" << 87.0 << false << "87";
    QTest::newRow("bfyb negative: empty box") << "box" << -3.0 << false << "";
}

void TestRowCard::numberTexts()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(bool, comma);
    QFETCH(QString, text);
    // Only the comma rows switch to German. cleanup puts back the C locale after each row.
    if (comma)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString actual;
    if (kind == QLatin1String("volume"))
        actual = VolumeSuffix(value);
    else if (kind == QLatin1String("price"))
        actual = PriceText(value);
    else if (kind == QLatin1String("strength"))
        actual = StrengthText(value);
    else
        actual = BoxNumberText(int(value));
    QCOMPARE(actual, text);
}

void TestRowCard::ageText_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("distilled");
    QTest::addColumn<int>("bottled");
    QTest::addColumn<QString>("text");
    // The age comes first, with the years in parentheses joined by "/". Without an age, the years
    // stand alone and lose the parentheses.
    QTest::newRow("all") << 12 << 1990 << 2002 << "12 (1990/2002)";
    QTest::newRow("age only") << 12 << 0 << 0 << "12";
    QTest::newRow("bottled only") << 0 << 0 << 2002 << "2002";
    QTest::newRow("distilled only") << 0 << 1990 << 0 << "1990";
    QTest::newRow("years only") << 0 << 1990 << 2002 << "1990/2002";
    QTest::newRow("age and bottled") << 18 << 0 << 2010 << "18 (2010)";
    QTest::newRow("nothing") << 0 << 0 << 0 << "";
}

void TestRowCard::ageText()
{
    QFETCH(int, age);
    QFETCH(int, distilled);
    QFETCH(int, bottled);
    QFETCH(QString, text);
    QCOMPARE(AgeText(age, distilled, bottled), text);
    CatalogueNodeData node = recordNamed(QStringLiteral("x"));
    node.age = qint16(age);
    node.distilled = qint16(distilled);
    node.bottled = qint16(bottled);
    // The Age detail line of a record must show the same string AgeText builds. The fields are
    // qint16, so the years are narrowed here.
    QCOMPARE(DetailText(node, int(RowArea::Age)), text);
}

void TestRowCard::hostList_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("hosts");
    QTest::newRow("two links")
        << "https://www.whiskybase.example/bottle/12 ftp://files.example.org/a"
        << "whiskybase.example\rfiles.example.org";
    QTest::newRow("bare www") << "www.distillery.example"
                              << "distillery.example";
    QTest::newRow("scheme in capitals") << "HTTP://WWW.Example.com/x"
                                        << "Example.com";
    QTest::newRow("lines and blanks") << "\r\nhttp://a.example/\r\n\r\n  b.example/c  "
                                      << "a.example\rb.example";
    // A piece starting with "/" has no host, so it adds nothing to the list.
    QTest::newRow("piece starting with /") << "/local/path"
                                           << "";
    QTest::newRow("https not cut as http") << "https://x.example"
                                           << "x.example";
    QTest::newRow("www only after scheme") << "mail.www.example"
                                           << "mail.www.example";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRowCard::hostList()
{
    QFETCH(QString, url);
    QFETCH(QString, hosts);
    QCOMPARE(UrlHostList(url), hosts);
}

void TestRowCard::nameKeepsVolumeAndShortensWithDots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("width");
    QTest::newRow("fits, with volume") << "Talisker 10" << 1.0 << 538;
    QTest::newRow("fits, no volume") << "Talisker 10" << 0.7 << 538;
    // Forty W characters are wide enough to force shortening at 538 pixels, with or without the
    // suffix.
    QTest::newRow("too long, with volume") << QString(40, u'W') + " Cask Strength" << 0.75 << 538;
    QTest::newRow("too long, no volume") << QString(40, u'W') << 0.7 << 538;
    QTest::newRow("narrow row") << "Bunnahabhain 12" << 1.5 << 120;
}

void TestRowCard::nameKeepsVolumeAndShortensWithDots()
{
    QFETCH(QString, name);
    QFETCH(double, volume);
    QFETCH(int, width);
    CatalogueNodeData node = recordNamed(name);
    node.volume = volume;
    QFont font = m.TitleFont;
    // The expectations are computed with the title font in italics.
    font.setItalic(true);
    const QFontMetrics fm(font);
    const QString suffix = VolumeSuffix(volume);
    const QString shown = RowCard(m, node).nameText(fm, width);
    QVERIFY(shown.endsWith(suffix));
    if (fm.horizontalAdvance(name + suffix) <= width) {
        QCOMPARE(shown, name + suffix);
        return;
    }
    // Shortened: a prefix of the name, "...", the suffix; the prefix as long as still fits.
    const QString kept = shown.left(shown.size() - suffix.size() - 3);
    QVERIFY(name.startsWith(kept));
    QCOMPARE(shown.mid(kept.size(), 3), QStringLiteral("..."));
    // Room is the width left after the suffix. The prefix plus dots must fit in it, and one more
    // character must not, so the prefix is the longest one that fits.
    const int room = width - fm.horizontalAdvance(suffix);
    QVERIFY(fm.horizontalAdvance(kept + QStringLiteral("...")) <= room);
    QVERIFY(fm.horizontalAdvance(name.left(kept.size() + 1) + QStringLiteral("...")) > room);
}

void TestRowCard::heightOfBareRecordAndGroup()
{
    const CatalogueNodeData bare = recordNamed(QStringLiteral("Only a name"));
    for (int width : {300, 800, 2000}) {
        // A record with only a name gets the 220-pixel minimum height at every width and at both
        // tree levels.
        QCOMPARE(WhiskyTreeMeasureItem(m, bare, width, 0), 220);
        QCOMPARE(WhiskyTreeMeasureItem(m, bare, width, 1), 220);
    }
    CatalogueNodeData group;
    group.groupField = 16;
    group.groupText = QStringLiteral("Speyside");
    group.vcount = 12;
    group.nose = QString(500, u'x'); // a group has no detail lines, whatever it holds
    for (int width : {300, 800})
        QCOMPARE(WhiskyTreeMeasureItem(m, group, width, 0), m.TitleLineHeight);
}

void TestRowCard::wrappedNotesFollowTheWidthRule()
{
    // All nine single lines, so the card is above the 220 minimum, and a nose note of six words.
    CatalogueNodeData node = recordNamed(QStringLiteral("Ardbeg"));
    // Distillery, bottler, category, type, group, location and colour, plus age and strength, make
    // the nine single lines.
    node.distillery = node.bottler = node.category = node.type = node.group = node.location =
        node.color = QStringLiteral("x");
    node.age = 10;
    node.strength = 46;
    node.nose = QStringLiteral("peat peat peat peat peat peat");
    const QFontMetrics fm(m.TextFont);
    const int word = fm.horizontalAdvance(QStringLiteral("peat"));
    const int space = fm.horizontalAdvance(QStringLiteral("peat peat")) - 2 * word;
    QVERIFY(word + space > 20);                // one word less per line inside a group
    // Three words plus two spaces and 2 pixels of slack make three words per line, so the six-word
    // nose takes 2 lines at level 0. At level 1, 20 pixels narrower, only two words fit and it
    // takes 3 lines.
    const int wrap = 3 * word + 2 * space + 2; // three words a line
    const int displayWidth = wrap + 316 + 20;  // thumbnail, labels and gap, the tree's indent
    // The single lines take 9 × (22 + 2) = 216 pixels below the title line and the gap. Each
    // wrapped note then adds its lines times the font height, plus 2.
    const int singleLines = m.TitleLineHeight + m.VertGap + 9 * (m.TextLineHeight + 2);
    QCOMPARE(WhiskyTreeMeasureItem(m, node, displayWidth, 0), singleLines + 2 * fm.height() + 2);
    QCOMPARE(WhiskyTreeMeasureItem(m, node, displayWidth, 1), singleLines + 3 * fm.height() + 2);
    // Line breaks of every kind are honoured; the URL line counts its host list.
    node.nose = QStringLiteral("a\r\nb\rc\nd");
    node.url = QStringLiteral("http://one.example/x http://two.example/y");
    QCOMPARE(WhiskyTreeMeasureItem(m, node, displayWidth, 0),
             singleLines + 4 * fm.height() + 2 + 2 * fm.height() + 2);
}

// A row measured again at another width from the shape kept at the first, its notes no longer
// in memory, has the height its texts give at that width.
void TestRowCard::shapeMeasuresWithoutTexts_data()
{
    QTest::addColumn<QString>("nose");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("url");
    const QString words = QStringLiteral(
        "Peat smoke, iodine and dried-fruit with a long whiff of sea salt and toffee; then "
        "heather honey, vanilla, oak, leather and tobacco over the brine. ");
    QTest::newRow("one long note") << words.repeated(3) << QString() << QString();
    QTest::newRow("paragraphs and empty lines")
        << QStringLiteral("Short.\r\n\r\nThen ") + words << QStringLiteral("a\rb\nc") << QString();
    QTest::newRow("a word wider than any line")
        << QStringLiteral("x").repeated(300) + QStringLiteral(" end") << words << QString();
    QTest::newRow("a word over 8,192 pixels wide")
        << words + QStringLiteral("x").repeated(3000) << QString() << QString();
    QTest::newRow("blanks and tabs")
        << QStringLiteral("  lead\t\ttabs   and   gaps  ") + words << QString() << QString();
    QTest::newRow("links") << QString() << QString()
                           << QStringLiteral("https://www.one.example/a http://two.example/b");
    QTest::newRow("no notes") << QString() << QString() << QString();
}

void TestRowCard::shapeMeasuresWithoutTexts()
{
    QFETCH(QString, nose);
    QFETCH(QString, comment);
    QFETCH(QString, url);
    CatalogueNodeData node = recordNamed(QStringLiteral("Ardbeg"));
    node.distillery = node.bottler = node.type = QStringLiteral("x");
    node.nose = nose;
    node.comment = comment;
    node.url = url;
    CatalogueNodeData dropped = node;
    dropped.nose = dropped.comment = dropped.url = QString();
    // The shape is filled at a first width and then reused with a copy whose notes are empty. At
    // every other width and level, the height must equal a full measurement of the original
    // record.
    for (int first : {500, 1300}) {
        RowShape shape;
        // Measuring while filling a shape must give the same height as measuring without one.
        QCOMPARE(WhiskyTreeMeasureItem(m, node, first, 0, shape),
                 WhiskyTreeMeasureItem(m, node, first, 0));
        for (int width : {380, 420, 640, 777, 1000, 1600, 4000})
            for (int level : {0, 1})
                QCOMPARE(WhiskyTreeMeasureItem(m, dropped, width, level, shape),
                         WhiskyTreeMeasureItem(m, node, width, level));
    }
    // Another text font: the shape is made again from the texts.
    LayoutMetrics larger = m;
    // The doubled text font no longer matches the kept shape, so the height must again equal a
    // fresh measurement from the texts.
    larger.TextFont.setPixelSize(m.TextFont.pixelSize() * 2);
    RowShape shape;
    WhiskyTreeMeasureItem(m, node, 900, 0, shape);
    QCOMPARE(WhiskyTreeMeasureItem(larger, node, 900, 0, shape),
             WhiskyTreeMeasureItem(larger, node, 900, 0));
}

// Wrapped from its kept widths alone, a note takes the lines it is drawn in, in every form its
// pieces are kept in (a word and a space, wide blanks and tabs, words wider than any line).
void TestRowCard::unitsWrapAsDrawn_data() { shapeMeasuresWithoutTexts_data(); }

void TestRowCard::unitsWrapAsDrawn()
{
    QFETCH(QString, nose);
    QFETCH(QString, comment);
    QFETCH(QString, url);
    const QStringList texts{nose, comment, url};
    QFont larger = m.TextFont;
    larger.setPixelSize(m.TextFont.pixelSize() * 3);
    for (const QFont &font : {m.TextFont, larger}) {
        // The units of all non-empty texts are appended into one vector, per font. Each next()
        // call then consumes one text's units, advancing "at", and returns that text's height for
        // the width.
        std::vector<quint16> units;
        for (const QString &text : texts)
            if (!text.isEmpty())
                RowWrapUnits::append(units, text, font);
        // A width of 1 forces every piece onto its own line. A width of 4000 lets most notes fit
        // on one line.
        for (int width : {1, 60, 380, 777, 4000}) {
            std::size_t at = 0;
            for (const QString &text : texts) {
                if (text.isEmpty())
                    continue;
                int height = -1;
                QVERIFY(RowWrapUnits::next(units, at, width, QFontMetrics(font).height(), height));
                QCOMPARE(height, WrapRowText(text, font, width));
            }
            int past = 0;
            // With every text consumed, next() must report that nothing is left.
            QVERIFY(!RowWrapUnits::next(units, at, width, QFontMetrics(font).height(), past));
        }
    }
}

void TestRowCard::thumbnailGeometry_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<QRect>("drawn"); // relative to the content's right edge R and top T
    // x = R - 215 + (210 - w) / 2, top = T + 38 + 7, h at most the row height minus 55.
    QTest::newRow("1000x500: limited to 165 high, 330 wide, so 208x104")
        << QSize(1000, 500) << 220 << QRect(-214, 45, 208, 104);
    // A 300 by 400 picture is limited to 165 high, giving a width of 123.75, which becomes 123. x
    // is -215 + (210 - 123) / 2 = -172.
    QTest::newRow("portrait 300x400: 165 high, 123 wide")
        << QSize(300, 400) << 220 << QRect(-172, 45, 123, 165);
    // A 100 by 50 picture is not enlarged. It is centred at -215 + (210 - 100) / 2 = -160.
    QTest::newRow("small picture at its own size")
        << QSize(100, 50) << 220 << QRect(-160, 45, 100, 50);
    QTest::newRow("tall row: width cap, 208x277")
        << QSize(3000, 4000) << 600 << QRect(-214, 45, 208, 277);
    QTest::newRow("exactly 210 wide stays") << QSize(210, 100) << 220 << QRect(-215, 45, 210, 100);
    QTest::newRow("sliver rounds to nothing") << QSize(10, 10000) << 220 << QRect();
    QTest::newRow("row too short for any") << QSize(100, 100) << 50 << QRect();
}

void TestRowCard::thumbnailGeometry()
{
    QFETCH(QSize, picture);
    QFETCH(int, rowHeight);
    QFETCH(QRect, drawn);
    LayoutMetrics fixed = m;
    // Pinning the two metrics makes the expected rectangles independent of the installed fonts.
    fixed.TitleLineHeight = 38;
    fixed.TitleBlockHeight = 55;
    const QRect content(L, T, R - L, rowHeight);
    // A null rectangle in the data means no thumbnail is drawn, so an empty QRect is expected.
    // Otherwise the relative rectangle is moved to R and T.
    const QRect expected = drawn.isNull() ? QRect() : drawn.translated(R, T);
    QCOMPARE(RowCard::ThumbnailRect(fixed, content, picture), expected);
}

void TestRowCard::recordColours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("bookmark");
    QTest::addColumn<bool>("wish");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QRgb>("band");
    QTest::newRow("plain") << false << false << false << QRgb(0xFFFFFF) << QRgb(0xFABF8F);
    QTest::newRow("plain, selected") << true << false << false << QRgb(0xA8CDF1) << QRgb(0xA4A4A9);
    QTest::newRow("wish") << false << false << true << QRgb(0xFFEDFD) << QRgb(0xFABF8F);
    QTest::newRow("wish, selected") << true << false << true << QRgb(0xE1D3FF) << QRgb(0xA4A4A9);
    QTest::newRow("bookmark and wish") << false << true << true << QRgb(0xFFE332) << QRgb(0xFABF8F);
    QTest::newRow("bookmark and wish, selected")
        << true << true << true << QRgb(0xFFF7CD) << QRgb(0xA4A4A9);
}

void TestRowCard::recordColours()
{
    QFETCH(bool, selected);
    QFETCH(bool, bookmark);
    QFETCH(bool, wish);
    QFETCH(QRgb, background);
    QFETCH(QRgb, band);
    TestCatalogue catalogue;
    // A 1000 by 500 green PNG is stored and committed so the loader lambda can read it back
    // through the same session.
    const qint32 id =
        db::StorePicture(catalogue.session(), solidPng({1000, 500}, Qt::green), false, -1);
    catalogue.session().MainTransaction.commit();
    PictureCache pictures(
        [&catalogue](qint32 img) { return db::LoadPicture(catalogue.session(), img); });
    // The probes expect the green thumbnail in this single render, so background decoding is
    // switched off.
    pictures.setBackgroundDecoding(false);

    CatalogueNodeData node = recordNamed(QString());
    node.bookmark = bookmark;
    node.wish = wish;
    node.img = id;
    const QImage image = render(node, {selected, -1}, &pictures);
    // The alpha byte is masked off so the probes compare plain 0xRRGGBB values.
    const auto at = [&image](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    // The header line lies at the first pixel row below the title line.
    const int line = T + m.TitleLineHeight;
    // The black frame sits 2 pixels inside Content, with background on both sides of it. The band
    // ends one column before the frame. The thumbnail is the 208 by 104 rectangle from the first
    // thumbnailGeometry row, at R - 214 and T + 45.
    const struct {
        const char *what;
        int x, y;
        QRgb colour;
    } probes[] = {
        {"outside the content", L - 1, T + 100, 0xFF00FF},
        {"background before the frame", L + 1, T + 100, background},
        {"frame, left", L + 2, T + 100, 0},
        {"frame, right", R - 3, T + 100, 0},
        {"frame, top", L + 100, T + 2, 0},
        {"frame, bottom", L + 100, B - 3, 0},
        {"background after the frame", R - 2, T + 100, background},
        {"background below the frame", L + 100, B - 2, background},
        {"inside the frame", L + 3, T + 100, background},
        {"band", R - 130, T + 10, band},
        {"band, last column", R - 5, T + 10, band},
        {"between band and frame", R - 4, T + 10, background},
        {"before the band", R - 261, T + 10, background},
        {"header line", L + 50, line, 0},
        {"header line end", R - 4, line, 0},
        {"below the header line", L + 50, line + 1, background},
        {"thumbnail", R - 214, T + 45, 0x00FF00},
        {"thumbnail, far corner", R - 214 + 207, T + 45 + 103, 0x00FF00},
        {"left of the thumbnail", R - 215, T + 60, background},
        {"below the thumbnail", R - 150, T + 45 + 104, background},
    };
    for (const auto &p : probes)
        QVERIFY2(at(p.x, p.y) == p.colour,
                 qPrintable(QStringLiteral("%1: %2")
                                .arg(QLatin1String(p.what))
                                .arg(at(p.x, p.y), 6, 16, QLatin1Char('0'))));
}

void TestRowCard::groupRow()
{
    CatalogueNodeData group;
    group.groupField = 16;
    group.groupText = QStringLiteral("Speyside");
    group.vcount = 12;
    // The group text is the group value followed by the record count in brackets.
    QCOMPARE(RowCard(m, group).groupText(), QStringLiteral("Speyside [12]"));
    const QRect content(L, T, R - L, m.TitleLineHeight);
    for (bool selected : {false, true}) {
        QImage image(R + 20, B + 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        WhiskyTreeDrawNode(painter, group, content, m, {selected, -1}, nullptr);
        painter.end();
        const QRgb background = selected ? 0xA8CDF1 : 0xFFFFFF;
        QCOMPARE(image.pixel(L, T) & 0xFFFFFF, background);
        QCOMPARE(image.pixel(R - 1, T + m.TitleLineHeight - 1) & 0xFFFFFF, background);
        // The group paints only its title line, so the pixel row just below it is still magenta.
        QCOMPARE(image.pixel(L, T + m.TitleLineHeight) & 0xFFFFFF, QRgb(0xFF00FF));
        // Bold black text begins after the indent and 9 pixels, not before.
        const QRect before(L, T, 29, m.TitleLineHeight);
        const QRect text(L + 29, T + 4, 200, m.TitleLineHeight - 8);
        QCOMPARE(countPixels(image, before, isDark), 0);
        QVERIFY(countPixels(image, text, isDark) > 50);
    }
}

void TestRowCard::hotAreaTextTurnsWhite()
{
    CatalogueNodeData node = recordNamed(QStringLiteral("Highland Park"));
    node.bookmark = true; // yellow, so white text shows
    node.nose = QStringLiteral("heather honey");
    node.rating = 85;
    const RowCard card(m, node);
    const QRect name = card.nameRect(Content);
    const QRect rating = card.boxRect(Content, int(RowArea::Rating));
    // Details lie between the label column at L + 108 and the thumbnail column at R - 215. Only
    // the nose gives a line here, because the rating is drawn in a box.
    const auto lines = card.detailLines(L + 108, R - 215, T + m.TitleLineHeight + m.VertGap);
    QCOMPARE(lines.size(), size_t(1));
    const QRect nose = lines[0].rect;
    // On the yellow of a bookmark (blue 0x32) only white text brings blue up.
    const auto white = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
    const struct {
        int area;
        QRect rect;
    } cases[] = {
        {int(RowArea::Name), name}, {int(RowArea::Rating), rating}, {int(RowArea::Nose), nose}};
    for (const auto &c : cases) {
        // The second member of the draw state names the hot area, and -1 means none. Each case
        // renders once cold and once with its area hot, and compares the same rectangle in both
        // images.
        const QImage cold = render(node, {false, -1});
        const QImage hot = render(node, {false, c.area});
        QVERIFY(countPixels(cold, c.rect, isDark) > 20);
        QCOMPARE(countPixels(cold, c.rect, white), 0);
        QCOMPARE(countPixels(hot, c.rect, isDark), 0);
        QVERIFY2(countPixels(hot, c.rect, white) > 20, RowAreaLabels[c.area]);
    }
}

void TestRowCard::linkLineIsNavy()
{
    CatalogueNodeData node = recordNamed(QStringLiteral("Springbank"));
    node.url = QStringLiteral("https://www.springbank.example/whisky/10");
    node.distillery = QStringLiteral("Springbank");
    const auto lines =
        RowCard(m, node).detailLines(L + 108, R - 215, T + m.TitleLineHeight + m.VertGap);
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[1].text, QStringLiteral("springbank.example"));
    const QImage image = render(node, {false, int(RowArea::URL)});
    const auto navy = [](QRgb c) { return qBlue(c) > 90 && qRed(c) < 60 && qGreen(c) < 60; };
    QVERIFY(countPixels(image, lines[1].rect, navy) > 20);
    QCOMPARE(countPixels(image, lines[0].rect, navy), 0);
    // The label stands in front, black.
    const QRect label =
        EdgeRect(L + 6, lines[1].rect.top(), L + 106, lines[1].rect.top() + m.TextLineHeight);
    QVERIFY(countPixels(image, label, isDark) > 10);
    QCOMPARE(countPixels(image, label, navy), 0);
}

QTEST_MAIN(TestRowCard)
#include "tst_rowcard.moc"
