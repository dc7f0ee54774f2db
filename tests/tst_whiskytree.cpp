#include "TestCatalogue.h"

#include "WhiskyTree.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr int Records = 150; // enough for the long runs of new heights that take a relayout

// Records 1..150 named "Whisky 001".."Whisky 150", spread over three distilleries in turn.
void fill(TestCatalogue &c)
{
    auto &s = c.session();
    for (int d = 0; d < 3; ++d) {
        s.MainQuery.setSql(
            QStringLiteral(
                R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (%1, 'Distillery %1'))")
                .arg(100 + d));
        s.MainQuery.execute();
    }
    for (int w = 1; w <= Records; ++w) {
        s.MainQuery.setSql(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES (%1, 'Whisky %2', %3))")
                .arg(w)
                .arg(w, 3, 10, QLatin1Char('0'))
                .arg(100 + w % 3));
        s.MainQuery.execute();
    }
    s.MainTransaction.commit();
}

// Heights that differ per record and depend on the width, as wrapped notes do.
int measure(const CatalogueNodeData &node, int width, int level)
{
    if (node.isGroup())
        return 40;
    return 220 + (node.wid % 4) * 50 + width / 50 + level * 7;
}

struct Fixture {
    TestCatalogue catalogue;
    CatalogueModel model{catalogue.session()};
    WhiskyTree tree;

    explicit Fixture(int groupField = -1)
    {
        fill(catalogue);
        ViewChoices v;
        v.GroupField = groupField;
        model.setViewChoices(v);
        tree.setCatalogueModel(&model);
        tree.resize(600, 800);
    }
    void show()
    {
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
    }
    // Shown with every row in, measured by `measure`, the record `wid` selected.
    void showSelecting(int wid)
    {
        tree.setRowMeasure(measure);
        show();
        model.setSelWID(wid);
        model.RefreshCatalogue();
        model.finishLoading(); // every row, as the checks count them
    }
    QPoint centre(const QModelIndex &i) const { return tree.visualRect(i).center(); }
    QModelIndexList selected() const { return tree.selectionModel()->selectedRows(); }
};

int measuredTotal(const CatalogueModel &m, const QModelIndex &parent = {})
{
    int total = 0;
    for (int r = 0; r < m.rowCount(parent); ++r)
        total += m.rowHeight(m.index(r, 0, parent));
    return total;
}

// What the model held when the viewport was first painted after arm().
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget *viewport, const CatalogueModel &model) : m_model(model)
    {
        viewport->installEventFilter(this);
    }
    void arm() { m_armed = true; }
    bool painted = false;
    bool loading = false;
    int rows = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && std::exchange(m_armed, false)) {
            painted = true;
            loading = m_model.isLoading();
            rows = m_model.rowCount();
        }
        return false;
    }

private:
    const CatalogueModel &m_model;
    bool m_armed = false;
};

} // namespace

class TestWhiskyTree : public QObject {
    Q_OBJECT
private slots:
    void setup();
    void selectionStaysAmongSiblings();
    void rightClickSelectsRow();
    void visibleRowsMeasuredFirstThenAll();
    void resizeMeasuresAgain();
    void settlingKeepsTopRowInPlace();
    void selWIDSelectsAndScrolls();
    void removedCurrentRowShowsTheNext();
    void expandingLoadsAndMeasuresChildren();
    void heldBackgroundWaits_data();
    void heldBackgroundWaits();
    void firstScreenPaintedBeforeTheRest();
};

