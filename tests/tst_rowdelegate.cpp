/*
 * Checks that RowDelegate draws catalogue records as cards inside a real WhiskyTree, using a small
 * catalogue that init rebuilds before every test function. init stores a 1000x500 green picture
 * and an Ardbeg distillery entry, then inserts two records: a plain one and a bookmarked one that
 * refers to both. Each test refreshes the model, shows the tree and settles row heights, then
 * checks row rectangles and sampled viewport pixels. The PictureCache loads pictures through the
 * catalogue session, and cleanup tears objects down in reverse dependency order.
 */
#include "CatalogueModel.h"
#include "LayoutMetrics.h"
#include "PictureCache.h"
#include "RowCard.h"
#include "RowDelegate.h"
#include "WhiskyTree.h"

#include "DataAccess.h"
#include "TestCatalogue.h"

#include <QBuffer>
#include <QSignalSpy>
#include "TestPictures.h"

#include <QTest>

namespace {

// Masks off the alpha byte of the AARRGGBB value, so comparisons look only at the red, green and
// blue channels.
QRgb colourAt(const QImage &image, QPoint p) { return image.pixel(p) & 0xFFFFFF; }

} // namespace

// The delegate in the real tree on a real catalogue: heights, content rectangles, selection
// colours, and thumbnails that arrive after a background decode.
class TestRowDelegate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordRowsAsCards();
    void groupRowsAndIndentedRecords();

private:
    // Renders the viewport as it is now, so a pixel check sees only what the latest paint drew.
    QImage grabViewport() { return m_tree->viewport()->grab().toImage(); }

    // Shared by the delegate and by RowCard::ThumbnailRect, so the test computes the same geometry
    // the painter uses.
    LayoutMetrics m;
    std::unique_ptr<TestCatalogue> m_catalogue;
    std::unique_ptr<CatalogueModel> m_model;
    std::unique_ptr<PictureCache> m_pictures;
    std::unique_ptr<WhiskyTree> m_tree;
    std::unique_ptr<RowDelegate> m_delegate;
    // Id of the stored green picture; record 2 refers to it through its img column.
    qint32 m_picture = 0;
};

// Runs once before all tests, so every per-test delegate gets the same metrics.
void TestRowDelegate::initTestCase() { m = InitLayoutMetrics(); }

void TestRowDelegate::init()
{
    m_catalogue = std::make_unique<TestCatalogue>();
    auto &s = m_catalogue->session();
    // The 1000x500 size matters later: the thumbnail check expects a rectangle with the same 2:1
    // proportions.
    m_picture = db::StorePicture(s, solidPng({1000, 500}, Qt::green), false, -1);
    const qint32 ardbeg =
        db::GetLookupId(s, QStringLiteral("Ardbeg"), db::LookupKind::Distillery).id;
    // Commits the picture and lookup rows written through the session before the raw inserts that
    // refer to them by id.
    s.MainTransaction.commit();
    m_catalogue->exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'Aberlour'))"));
    m_catalogue->exec(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "bookmark", "img", "distillery") VALUES(2, 'Ardbeg Ten', -1, %1, %2))")
            .arg(m_picture)
            .arg(ardbeg));
    m_model = std::make_unique<CatalogueModel>(s);
    // The loader captures the session by reference, which is why cleanup destroys the cache before
    // the catalogue that owns the session.
    m_pictures = std::make_unique<PictureCache>([&s](qint32 id) { return db::LoadPicture(s, id); });
    m_tree = std::make_unique<WhiskyTree>();
    m_delegate = std::make_unique<RowDelegate>(m, m_pictures.get());
    m_tree->setCatalogueModel(m_model.get());
    m_tree->setItemDelegate(m_delegate.get());
    m_tree->setRowMeasure(m_delegate->rowMeasure());
    m_tree->resize(900, 700);
}

// Teardown order matters: the tree holds the delegate and model, and the cache's loader points
// into the catalogue's session, so each object goes before what it uses.
void TestRowDelegate::cleanup()
{
    m_tree.reset();
    m_delegate.reset();
    m_pictures.reset();
    m_model.reset();
    m_catalogue.reset();
}

