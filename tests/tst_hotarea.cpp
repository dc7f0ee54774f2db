// Hit testing of record rows, the hint texts and their placement, links, and the mouse handling
// of a real tree over a real catalogue.

#include "tst_controls_fixture.h"

#include "CatalogueNode.h"
#include "HotArea.h"
#include "HotAreaLink.h"
#include "HotAreaTable.h"
#include "PicturePopup.h"
#include "PictureView.h"
#include "RowArea.h"
#include "RowHint.h"
#include "RowWrap.h"
#include "UserLocale.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include "TestPictures.h"

#include <QTest>

namespace {

// Builds a rectangle from its four edges, with the right and bottom edges outside it: edge(0, 50,
// 642, 70) gives QRect(0, 50, 642, 20), whose right() is 641. The hit table below lists areas this
// way, so "right edge excluded" rows probe exactly r and b.
QRect edge(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// Detail lines are as high as the row layout wraps them.
int wrapped(const LayoutMetrics &m, const QString &text, int width)
{
    // The result is used as a pixel height in both hitTable_data and Scene::lineTop, so the
    // expected line positions follow the layout's own wrapping and font rather than fixed numbers.
    return WrapRowText(text, m.TextFont, width);
}

// The fixed record for pure hit testing: of the detail fields only distillery, type, nose and url
// are set, so only those four detail lines are drawn. The url holds two pieces split by a newline,
// and the price shows as "45,5" under the German default locale set in initTestCase.
CatalogueNodeData sampleRecord()
{
    CatalogueNodeData n;
    n.wid = 7;
    n.name = QStringLiteral("Lagavulin 16");
    n.price = 45.5;
    n.distillery = QStringLiteral("Lagavulin");
    n.type = QStringLiteral("Single Malt");
    n.nose = QStringLiteral("Peat smoke, iodine and a long sweet line of dried fruit");
    n.url = QStringLiteral("https://www.malts.example.com/lagavulin\nwww.example.org");
    n.dateadded = QDate(2024, 3, 1);
    return n;
}

// Moves the mouse far away, then brings it to rest at `at` with a small last step, so the hint
// timer runs.
void restAt(QWidget *viewport, QPoint at)
{
    // Starting 40 pixels up and to the left puts the pointer outside the target first, so the last
    // moves enter it afresh; the final one-pixel step stays under the more-than-3-pixel move that
    // nameHintAppearsAfterRestAndGoes shows takes a hint away.
    QTest::mouseMove(viewport, at - QPoint(40, 40));
    QTest::mouseMove(viewport, at - QPoint(1, 1));
    QTest::mouseMove(viewport, at);
}

} // namespace

// The data-driven tests call the free functions for hit testing, hint text, descriptions,
// placement and links without any widget; the later tests build a Scene and drive a real tree with
// QTest mouse events.
class HotAreaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void hitTable_data();
    void hitTable();
    void nameHintText_data();
    void nameHintText();
    void descriptions_data();
    void descriptions();
    void hintPlacement_data();
    void hintPlacement();
    void webLinks_data();
    void webLinks();

    void nameHintAppearsAfterRestAndGoes();
    void statusTextsFollowTheArea_data();
    void statusTextsFollowTheArea();
    void rightClickCopies_data();
    void rightClickCopies();
    void leftClickOpensTheLinkOfItsLine();
    void handCursorOverLinks();
    void picturePopupOnTheThumbnail();
    void refillResetsTheHotArea();
    void hintWindowFlipsAtScreenEdges();

private:
    // A shown tree with one record per spec, the hot area and a status line wired to it.
    struct Scene {
        // Provides the tree, model, metrics, delegate and catalogue that the hot area is built on;
        // records are put in with add() before start().
        CatalogueView view;
        // Receives the texts of showStatus; updateStatusLine writes "counts", so a test can tell a
        // reset of the status line from an area's own text.
        QLabel status;
        // URLs the hot area asks to open are collected here instead of being launched, so link
        // tests can compare them.
        QList<QUrl> opened;
        TFullImgDlg popup;
        // Declared last, so it is destroyed first, before the view and popup its hooks and
        // constructor arguments refer to.
        std::unique_ptr<HotArea> hot;

