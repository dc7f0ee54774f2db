#include "TestCatalogue.h"

#include "WhiskyTree.h"

#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>

// New row heights in a long tree: the view takes in only the rows told, and once the background
// pass is over its scroll range is the sum of the true heights, the top row where it was.
namespace {

constexpr int Records = 20000;
constexpr int Distilleries = 4;
constexpr int ByDistillery = 16;

// Records 1..Records, spread over the distilleries 100..103 in turn.
void fill(TestCatalogue &c)
{
    for (int d = 0; d < Distilleries; ++d)
        c.exec(QStringLiteral(
                   R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (%1, 'Distillery %1'))")
                   .arg(100 + d));
    auto &q = c.session().MainQuery;
    q.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES (:w, :n, :d))"));
    for (int w = 1; w <= Records; ++w) {
        q.setParam(QStringLiteral("w"), w);
        q.setParam(QStringLiteral("n"),
                   QStringLiteral("Whisky %1").arg(w, 5, 10, QLatin1Char('0')));
        q.setParam(QStringLiteral("d"), 100 + w % Distilleries);
        q.execute();
    }
    c.session().MainTransaction.commit();
}

// Heights that differ per record and follow the width, as wrapped notes do.
int measure(const CatalogueNodeData &node, int width, int level)
{
    if (node.isGroup())
        return 40;
    return 120 + (node.wid % 5) * 30 + width / 40 + level * 7;
}

// Counts how often the view asks a row's size.
class CountingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++asked;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int asked = 0;
};

struct Fixture {
    CatalogueModel model;
    WhiskyTree tree;
    CountingDelegate delegate;

    // Every row in, the rows on screen measured; grouped, the second group is expanded.
    Fixture(db::CatalogueSession &session, int groupField) : model(session)
    {
        ViewChoices v;
        v.GroupField = groupField;
        model.setViewChoices(v);
        tree.setCatalogueModel(&model);
        tree.setItemDelegate(&delegate);
        tree.setRowMeasure(measure);
        tree.resize(600, 800);
        tree.show();
        model.RefreshCatalogue();
        model.finishLoading();
        if (groupField >= 0) {
            tree.expand(model.index(1, 0));
            tree.settleVisibleHeights(); // lays the rows out, which loads the group
            model.finishLoading();
        }
    }
    QModelIndex parentOfRuns() const
    {
        return model.viewChoices().GroupField >= 0 ? model.index(1, 0) : QModelIndex();
    }
    // Heights of every row the view shows, as the model has them.
    int total() const
    {
        int sum = 0;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex top = model.index(r, 0);
            sum += model.rowHeight(top);
            if (tree.isExpanded(top))
                for (int c = 0; c < model.rowCount(top); ++c)
                    sum += model.rowHeight(model.index(c, 0, top));
        }
        return sum;
    }
    bool everyRowExact() const
    {
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex top = model.index(r, 0);
            if (!model.isHeightExact(top))
                return false;
            if (tree.isExpanded(top))
                for (int c = 0; c < model.rowCount(top); ++c)
                    if (!model.isHeightExact(model.index(c, 0, top)))
                        return false;
        }
        return true;
    }
};

} // namespace

class TestTreeHeights : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noticeAsksOnlyItsRows_data();
    void noticeAsksOnlyItsRows();
    void scrollRangeIsTheSumOnceSettled_data();
    void scrollRangeIsTheSumOnceSettled();

private:
    std::unique_ptr<TestCatalogue> m_catalogue;
};

void TestTreeHeights::initTestCase()
{
    m_catalogue = std::make_unique<TestCatalogue>();
    fill(*m_catalogue);
}

void TestTreeHeights::noticeAsksOnlyItsRows_data()
{
    QTest::addColumn<int>("groupField");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("topRow"); // scrolled to before the notice

    QTest::newRow("near the top") << -1 << 100 << 500 << 0;
    QTest::newRow("far down") << -1 << 17000 << 1500 << 0;
    QTest::newRow("above the screen") << -1 << 3000 << 1000 << 12000;
    QTest::newRow("inside an expanded group") << ByDistillery << 1000 << 800 << 0;
}