void TestWhiskyTree::setup()
{
    Fixture f;
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    f.show();
    QCOMPARE(f.tree.indentation(), 20);
    QCOMPARE(f.tree.header()->height(), 10);
    QVERIFY(f.tree.header()->isVisible());
    QVERIFY(f.model.headerData(0, Qt::Horizontal).toString().isEmpty());
    QVERIFY(!f.tree.rootIsDecorated());
    QCOMPARE(f.tree.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.tree.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(f.tree.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(f.tree.palette().color(QPalette::Active, QPalette::Highlight),
             QColor(0xA8, 0xCD, 0xF1));
    QCOMPARE(f.tree.palette().color(QPalette::Inactive, QPalette::Highlight),
             QColor(0xA8, 0xCD, 0xF1));
    // Without a measure every row has the default height.
    QCOMPARE(f.tree.visualRect(f.model.index(3, 0)).height(), DefaultRowHeight);
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    QCoreApplication::processEvents();
    QCOMPARE(f.tree.verticalScrollBar()->singleStep(), 32); // the view does not take it over
    QCOMPARE(f.tree.verticalScrollBar()->maximum(),
             Records * DefaultRowHeight - f.tree.viewport()->height());
}

void TestWhiskyTree::selectionStaysAmongSiblings()
{
    Fixture f(16);
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    f.show();
    const QModelIndex g0 = f.model.index(0, 0), g1 = f.model.index(1, 0);
    f.tree.expand(g0);
    f.tree.expand(g1);
    const int last = f.model.rowCount(g0) - 1;
    QCOMPARE(last + 1, Records / 3);
    const QModelIndex a = f.model.index(last - 2, 0, g0), b = f.model.index(last - 1, 0, g0),
                      c = f.model.index(last, 0, g0);
    const QModelIndex other = f.model.index(0, 0, g1);
    f.tree.scrollTo(a, QAbstractItemView::PositionAtTop);
    QVERIFY(f.tree.viewport()->rect().contains(f.centre(other)));

    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centre(a));
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centre(c));
    QCOMPARE(f.selected().size(), 2);
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.centre(b));
    QVERIFY(f.tree.selectionModel()->isSelected(b));
    // Another parent: what was selected elsewhere goes.
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centre(other));
    QCOMPARE(f.selected(), QModelIndexList{other});
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centre(g1));
    QCOMPARE(f.selected(), QModelIndexList{g1});
    // A range over two groups keeps the rows under the clicked row's parent.
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centre(c));
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.centre(other));
    const QModelIndexList range = f.selected();
    QVERIFY(!range.isEmpty());
    for (const QModelIndex &i : range)
        QCOMPARE(i.parent(), g1);
}

void TestWhiskyTree::rightClickSelectsRow()
{
    Fixture f;
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    f.show();
    const QModelIndex first = f.model.index(0, 0), third = f.model.index(2, 0);
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centre(first));
    QTest::mousePress(f.tree.viewport(), Qt::RightButton, {}, f.centre(third));
    QTest::mouseRelease(f.tree.viewport(), Qt::RightButton, {}, f.centre(third));
    QCOMPARE(f.selected(), QModelIndexList{third});
    QCOMPARE(f.tree.currentIndex(), third);
}

void TestWhiskyTree::visibleRowsMeasuredFirstThenAll()
{
    Fixture f;
    f.tree.setRowMeasure(measure);
    f.show();
    f.model.RefreshCatalogue(); // no event loop until the check: only the screen is measured
    f.model.finishLoading();    // every row, as these checks count them
    f.tree.settleVisibleHeights();
    const int width = f.tree.viewport()->width();
    int shown = 0;
    for (QModelIndex i = f.tree.indexAt(QPoint(0, 0));
         i.isValid() && f.tree.visualRect(i).top() < f.tree.viewport()->height();
         i = f.tree.indexBelow(i)) {
        QVERIFY(f.model.isHeightExact(i));
        QCOMPARE(f.tree.visualRect(i).height(), measure(f.model.nodeData(i), width, 0));
        ++shown;
    }
    QVERIFY(shown >= 2);
    QVERIFY(!f.model.isHeightExact(f.model.index(Records - 1, 0)));

    // Idle time measures the rest; the scroll range becomes the true total.
    QTRY_VERIFY(f.tree.allHeightsSettled());
    int total = 0;
    for (int r = 0; r < Records; ++r) {
        const QModelIndex i = f.model.index(r, 0);
        QVERIFY(f.model.isHeightExact(i));
        total += measure(f.model.nodeData(i), width, 0);
    }
    QCOMPARE(measuredTotal(f.model), total);
    QCOMPARE(f.tree.verticalScrollBar()->maximum(), total - f.tree.viewport()->height());
}