        // Showing the view gives the viewport real geometry, so row rectangles and mouse events
        // reach it.
        Scene() { view.show(); }
        void start()
        {
            // The refill comes before the hot area is created, so records added earlier are rows
            // by the time it attaches to the tree.
            view.refill();
            // Every hook captures `this`, which stays valid because `hot` is a member of this
            // Scene and dies with it.
            hot = std::make_unique<HotArea>(
                view.tree, view.metrics,
                HotArea::Hooks{
                    .showStatus = [this](const QString &t) { status.setText(t); },
                    .updateStatusLine = [this] { status.setText(QStringLiteral("counts")); },
                    .showPicture =
                        [this](qint32 img, QPoint at) {
                            ShowPicturePopup(popup, view.catalogue.session(), img, at);
                        },
                    .hidePicture = [this] { popup.hide(); },
                    .openUrl = [this](const QUrl &url) { opened << url; },
                });
            // The delegate learns which row and area are hot through this connection;
            // rightClickCopies relies on it to have the area drawn hot while the menu is open.
            QObject::connect(hot.get(), &HotArea::hotAreaChanged, &view.delegate,
                             &RowDelegate::setHotArea);
        }
        QWidget *viewport() const { return view.tree.viewport(); }
        // Row rectangles come from the hot area itself, so positions below use the same geometry
        // that hit testing uses.
        QRect row(int n) const { return hot->rowRect(view.model.index(n, 0)); }
        int titleBottom(int n) const { return row(n).y() + view.metrics.TitleLineHeight; }
        // Same arithmetic as TB and y0 in hitTable_data: title line height, then the vertical gap.
        int detailTop(int n) const { return titleBottom(n) + view.metrics.VertGap; }
        // The y of the detail line `area` of row n, from the line heights as hit testing measures
        // them.
        int lineTop(int n, int area) const
        {
            // Sums the heights of the drawn detail lines above `area`, each plus a 2-pixel gap, in
            // area order.
            const QRect r = row(n);
            const CatalogueNodeData &d = view.data(view.model.index(n, 0));
            int y = detailTop(n);
            // The detail text column runs from 110 pixels inside the left edge to 217 pixels
            // before the right edge, as in hitTable_data; for a 900-pixel row that is 573 pixels.
            const int width = (r.x() + r.width() - 217) - (r.x() + 110);
            // Indexed by area number, matching the hit table (1 distillery, 4 type, 5 group, 10
            // nose, 14 url); slots 0, 7 and 8 stay empty and never add height.
            const QString texts[] = {{},      d.distillery, d.bottler, d.category, d.type,
                                     d.group, d.location,   {},        {},         d.color,
                                     d.nose,  d.taste,      d.finish,  d.comment,  d.url};
            // Empty fields are skipped because they are not drawn; with only distillery and type
            // set, lineTop(n, 4) is detailTop(n) + wrapped(distillery) + 2, the same as yType in
            // hitTable_data.
            for (int a = 1; a < area; ++a) {
                if (!texts[a].isEmpty())
                    y += wrapped(view.metrics, texts[a], width) + 2;
            }
            return y;
        }
    };
};

