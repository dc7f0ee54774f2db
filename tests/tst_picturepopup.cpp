/*
 * Checks the picture popup with Qt Test, from its pure placement arithmetic up to a shown, framed
 * window. PlacePicturePopup turns a picture size, mouse point and work area into a view size and a
 * window rectangle, and those rows are compared exactly. PictureView::PictureRect is checked to
 * fit a picture into a view without enlarging it and anchored top-left, and grabbed pixels confirm
 * nearest-neighbour scaling. The end-to-end cases store a picture in a fresh TestCatalogue and
 * commit it. They then call ShowPicturePopup on a TFullImgDlg and inspect its visibility,
 * geometry, window flags, frame pixels and hiding.
 */
#include "PicturePopup.h"
#include "PictureView.h"

#include "DataAccess.h"
#include "TestCatalogue.h"

#include <QApplication>
#include <QBuffer>
#include <QScreen>
#include "TestPictures.h"

#include <QTest>

class TestPicturePopup : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void viewFitsKeepingAspect_data();
    void viewFitsKeepingAspect();
    void viewResamplesNearestNeighbour();
    void showsFramedPictureNextToTheMouse();
    void showsNothingWithoutADrawablePicture();
    void hidesOnClickAndOnLeave();
};

// In every row the window is the view plus 2 in each dimension, one frame pixel per side, and by
// default starts one pixel right of and below the mouse.
void TestPicturePopup::placement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("window");
    const QRect screen(0, 0, 1920, 1040);
    QTest::newRow("middle: one pixel right of and below the mouse")
        << QSize(300, 200) << QPoint(960, 520) << screen << QSize(300, 200)
        << QRect(961, 521, 302, 202);
    // 1820 + 1 + 302 passes the right edge at 1920, so the window ends one pixel left of the mouse
    // instead: 1820 - 1 - 302 = 1517.
    QTest::newRow("100 from the right edge: opens to the left")
        << QSize(300, 200) << QPoint(1820, 520) << screen << QSize(300, 200)
        << QRect(1517, 521, 302, 202);
    // 1000 + 1 + 202 passes the bottom at 1040, so the window flips upward: 1000 - 1 - 202 = 797.
    QTest::newRow("near the bottom: opens above") << QSize(300, 200) << QPoint(960, 1000) << screen
                                                  << QSize(300, 200) << QRect(961, 797, 302, 202);
    // The height is capped at the work area's 1040, giving width 3000 * 1040 / 2000 = 1560; the
    // framed 1562 x 1042 window cannot fit anywhere, so it starts at the work area's corner.
    QTest::newRow("taller than the work area: its height, aspect kept, pushed to the corner")
        << QSize(3000, 2000) << QPoint(960, 520) << screen << QSize(1560, 1040)
        << QRect(0, 0, 1562, 1042);
    // Here the width limits: 1920 wide gives 1000 * 1920 / 8000 = 240 high; x is pushed to 0 while
    // y stays one below the mouse.
    QTest::newRow("very wide: the work area's width")
        << QSize(8000, 1000) << QPoint(100, 100) << screen << QSize(1920, 240)
        << QRect(0, 101, 1922, 242);
    // Placement works in desktop coordinates: this work area ends at 1920 + 1920 = 3840, so the
    // flip gives 3800 - 1 - 302 = 3497.
    QTest::newRow("second monitor")
        << QSize(300, 200) << QPoint(3800, 20) << QRect(1920, 0, 1920, 1040) << QSize(300, 200)
        << QRect(3497, 21, 302, 202);
}

void TestPicturePopup::placement()
{
    QFETCH(QSize, picture);
    QFETCH(QPoint, mouse);
    QFETCH(QRect, workArea);
    QFETCH(QSize, view);
    QFETCH(QRect, window);
    const PicturePopupGeometry g = PlacePicturePopup(picture, mouse, workArea);
    QCOMPARE(g.view, view);
    QCOMPARE(g.window, window);
}

void TestPicturePopup::viewFitsKeepingAspect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("fits: own size, top-left")
        << QSize(80, 40) << QSize(200, 200) << QRect(0, 0, 80, 40);
    QTest::newRow("exact fit") << QSize(200, 100) << QSize(200, 100) << QRect(0, 0, 200, 100);
    // 400 x 200 into 100 x 100 scales by a quarter to 100 x 50; the next row's 100 x 400 becomes
    // 25 x 100.
    QTest::newRow("too wide") << QSize(400, 200) << QSize(100, 100) << QRect(0, 0, 100, 50);
    QTest::newRow("too tall") << QSize(100, 400) << QSize(100, 100) << QRect(0, 0, 25, 100);
    QTest::newRow("never enlarged") << QSize(10, 10) << QSize(1000, 1000) << QRect(0, 0, 10, 10);
    // The popup sizes its view from the picture's aspect; the picture must fill it exactly.
    for (const QSize picture :
         {QSize(3000, 2000), QSize(4000, 3000), QSize(3264, 2448), QSize(1234, 5678)}) {
        // The mouse affects only the window, not the view. The 1366 x 728 area forces downscaling,
        // so the popup's rounded view size must equal PictureRect's own rounding, or the drawn
        // picture would fall short of the view.
        const QSize view = PlacePicturePopup(picture, QPoint(0, 0), QRect(0, 0, 1366, 728)).view;
        QTest::addRow("popup view for %dx%d", picture.width(), picture.height())
            << picture << view << QRect(QPoint(0, 0), view);
    }
}