void TestWhiskyTree::resizeMeasuresAgain()
{
    Fixture f;
    f.tree.setRowMeasure(measure);
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    f.show();
    f.tree.settleAllHeights();
    const int before = measuredTotal(f.model);
    f.tree.resize(1100, 800);
    QTRY_VERIFY(f.tree.viewport()->width() > 1000);
    f.tree.settleAllHeights();
    const int width = f.tree.viewport()->width();
    int total = 0;
    for (int r = 0; r < Records; ++r)
        total += measure(f.model.nodeData(f.model.index(r, 0)), width, 0);
    QVERIFY(total > before);
    QCOMPARE(measuredTotal(f.model), total);
    QCOMPARE(f.tree.verticalScrollBar()->maximum(), total - f.tree.viewport()->height());
}

void TestWhiskyTree::settlingKeepsTopRowInPlace()
{
    Fixture f;
    f.tree.setRowMeasure(measure);
    f.show();
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    const QModelIndex target = f.model.index(40, 0);
    f.tree.scrollTo(target, QAbstractItemView::PositionAtTop);
    f.tree.settleVisibleHeights();
    QVERIFY(!f.model.isHeightExact(f.model.index(10, 0)));
    const int top = f.tree.visualRect(target).top();
    f.tree.settleAllHeights();

    QVERIFY(f.model.isHeightExact(f.model.index(10, 0)));
    QCOMPARE(f.tree.visualRect(target).top(), top);
}

void TestWhiskyTree::selWIDSelectsAndScrolls()
{
    Fixture f;
    f.showSelecting(50);
    const QModelIndex chosen = f.model.indexOfRecord(50);
    QCOMPARE(f.tree.currentIndex(), chosen);
    QCOMPARE(f.selected(), QModelIndexList{chosen});
    QCoreApplication::processEvents();
    QVERIFY(f.tree.viewport()->rect().intersects(f.tree.visualRect(chosen)));
    QCOMPARE(f.model.selWID(), -1);
}

// The current record taken out while off screen: a neighbour is current and scrolled to.
void TestWhiskyTree::removedCurrentRowShowsTheNext()
{
    Fixture f;
    f.showSelecting(50);
    QCoreApplication::processEvents();
    f.tree.scrollToTop();
    QVERIFY(!f.tree.viewport()->rect().intersects(f.tree.visualRect(f.model.indexOfRecord(50))));
    f.model.removeRecord(50);
    const QModelIndex next = f.tree.currentIndex();
    QVERIFY(next.isValid());
    QCOMPARE(qAbs(f.model.nodeData(next).wid - 50), 1);
    QVERIFY(f.tree.viewport()->rect().intersects(f.tree.visualRect(next)));
}