void HotAreaTest::initTestCase()
{
    // The German default locale makes decimals use a comma, so prices and prices per litre are
    // expected as "45,5" and "62,5 €".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The clipboard is cleared after each test so text copied in one test is never seen by the next.
void HotAreaTest::cleanup() { QGuiApplication::clipboard()->clear(); }

void HotAreaTest::hitTable_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect"); // null: not compared

    // The metrics come from the same InitLayoutMetrics call that hitTable passes to
    // HitTestRecordRow, so the expected edges track the real font.
    const LayoutMetrics m = InitLayoutMetrics();
    const CatalogueNodeData n = sampleRecord();
    // These edges match the QRect(0, 50, 900, 300) used in hitTable: right 900 and bottom 350 are
    // both exclusive.
    const int L = 0, T = 50, R = 900, B = 350;
    const int TB = T + m.TitleLineHeight;
    const int y0 = TB + m.VertGap;
    // Detail text width: (900 - 217) - (0 + 110) = 573.
    const int w = (R - 217) - (L + 110);
    const int hDist = wrapped(m, n.distillery, w);
    // Each following line starts 2 pixels below the previous one; bottler, category and the other
    // empty fields are skipped, which is why the type is the second line drawn.
    const int yType = y0 + hDist + 2;
    const int hType = wrapped(m, n.type, w);
    const int yNose = yType + hType + 2;
    const int hNose = wrapped(m, n.nose, w);
    const int yUrl = yNose + hNose + 2;
    const int hUrl = wrapped(m, n.url, w);
    // The expected price text follows from the comma locale, not from the record.
    const QString price = QStringLiteral("45,5");

    // Name area from x 0 to 642 (R - 258), title height; its field number is 0.
    QTest::newRow("name, top left") << QPoint(L, T) << 0 << n.name << edge(L, T, R - 258, TB);
    QTest::newRow("name, last pixel") << QPoint(R - 259, TB - 1) << 0 << n.name << QRect();
    QTest::newRow("gap before the price") << QPoint(R - 258, T) << -1 << QString() << QRect();
    // Price area 15 spans x 652 to 737, leaving a 10-pixel gap after the name.
    QTest::newRow("price") << QPoint(R - 248, T) << 15 << price << edge(R - 248, T, R - 162, TB);
    QTest::newRow("price, right edge excluded")
        << QPoint(R - 162, T + 1) << -1 << QString() << QRect();
    // sampleRecord sets no rating, yet area 16 still answers with the text "0".
    QTest::newRow("rating 0 still has a text")
        << QPoint(R - 160, TB - 1) << 16 << QStringLiteral("0") << edge(R - 160, T, R - 74, TB);
    QTest::newRow("gap before BFYB") << QPoint(R - 73, T) << -1 << QString() << QRect();
    // BFYB spans x 828 to 913, past the row's right edge of 900; x 913 still hits it.
    QTest::newRow("BFYB reaches past the row")
        << QPoint(R + 13, T) << 18 << QStringLiteral("0") << edge(R - 72, T, R + 14, TB);
    // y = TB lies in the vertical gap between the title and the first detail line.
    QTest::newRow("under the header, above the details")
        << QPoint(L + 200, TB) << -1 << QString() << QRect();
    QTest::newRow("first detail line")
        << QPoint(L + 110, y0) << 1 << n.distillery << edge(L + 110, y0, R - 217, y0 + hDist);
    QTest::newRow("label column") << QPoint(L + 109, y0) << -1 << QString() << QRect();
    QTest::newRow("detail, right edge excluded")
        << QPoint(R - 217, y0) << -1 << QString() << QRect();
    QTest::newRow("gap between lines") << QPoint(L + 200, y0 + hDist) << -1 << QString() << QRect();
    QTest::newRow("second drawn line is the type")
        << QPoint(L + 200, yType) << 4 << n.type << edge(L + 110, yType, R - 217, yType + hType);
    QTest::newRow("nose, last line") << QPoint(L + 110, yNose + hNose - 1) << 10 << n.nose
                                     << edge(L + 110, yNose, R - 217, yNose + hNose);
    // The URL area's text is the whole field, newline included, not the piece under the point.
    QTest::newRow("URL area holds the field itself")
        << QPoint(L + 110, yUrl) << 14 << n.url << edge(L + 110, yUrl, R - 217, yUrl + hUrl);
    // The image area 20 has no text and runs from the first detail line down to the row's bottom,
    // x 684 to 896.
    QTest::newRow("image, top left")
        << QPoint(R - 216, y0) << 20 << QString() << edge(R - 216, y0, R - 3, B);
    QTest::newRow("image, bottom right") << QPoint(R - 4, B - 1) << 20 << QString() << QRect();
    QTest::newRow("image, right edge excluded")
        << QPoint(R - 3, B - 1) << -1 << QString() << QRect();
    QTest::newRow("image, above its top") << QPoint(R - 100, y0 - 1) << -1 << QString() << QRect();
}

void HotAreaTest::hitTable()
{
    QFETCH(QPoint, point);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    // The row rectangle here must stay equal to the L, T, R and B used in hitTable_data.
    const HotAreaHit hit =
        HitTestRecordRow(InitLayoutMetrics(), sampleRecord(), QRect(0, 50, 900, 300), point);
    QCOMPARE(hit.field, field);
    QCOMPARE(hit.text, text);
    // A null rectangle in the data means the row only checks field and text.
    if (!rect.isNull())
        QCOMPARE(hit.rect, rect);
}