void TestRowDelegate::recordRowsAsCards()
{
    m_model->RefreshCatalogue();
    m_tree->show();
    m_tree->settleAllHeights();
    QCOMPARE(m_model->rowCount(), 2);
    const QRect first = m_tree->visualRect(m_model->index(0, 0));
    const QRect second = m_tree->visualRect(m_model->index(1, 0));
    QCOMPARE(first.height(), 220);  // a name alone
    QCOMPARE(second.height(), 220); // one detail line is still under the minimum
    QCOMPARE(second.top(), first.bottom() + 1);

    m_tree->setCurrentIndex(m_model->index(1, 0));
    // The spy is attached before the first grab, so a pictureReady emitted during that paint is
    // still recorded.
    QSignalSpy ready(m_pictures.get(), &PictureCache::pictureReady);
    QImage shot = grabViewport();
    // left plus width is one past the right edge, so R1 - 130 samples 130 pixels in from the
    // card's right side.
    const int R1 = first.left() + first.width();
    const int R2 = second.left() + second.width();
    // Together with the next check, pins the card edge exactly: column left+1 is still background
    // and column left+2 is already black.
    QCOMPARE(colourAt(shot, {first.left() + 1, first.top() + 100}), QRgb(0xFFFFFF));
    QCOMPARE(colourAt(shot, {first.left() + 2, first.top() + 100}), QRgb(0));
    QCOMPARE(colourAt(shot, {R1 - 130, first.top() + 10}), QRgb(0xFABF8F));
    // Bookmarked and selected.
    QCOMPARE(colourAt(shot, {second.left() + 1, second.top() + 100}), QRgb(0xFFF7CD));
    QCOMPARE(colourAt(shot, {R2 - 130, second.top() + 10}), QRgb(0xA4A4A9));

    // The thumbnail comes once its picture is decoded, and the view repaints by itself.
    const QRect thumb = RowCard::ThumbnailRect(m, second, {1000, 500});
    QCOMPARE(thumb.size(), QSize(208, 104));
    // The first paint must have either started a background decode or already finished it.
    QVERIFY(m_pictures->isDecoding() || !ready.isEmpty());
    // Waits only if the signal has not already fired; otherwise wait() would block for the full 5
    // seconds.
    QVERIFY(!ready.isEmpty() || ready.wait(5000));
    // Uses QTRY because the repaint after pictureReady is queued, not immediate.
    QTRY_COMPARE(colourAt(grabViewport(), thumb.center()), QRgb(0x00FF00));
    // The pixel just left of the thumbnail shows the row background, proving the picture starts
    // exactly at thumb.left().
    QCOMPARE(colourAt(grabViewport(), thumb.topLeft() - QPoint(1, 0)), QRgb(0xFFF7CD));
    // However many paints happened, the picture was read from the database only once.
    QCOMPARE(m_pictures->readCount(), 1);
}

void TestRowDelegate::groupRowsAndIndentedRecords()
{
    ViewChoices choices;
    choices.GroupField = 16; // Distillery
    m_model->setViewChoices(choices);
    m_model->RefreshCatalogue();
    m_tree->show();
    m_tree->settleAllHeights();
    // Aberlour has no distillery, so grouping yields one Ardbeg group and one group for undefined
    // values.
    QCOMPARE(m_model->rowCount(), 2); // Ardbeg and Undefined
    for (int row = 0; row < 2; ++row)
        QCOMPARE(m_tree->visualRect(m_model->index(row, 0)).height(), m.TitleLineHeight);
    // Finds the Ardbeg group by its text rather than by position, so the test does not depend on
    // how groups are sorted.
    QModelIndex ardbeg;
    for (int row = 0; row < 2; ++row)
        if (m_model->nodeData(m_model->index(row, 0)).groupText == QLatin1String("Ardbeg"))
            ardbeg = m_model->index(row, 0);
    QVERIFY(ardbeg.isValid());
    m_tree->expand(ardbeg);
    m_tree->settleAllHeights();
    // Children are filled in after expand returns, hence QTRY.
    QTRY_COMPARE(m_model->rowCount(ardbeg), 1);
    // Settles again so the newly arrived child row gets its measured height before its rectangle
    // is read.
    m_tree->settleAllHeights();
    const QRect record = m_tree->visualRect(m_model->index(0, 0, ardbeg));
    QCOMPARE(record.height(), 220);
    // The child card is offset from its group row by exactly one tree indent.
    QCOMPARE(record.left(), m_tree->visualRect(ardbeg).left() + WhiskyTree::Indent);
    const QImage shot = grabViewport();
    QCOMPARE(colourAt(shot, {record.left() + 2, record.top() + 100}), QRgb(0));
    QCOMPARE(colourAt(shot, {record.left() + 1, record.top() + 100}), QRgb(0xFFE332));
}

QTEST_MAIN(TestRowDelegate)
#include "tst_rowdelegate.moc"