void TestPicturePopup::viewFitsKeepingAspect()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(QRect, drawn);
    QCOMPARE(PictureView::PictureRect(picture, view), drawn);
}

void TestPicturePopup::viewResamplesNearestNeighbour()
{
    // Stripes one pixel wide, halved: nearest neighbour keeps pure colours, smoothing would mix.
    QImage stripes(64, 64, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    PictureView view;
    view.setPicture(stripes);
    // At 32 x 48 the 64 x 64 square shrinks to 32 x 32 at the top, so row 10 lies inside the
    // picture and row 40 below it.
    view.resize(32, 48);
    const QImage shown = view.grab().toImage();
    for (int x = 0; x < 32; ++x) {
        // The mask drops the alpha byte so only colour is compared; a smoothed pixel would be a
        // red-blue mix and fail.
        const QRgb c = shown.pixel(x, 10) & 0xFFFFFF;
        QVERIFY2(c == 0xFF0000 || c == 0x0000FF, qPrintable(QString::number(c, 16)));
    }
    // 32 x 32 drawn at the top; below it the view's own background.
    QVERIFY((shown.pixel(5, 40) & 0xFFFFFF) != 0xFF0000 &&
            (shown.pixel(5, 40) & 0xFFFFFF) != 0x0000FF);
}

void TestPicturePopup::showsFramedPictureNextToTheMouse()
{
    TestCatalogue c;
    const qint32 id = db::StorePicture(c.session(), solidPng({300, 200}, Qt::green), false, -1);
    c.session().MainTransaction.commit();
    TFullImgDlg popup;
    // Offsetting the primary screen's available area by 50 x 40 keeps the mouse inside a real work
    // area, far enough from its right and bottom edges that the popup opens right and below.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint mouse = area.topLeft() + QPoint(50, 40);
    ShowPicturePopup(popup, c.session(), id, mouse);
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.Pt, mouse);
    // The 300 x 200 picture plus a one-pixel frame per side, starting one pixel right of and below
    // the mouse.
    QCOMPARE(popup.geometry(), QRect(mouse + QPoint(1, 1), QSize(302, 202)));
    QCOMPARE(popup.Image->geometry(), QRect(1, 1, 300, 200));
    QVERIFY(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    const QImage shown = popup.grab().toImage();
    // Corners and top edge belong to the black frame, while (1,1) and (300,200) are the first and
    // last picture pixels.
    QCOMPARE(shown.pixel(0, 0) & 0xFFFFFF, QRgb(0));
    QCOMPARE(shown.pixel(301, 201) & 0xFFFFFF, QRgb(0));
    QCOMPARE(shown.pixel(150, 0) & 0xFFFFFF, QRgb(0));
    QCOMPARE(shown.pixel(1, 1) & 0xFFFFFF, QRgb(0x00FF00));
    QCOMPARE(shown.pixel(300, 200) & 0xFFFFFF, QRgb(0x00FF00));
}

void TestPicturePopup::showsNothingWithoutADrawablePicture()
{
    TestCatalogue c;
    const qint32 text = db::StorePicture(c.session(), QByteArray("plain text"), false, -1);
    c.session().MainTransaction.commit();
    TFullImgDlg popup;
    // Zero, -1, an id never stored and a record whose bytes are no image must all leave the popup
    // hidden.
    for (qint32 id : {0, -1, 4242, text}) {
        ShowPicturePopup(popup, c.session(), id, QPoint(10, 10));
        QVERIFY2(!popup.isVisible(), qPrintable(QString::number(id)));
    }
}

void TestPicturePopup::hidesOnClickAndOnLeave()
{
    TestCatalogue c;
    const qint32 id = db::StorePicture(c.session(), solidPng({120, 80}, Qt::red), false, -1);
    c.session().MainTransaction.commit();
    TFullImgDlg popup;
    ShowPicturePopup(popup, c.session(), id, QPoint(10, 10));
    QVERIFY(popup.isVisible());
    // The click goes to the Image child, the widget covering the picture, not to the popup itself.
    QTest::mouseClick(popup.Image, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!popup.isVisible());

    // Shown again so the leave path is tested from a visible popup, independent of the click.
    ShowPicturePopup(popup, c.session(), id, QPoint(10, 10));
    QVERIFY(popup.isVisible());
    // sendEvent delivers the Leave synchronously, so no real pointer movement is needed before
    // checking visibility.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&popup, &leave);
    QVERIFY(!popup.isVisible());
}

// QTEST_MAIN creates the QApplication the widgets need; the moc include supplies meta-object code
// for the class declared in this file.
QTEST_MAIN(TestPicturePopup)
#include "tst_picturepopup.moc"