// The tasted line appears only when both a rating and a date are set; the price-per-litre line
// only when ppl is non-zero, rounded to two decimals (71.42857 gives "71,43").
void HotAreaTest::nameHintText_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<QDate>("tasted");
    QTest::addColumn<double>("ppl");
    QTest::addColumn<QStringList>("extraLines");

    const QDate tasted(2024, 4, 2);
    // Built with formatUserDate so the expectation does not depend on the user date format.
    const QString tastedLine = QStringLiteral("Tasted: ") + db::formatUserDate(tasted);
    QTest::newRow("added only") << 0 << QDate() << 0.0 << QStringList();
    QTest::newRow("rated and tasted") << 85 << tasted << 0.0 << QStringList{tastedLine};
    QTest::newRow("tasted but unrated") << 0 << tasted << 0.0 << QStringList();
    QTest::newRow("rated without a date") << 80 << QDate() << 0.0 << QStringList();
    QTest::newRow("price per litre, comma locale")
        << 85 << tasted << 62.5
        << QStringList{tastedLine, QStringLiteral("Price per Liter: 62,5 €")};
    QTest::newRow("four digits") << 0 << QDate() << 71.42857
                                 << QStringList{QStringLiteral("Price per Liter: 71,43 €")};
}

void HotAreaTest::nameHintText()
{
    QFETCH(int, rating);
    QFETCH(QDate, tasted);
    QFETCH(double, ppl);
    QFETCH(QStringList, extraLines);
    CatalogueNodeData n = sampleRecord();
    n.rating = qint16(rating);
    n.datetasted = tasted;
    n.ppl = ppl;
    // Every hint starts with the name and the added date, which sampleRecord always sets.
    const QStringList expected =
        QStringList{n.name, QStringLiteral("Added: ") + db::formatUserDate(n.dateadded)} +
        extraLines;
    // Splitting on newlines compares the hint line by line, so a missing or extra line shows as a
    // list difference.
    QCOMPARE(NameHintText(n).split(u'\n'), expected);
}

// Lookups ignore letter case but not surrounding spaces; a type value gives no cluster text, a
// cluster value no type text, and an empty value gives neither.
void HotAreaTest::descriptions_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cluster");
    // The description texts must match the lookup table character for character.
    const QString malt = QStringLiteral(
        "Made of malt (dryed grain), can be a mix of several casks of the same whisky");
    const QString clusterJ =
        QStringLiteral("Full-Bodied, Dry, Pungent, Peaty and Medicinal, with Spicy, Feinty Notes");
    QTest::newRow("seeded type") << QStringLiteral("Single Malt") << malt << QString();
    QTest::newRow("other letter case") << QStringLiteral("sINGLE mALT") << malt << QString();
    QTest::newRow("first of the table")
        << QStringLiteral("blended")
        << QStringLiteral("A mix of one or more malt whiskys with one or more grain whiskys "
                          "(usually ca. 40% Malt, 60% Grain)")
        << QString();
    QTest::newRow("unknown type") << QStringLiteral("Peated") << QString() << QString();
    QTest::newRow("no padding") << QStringLiteral("Single Malt ") << QString() << QString();
    QTest::newRow("cluster") << QStringLiteral("cluster j") << QString() << clusterJ;
    QTest::newRow("cluster G") << QStringLiteral("Cluster G") << QString()
                               << QStringLiteral("Medium-Bodied, Sweet, Low Peat and Floral Notes");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void HotAreaTest::descriptions()
{
    QFETCH(QString, value);
    QFETCH(QString, type);
    QFETCH(QString, cluster);
    QCOMPARE(TypeDescription(value), type);
    QCOMPARE(ClusterDescription(value), cluster);
}

// A 100 x 40 hint is placed at the point unless it would cross the work area's exclusive right or
// bottom edge; then it flips to the other side of the point. At x 700 it ends at 800 and fits; at
// 701 it moves to 701 - 100 = 601.
void HotAreaTest::hintPlacement_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("topLeft");
    const QRect screen(0, 0, 800, 600);
    const QRect second(1920, 100, 1280, 900); // right of another monitor, lowered
    // The hint is 100 x 40.
    QTest::newRow("room on both sides") << QPoint(10, 10) << screen << QPoint(10, 10);
    QTest::newRow("just fits at the right") << QPoint(700, 10) << screen << QPoint(700, 10);
    QTest::newRow("right edge: to the left") << QPoint(701, 10) << screen << QPoint(601, 10);
    // 561 + 40 = 601 passes the bottom at 600, so the hint goes to 561 - 40 = 521.
    QTest::newRow("bottom edge: above") << QPoint(10, 561) << screen << QPoint(10, 521);
    QTest::newRow("corner") << QPoint(790, 590) << screen << QPoint(690, 550);
    // The second work area ends at 1920 + 1280 = 3200; 3150 + 100 would pass it, so x becomes
    // 3050.
    QTest::newRow("second monitor, its right edge")
        << QPoint(3150, 200) << second << QPoint(3050, 200);
    QTest::newRow("second monitor, left part") << QPoint(1930, 200) << second << QPoint(1930, 200);
}