void TestWhiskyTree::expandingLoadsAndMeasuresChildren()
{
    Fixture f(16);
    std::vector<int> levels;
    f.tree.setRowMeasure([&](const CatalogueNodeData &node, int width, int level) {
        if (node.isRecord())
            levels.push_back(level);
        return measure(node, width, level);
    });
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    f.show();
    QCOMPARE(f.model.rowCount(), 3);
    const QModelIndex g = f.model.index(2, 0); // Distillery 102: the records 2, 5, 8, ...
    QVERIFY(f.model.canFetchMore(g));
    f.model.setSelWID(59); // its last record, found when the group is loaded
    f.tree.expand(g);
    QCOMPARE(f.model.rowCount(g), Records / 3);
    QVERIFY(f.tree.isExpanded(g));
    const QModelIndex chosen = f.model.indexOfRecord(59);
    QCOMPARE(chosen.parent(), g);
    QCOMPARE(f.tree.currentIndex(), chosen);
    QCOMPARE(f.selected(), QModelIndexList{chosen});
    QCoreApplication::processEvents();
    QVERIFY(f.tree.viewport()->rect().intersects(f.tree.visualRect(chosen)));
    QTRY_VERIFY(f.tree.allHeightsSettled());
    QVERIFY(!levels.empty());
    for (int level : levels)
        QCOMPARE(level, 1);
    const QModelIndex child = f.model.index(0, 0, g);
    QCOMPARE(f.tree.visualRect(child).height(),
             measure(f.model.nodeData(child), f.tree.viewport()->width(), 1));
    // Records in a group are indented by one step.
    QCOMPARE(f.tree.visualRect(child).left() - f.tree.visualRect(g).left(), 20);
    // A refill collapses everything.
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    for (int r = 0; r < f.model.rowCount(); ++r)
        QVERIFY(!f.tree.isExpanded(f.model.index(r, 0)));
}

void TestWhiskyTree::heldBackgroundWaits_data()
{
    QTest::addColumn<bool>("resize");
    QTest::addColumn<bool>("refill"); // else resumed
    QTest::newRow("resumed") << false << false;
    QTest::newRow("refilled") << false << true;
    QTest::newRow("width changed, then resumed") << true << false;
}

// While a search is pending the background pass measures nothing, also when the width changes;
// a refill or resumeBackground() sets it going again and the heights settle as ever.
void TestWhiskyTree::heldBackgroundWaits()
{
    QFETCH(bool, resize);
    QFETCH(bool, refill);
    Fixture f;
    f.tree.setRowMeasure(measure);
    f.show();
    f.model.RefreshCatalogue();
    f.model.finishLoading(); // every row, as these checks count them
    f.tree.holdBackground();
    QVERIFY(f.tree.isBackgroundHeld());
    if (resize) {
        f.tree.resize(1100, 800);
        QTRY_VERIFY(f.tree.viewport()->width() > 1000);
    }
    // Unheld, the first of these passes would measure all 150 rows (a slice of 12 ms).
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!f.tree.allHeightsSettled());
    QVERIFY(!f.model.isHeightExact(f.model.index(Records - 1, 0)));

    if (refill) {
        f.model.RefreshCatalogue();
        f.model.finishLoading();
    } else {
        f.tree.resumeBackground();
    }
    QVERIFY(!f.tree.isBackgroundHeld());
    QTRY_VERIFY(f.tree.allHeightsSettled());
    const int width = f.tree.viewport()->width();
    int total = 0;
    for (int r = 0; r < Records; ++r)
        total += measure(f.model.nodeData(f.model.index(r, 0)), width, 0);
    QCOMPARE(measuredTotal(f.model), total);
    QCOMPARE(f.tree.verticalScrollBar()->maximum(), total - f.tree.viewport()->height());
}

// The rows after the first batch are already due when a refill returns; its first screen is
// painted before they are read.
void TestWhiskyTree::firstScreenPaintedBeforeTheRest()
{
    Fixture f;
    f.tree.setRowMeasure(measure);
    f.show();
    FirstPaintWatch watch(f.tree.viewport(), f.model);
    f.model.RefreshCatalogue();
    QVERIFY(f.model.isLoading()); // a first batch is at most 100 rows
    const int first = f.model.rowCount();
    watch.arm();
    QTRY_VERIFY(watch.painted);
    QVERIFY(watch.loading);
    QCOMPARE(watch.rows, first);
    QTRY_VERIFY(!f.model.isLoading());
    QCOMPARE(f.model.rowCount(), Records);
}

QTEST_MAIN(TestWhiskyTree)
#include "tst_whiskytree.moc"