// A run of new heights costs the view its own rows, not a relayout that asks every row again.
void TestTreeHeights::noticeAsksOnlyItsRows()
{
    QFETCH(int, groupField);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, topRow);
    Fixture f(m_catalogue->session(), groupField);
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    const QModelIndex parent = f.parentOfRuns();
    QVERIFY(f.model.rowCount(parent) >= first + count);
    f.tree.settleAllHeights();
    f.tree.scrollTo(f.model.index(topRow, 0, parent), QAbstractItemView::PositionAtTop);
    f.tree.settleVisibleHeights(); // lays the rows out, every height known to the view
    QCOMPARE(f.tree.verticalScrollBar()->maximum(), f.total() - f.tree.viewport()->height());

    f.model.invalidateHeights();
    const auto taller = [](const CatalogueNodeData &node, int, RowShape &) {
        return 400 + node.wid % 9;
    };
    f.delegate.asked = 0;
    QCOMPARE(f.model.measureRows(parent, first, first + count - 1, taller), count);
    const int asked = f.delegate.asked;

    QVERIFY2(asked >= count && asked <= count + 1,
             qPrintable(QStringLiteral("%1 rows told, %2 asked").arg(count).arg(asked)));
    const QModelIndex inRun = f.model.index(first + count / 2, 0, parent);
    QCOMPARE(f.tree.visualRect(inRun).height(), 400 + f.model.nodeData(inRun).wid % 9);
    QCOMPARE(f.tree.verticalScrollBar()->maximum(), f.total() - f.tree.viewport()->height());
}

void TestTreeHeights::scrollRangeIsTheSumOnceSettled_data()
{
    QTest::addColumn<int>("groupField");
    QTest::addColumn<int>("topRow"); // under the expanded group when grouped
    QTest::addColumn<bool>("widen"); // every height known, then the tree made wider

    QTest::newRow("refill, at the top") << -1 << 0 << false;
    QTest::newRow("refill, scrolled down") << -1 << 12000 << false;
    QTest::newRow("width change, scrolled down") << -1 << 12000 << true;
    QTest::newRow("grouped, inside the expanded group") << ByDistillery << 3000 << false;
}

// The background pass settles every height; the view's scroll range then adds up exactly the
// rows' heights and the row at the top stayed where it was.
void TestTreeHeights::scrollRangeIsTheSumOnceSettled()
{
    QFETCH(int, groupField);
    QFETCH(int, topRow);
    QFETCH(bool, widen);
    Fixture f(m_catalogue->session(), groupField);
    f.tree.holdBackground(); // until the top row is chosen
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    if (widen) {
        f.tree.settleAllHeights();
        f.tree.resize(900, 800);
        QTRY_VERIFY(f.tree.viewport()->width() > 800);
    }
    const QModelIndex top = f.model.index(topRow, 0, f.parentOfRuns());
    f.tree.scrollTo(top, QAbstractItemView::PositionAtTop);
    f.tree.settleVisibleHeights();
    const int topY = f.tree.visualRect(top).top();
    QVERIFY(!f.tree.allHeightsSettled());
    f.tree.resumeBackground();

    QTRY_VERIFY_WITH_TIMEOUT(f.tree.allHeightsSettled(), 120000);
    QVERIFY(f.everyRowExact());
    QCOMPARE(f.tree.verticalScrollBar()->maximum(), f.total() - f.tree.viewport()->height());
    QCOMPARE(f.tree.visualRect(top).top(), topY);
    const QModelIndex last = f.model.index(f.model.rowCount(top.parent()) - 1, 0, top.parent());
    QCOMPARE(f.tree.visualRect(last).height(),
             measure(f.model.nodeData(last), f.tree.viewport()->width(), top.parent().isValid()));
}

QTEST_MAIN(TestTreeHeights)
#include "tst_treeheights.moc"