void HotAreaTest::hintPlacement()
{
    QFETCH(QPoint, at);
    QFETCH(QRect, workArea);
    QFETCH(QPoint, topLeft);
    QCOMPARE(PlaceRowHint(QSize(100, 40), at, workArea), QRect(topLeft, QSize(100, 40)));
}

void HotAreaTest::webLinks_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("url"); // empty: not opened
    QTest::newRow("https") << QStringLiteral("https://www.example.com/a?b=1")
                           << QStringLiteral("https://www.example.com/a?b=1");
    QTest::newRow("scheme in capitals")
        << QStringLiteral("HTTP://Example.com") << QStringLiteral("http://example.com");
    QTest::newRow("ftp") << QStringLiteral("ftp://ftp.example.org/pub")
                         << QStringLiteral("ftp://ftp.example.org/pub");
    QTest::newRow("without a scheme")
        << QStringLiteral("www.example.com/page") << QStringLiteral("http://www.example.com/page");
    QTest::newRow("host with a port")
        << QStringLiteral("localhost:8080/x") << QStringLiteral("http://localhost:8080/x");
    QTest::newRow("file URL") << QStringLiteral("file:///etc/passwd") << QString();
    QTest::newRow("local path") << QStringLiteral("/usr/bin/xterm") << QString();
    QTest::newRow("home path") << QStringLiteral("~/run.sh") << QString();
    QTest::newRow("relative path") << QStringLiteral("./run.sh") << QString();
    QTest::newRow("drive letter") << QStringLiteral("C:\\Windows\\system32\\cmd.exe") << QString();
    QTest::newRow("share") << QStringLiteral("\\\\server\\share") << QString();
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QString();
    QTest::newRow("mail") << QStringLiteral("mailto:someone@example.com") << QString();
    QTest::newRow("other scheme") << QStringLiteral("smb://server/share") << QString();
    QTest::newRow("scheme without a host") << QStringLiteral("http:/etc/passwd") << QString();
}

void HotAreaTest::webLinks()
{
    QFETCH(QString, piece);
    QFETCH(QString, url);
    const QUrl link = WebLinkOf(piece);
    // An invalid URL is compared as an empty string, matching the empty column for pieces that
    // must not open.
    QCOMPARE(link.isValid() ? link.toString() : QString(), url);
}

void HotAreaTest::nameHintAppearsAfterRestAndGoes()
{
    Scene s;
    s.view.add({.name = QStringLiteral("Talisker 10"),
                .rating = 85,
                .price = 43.75,
                .dateadded = QStringLiteral("2024-03-01"),
                .datetasted = QStringLiteral("2024-04-02")});
    s.start();
    // 30 pixels in from the row's left lies well inside the name area, which ends 258 pixels
    // before the right edge.
    const QPoint onName = s.row(0).topLeft() + QPoint(30, 10);

    QElapsedTimer clock;
    restAt(s.viewport(), onName);
    // The clock starts only after the pointer has come to rest, so the elapsed time measures the
    // hint delay alone.
    clock.start();
    QVERIFY(s.hot->HintTimer.isActive());
    // Not before the rest delay: the hint waits for the timer, however late it comes.
    QVERIFY(!s.hot->HintWnd->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(s.hot->HintWnd->isVisible(), 5 * s.hot->HintTimer.interval());
    // The 90 % bound leaves room for timer slack while still failing a hint shown without waiting.
    QVERIFY(clock.elapsed() >= s.hot->HintTimer.interval() * 9 / 10);
    QCOMPARE(s.hot->ClipField, 0);
    QCOMPARE(
        s.hot->HintWnd->text(),
        QStringLiteral("Talisker 10\nAdded: %1\nTasted: %2\nPrice per Liter: 62,5 €")
            .arg(db::formatUserDate(QDate(2024, 3, 1)), db::formatUserDate(QDate(2024, 4, 2))));
    // Next to the pointer, past its hot spot.
    const QPoint mouse = s.viewport()->mapToGlobal(onName);
    // The hint sits half a cursor plus one pixel right of and below the pointer, so it does not
    // cover the pointer's hot spot.
    QCOMPARE(s.hot->HintWnd->pos(), mouse + QPoint(s.view.metrics.CursorHalfWidth + 1,
                                                   s.view.metrics.CursorHalfHeight + 1));

    clock.restart();
    // The reset timer hides the hint on its own; the hot area stays on the name.
    QTRY_VERIFY_WITH_TIMEOUT(!s.hot->HintWnd->isVisible(), 5 * s.hot->ResetTimer.interval());
    QVERIFY(clock.elapsed() >= s.hot->ResetTimer.interval() * 9 / 10);
    QCOMPARE(s.hot->ClipField, 0); // the hot area outlives the hint

    // Shown again, then a move of more than 3 pixels takes it away at once.
    restAt(s.viewport(), onName + QPoint(5, 0));
    QTRY_VERIFY_WITH_TIMEOUT(s.hot->HintWnd->isVisible(), 5 * s.hot->HintTimer.interval());
    // A 4-pixel move ends the rest: the hint is hidden at once, the hot area is cleared, and
    // updateStatusLine puts back "counts".
    QTest::mouseMove(s.viewport(), onName + QPoint(5, 4));
    QVERIFY(!s.hot->HintWnd->isVisible());
    QCOMPARE(s.hot->ClipField, -1);
    QCOMPARE(s.status.text(), QStringLiteral("counts"));
}

void HotAreaTest::statusTextsFollowTheArea_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("status");
    // Rating 16 and BFYB 18 have fixed status texts; type 4 and group 5 show their descriptions,
    // looked up regardless of letter case, and an unknown type gives an empty status.
    QTest::newRow("rating") << 16 << QString() << QString()
                            << QString::fromLatin1(RatingStatusText);
    QTest::newRow("BFYB") << 18 << QString() << QString() << QString::fromLatin1(BfybStatusText);
    QTest::newRow("type in other case") << 4 << QStringLiteral("single MALT") << QString()
                                        << TypeDescription(QStringLiteral("Single Malt"));
    QTest::newRow("type not in the table")
        << 4 << QStringLiteral("Peated") << QString() << QString();
    QTest::newRow("group") << 5 << QString() << QStringLiteral("Cluster C")
                           << ClusterDescription(QStringLiteral("Cluster C"));
}

void HotAreaTest::statusTextsFollowTheArea()
{
    QFETCH(int, area);
    QFETCH(QString, type);
    QFETCH(QString, group);
    QFETCH(QString, status);
    Scene s;
    s.view.add({.name = QStringLiteral("Oban 14"),
                .type = type,
                .group = group,
                .rating = 80,
                .price = 60,
                .strength = 43});
    s.start();
    const QRect r = s.row(0);
    const int R = r.x() + r.width();
    // R - 120 falls in the rating area (R - 160 to R - 75) and R - 30 in BFYB (R - 72 to R + 13);
    // detail points sit 120 pixels in, past the 110-pixel label column, 2 pixels below the line's
    // top.
    const QPoint at = area == 16   ? QPoint(R - 120, r.y() + 5)
                      : area == 18 ? QPoint(R - 30, r.y() + 5)
                                   : QPoint(r.x() + 120, s.lineTop(0, area) + 2);

    restAt(s.viewport(), at);
    // The area only becomes hot after the hint delay; these areas set the status line but show no
    // hint window.
    QTRY_COMPARE_WITH_TIMEOUT(s.hot->ClipField, area, 5 * s.hot->HintTimer.interval());
    QCOMPARE(s.status.text(), status);
    QVERIFY(!s.hot->HintWnd->isVisible());

    // Moving 4 pixels down ends the rest, as in nameHintAppearsAfterRestAndGoes.
    QTest::mouseMove(s.viewport(), at + QPoint(0, 4));
    QCOMPARE(s.hot->ClipField, -1);
    QCOMPARE(s.status.text(), QStringLiteral("counts"));
}

// The price box brings no menu; the thumbnail brings a menu but copies an empty text; the name and
// nose copy their field.
void HotAreaTest::rightClickCopies_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("copied");
    const QString nose = QStringLiteral(
        "Sea spray, smoke and lemon peel, then a long wave of malt and honey that goes on");
    QTest::newRow("nose") << 10 << true << nose;
    QTest::newRow("price box") << 15 << false << QString();
    QTest::newRow("thumbnail") << 20 << true << QString();
    QTest::newRow("name") << 0 << true << QStringLiteral("Caol Ila 12");
}

void HotAreaTest::rightClickCopies()
{
    QFETCH(int, area);
    QFETCH(bool, menu);
    QFETCH(QString, copied);
    Scene s;
    s.view.add(
        {.name = QStringLiteral("Caol Ila 12"),
         .price = 39.9,
         .nose = QStringLiteral(
             "Sea spray, smoke and lemon peel, then a long wave of malt and honey that goes on")});
    s.start();
    // A known text is put on the clipboard first, so a copy that writes nothing can be told from
    // one that writes an empty text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy hotChanges(s.hot.get(), &HotArea::hotAreaChanged);
    const QRect r = s.row(0);
    const int R = r.x() + r.width();
    // R - 200 falls in the price area (R - 248 to R - 163), and R - 100 near the row's bottom
    // falls in the image area.
    const QPoint at = area == 15   ? QPoint(R - 200, r.y() + 5)
                      : area == 20 ? QPoint(R - 100, r.y() + r.height() - 10)
                      : area == 0  ? QPoint(r.x() + 40, r.y() + 5)
                                   : QPoint(r.x() + 150, s.lineTop(0, area) + 1);

    QTest::mouseClick(s.viewport(), Qt::RightButton, {}, at);
    QCOMPARE(s.hot->PopupMenu->isVisible(), menu);
    // The hot area announces a change even when no menu follows.
    QVERIFY(!hotChanges.isEmpty());
    if (!menu) {
        QCOMPARE(s.hot->ClipField, -1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        return;
    }
    // While the menu is open the area is hot, so its text is drawn white.
    QCOMPARE(s.hot->ClipField, area);
    QCOMPARE(hotChanges.last().at(1).toInt(), area);
    // The signal carries a pointer to the row's data as held by the view, so identity is compared
    // rather than content.
    QCOMPARE(hotChanges.last().at(0).value<const CatalogueNodeData *>(),
             &s.view.data(s.view.model.index(0, 0)));
    s.hot->CopyItem->trigger();
    // After the copy and the menu's closing the area is no longer hot, and the last signal carries
    // -1.
    s.hot->PopupMenu->hide();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(s.hot->ClipField, -1);
    QCOMPARE(hotChanges.last().at(1).toInt(), -1);
}

void HotAreaTest::leftClickOpensTheLinkOfItsLine()
{
    Scene s;
    s.view.add(
        {.name = QStringLiteral("Springbank 10"),
         .url = QStringLiteral("https://shop.example.com/springbank\r\nwww.distillery.example.org/"
                               "visit file:///etc/passwd")});
    s.start();
    const int top = s.lineTop(0, 14);
    // One text line of the URL area is as high as the text font's line height.
    const int line = QFontMetrics(s.view.metrics.TextFont).height();
    const int x = s.row(0).x() + 120;

    QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, QPoint(x, top + line + 1));
    QCOMPARE(s.opened,
             QList<QUrl>{QUrl(QStringLiteral("http://www.distillery.example.org/visit"))});
    QCOMPARE(s.hot->ClipField, -1);
    QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, QPoint(x, top + 1));
    QCOMPARE(s.opened.size(), 2);
    QCOMPARE(s.opened.last(), QUrl(QStringLiteral("https://shop.example.com/springbank")));

    // The third piece is a local file, and nothing lies below it.
    s.hot->HitTestRow(x, top + 1, false);
    QCOMPARE(s.hot->ClipField, 14);
    s.hot->OpenRowLink(top + 2 * line + 1);
    s.hot->OpenRowLink(top + 3 * line + 1);
    QCOMPARE(s.opened.size(), 2);

    // A left click elsewhere opens nothing and leaves no hot area.
    QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.row(0).topLeft() + QPoint(30, 10));
    QCOMPARE(s.opened.size(), 2);
    QCOMPARE(s.hot->ClipField, -1);
}

void HotAreaTest::handCursorOverLinks()
{
    Scene s;
    s.view.add({.name = QStringLiteral("Ardbeg 10"),
                .distillery = QStringLiteral("Ardbeg"),
                .url = QStringLiteral("www.ardbeg.example.com")});
    s.start();
    // 120 pixels in and 2 pixels below the top of area 14 lies on the URL text.
    const QPoint onLink(s.row(0).x() + 120, s.lineTop(0, 14) + 2);
    restAt(s.viewport(), onLink);
    // Qt sets WA_SetCursor once a cursor has been set on the widget, so this waits until the hot
    // area has set one.
    QTRY_VERIFY_WITH_TIMEOUT(s.viewport()->testAttribute(Qt::WA_SetCursor),
                             5 * s.hot->HintTimer.interval());
    QCOMPARE(s.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(s.viewport(), onLink + QPoint(10, 0));
    // After a 10-pixel move the viewport no longer has its own cursor.
    QVERIFY(!s.viewport()->testAttribute(Qt::WA_SetCursor));
}

void HotAreaTest::picturePopupOnTheThumbnail()
{
    Scene s;
    const qint32 wid = s.view.add({.name = QStringLiteral("Bowmore 12")});
    // The picture is stored and tied to the record by SQL before start(), so the refill there
    // loads a row that has a thumbnail.
    const qint32 img = db::StorePicture(s.view.catalogue.session(),
                                        solidPng(QSize(120, 90), Qt::darkRed), false, 0);
    s.view.catalogue.exec(
        QStringLiteral("UPDATE whisky SET \"img\" = %1 WHERE \"wid\" = %2").arg(img).arg(wid));
    s.start();
    const QRect r = s.row(0);
    const QPoint onImage(r.x() + r.width() - 100, r.y() + r.height() - 20);
    restAt(s.viewport(), onImage);
    QTRY_VERIFY_WITH_TIMEOUT(s.popup.isVisible(), 5 * s.hot->HintTimer.interval());
    QCOMPARE(s.hot->ClipField, 20);
    // The popup holds the stored picture at its own 120 x 90 size.
    QCOMPARE(s.popup.Image->pictureSize(), QSize(120, 90));
    // R - 130 still lies in the image area, which starts at R - 216, yet the move ends the rest
    // and hides the popup.
    QTest::mouseMove(s.viewport(), onImage - QPoint(30, 0));
    QVERIFY(!s.popup.isVisible());
}

void HotAreaTest::refillResetsTheHotArea()
{
    Scene s;
    s.view.add({.name = QStringLiteral("Glenfarclas 15"), .nose = QStringLiteral("Sherry")});
    s.start();
    const QPoint onNose(s.row(0).x() + 120, s.lineTop(0, 10) + 1);
    // Making the nose hot fills both ClipField and ClipNode, so the refill has something to clear.
    s.hot->HitTestRow(onNose.x(), onNose.y(), true);
    QCOMPARE(s.hot->ClipField, 10);
    QVERIFY(s.hot->ClipNode.isValid());
    QSignalSpy hotChanges(s.hot.get(), &HotArea::hotAreaChanged);
    // Refilling the view clears the hot area, announces a null node first, and resets the status
    // line to "counts".
    s.view.refill();
    QCOMPARE(s.hot->ClipField, -1);
    QVERIFY(!s.hot->ClipNode.isValid());
    QVERIFY(!hotChanges.isEmpty());
    QCOMPARE(hotChanges.first().at(0).value<const CatalogueNodeData *>(), nullptr);
    QCOMPARE(s.status.text(), QStringLiteral("counts"));
}

void HotAreaTest::hintWindowFlipsAtScreenEdges()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // The test uses the real available geometry of the screen the owner window is on, so placement
    // is checked against the platform's own work area.
    const QRect work = owner.screen()->availableGeometry();
    RowHintWindow hint;
    const QString text = QStringLiteral("Laphroaig Quarter Cask\nAdded: 01.03.24");
    const QSize size = hint.hintSize(text);
    QVERIFY(size.width() <= RowHintWindow::MaxWidth);
    // One past the work area's last pixel on each axis, as in hintPlacement_data.
    const QPoint workEnd(work.x() + work.width(), work.y() + work.height());

    // Here the hint is placed at the given point exactly, with no cursor offset.
    hint.ShowRowHint(work.topLeft() + QPoint(10, 10), text, &owner);
    QCOMPARE(hint.geometry(), QRect(work.topLeft() + QPoint(10, 10), size));
    const QPoint corner = workEnd - QPoint(5, 5);
    // Five pixels before the end on both axes leaves no room right or below, so the hint flips
    // left and up, ending at the given point.
    hint.ShowRowHint(corner, text, &owner);
    QVERIFY(hint.isVisible());
    QCOMPARE(hint.geometry(), QRect(corner - QPoint(size.width(), size.height()), size));

    // A long name wraps within the maximum width.
    const QString longText = QString(QStringLiteral("Peat ")).repeated(60);
    QVERIFY(hint.hintSize(longText).width() <= RowHintWindow::MaxWidth);
    QVERIFY(hint.hintSize(longText).height() > size.height());
}

// QTEST_MAIN builds the application object the widget tests need before running every slot.
QTEST_MAIN(HotAreaTest)
#include "tst_hotarea.moc"
