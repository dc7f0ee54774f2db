/*
 * Exercises the statistics window over a small whisky catalogue, first through its pure text
 * builders and then through a real main window whose StatsAct opens a TStatsWindow that follows
 * the main window's refills. Counting in the window can finish after the call that asked for it,
 * so tests poll captions and counted state with QTRY_* and a five-second limit. fill seeds and
 * commits the fixture through the session's MainQuery. Opened chains session, main window, fill,
 * refresh and StatsAct, so a test starts from an open window. initTestCase hands the temporary
 * home and error list to UseTestHome once before all tests, and cleanupTestCase shuts the engine
 * down after them.
 */
#include "Application.h"
#include "MainWindow.h"
#include "WindowTestHome.h"
#include "TestViewChoices.h"

#include <CatalogueModel.h>
#include <CatalogueSession.h>
#include <Engine.h>
#include <StatsText.h>
#include <StatsWindow.h>

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsTextItem>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Finds a chart by its title with a linear scan of StatsCharts and returns its index, or -1 when
// no title matches, so callers check for a non-negative result before using it.
int chartNamed(const char *title)
{
    for (std::size_t i = 0; i < StatsCharts().size(); ++i)
        if (qstrcmp(StatsCharts()[i].title, title) == 0)
            return int(i);
    return -1;
}

// A chart's bars as the window holds them: "label=count" top down.
QString bars(TStatsWindow &stats, int chart)
{
    // Rows come from StatsChartRows in the order the window keeps them; a chart not yet counted
    // yields no rows and so an empty string, which chartsCountedWhenShown relies on.
    QStringList out;
    for (const StatsChartRow &row : StatsChartRows(stats.stats(), chart))
        out << row.label + QLatin1Char('=') + QString::number(row.count);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestStatsWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Passed with m_home to UseTestHome; tests that must raise no error check it is still empty
    // and print its lines when it is not.
    QStringList m_errors;

    // Two distilleries and six whiskies: three Ardbeg, two Glenfiddich and one with no distillery,
    // so the distillery bars read 3, 2, 1. Four rows carry prices 40, 45, 35 and 30, summing to
    // 150, while one price is NULL and one is never set.
    static void fill(db::CatalogueSession &s)
    {
        const char *statements[] = {
            R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (1, 'Ardbeg'))",
            R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (2, 'Glenfiddich'))",
            R"(INSERT INTO whisky ("wid", "name", "distillery", "price") VALUES (1, 'Ardbeg Ten', 1, 40))",
            R"(INSERT INTO whisky ("wid", "name", "distillery", "price") VALUES (2, 'Ardbeg An Oa', 1, 45))",
            R"(INSERT INTO whisky ("wid", "name", "distillery", "price") VALUES (3, 'Ardbeg Wee Beastie', 1, 35))",
            R"(INSERT INTO whisky ("wid", "name", "distillery", "price") VALUES (4, 'Glenfiddich 12', 2, 30))",
            R"(INSERT INTO whisky ("wid", "name", "distillery", "price") VALUES (5, 'Glenfiddich 15', 2, NULL))",
            R"(INSERT INTO whisky ("wid", "name") VALUES (6, 'Unknown dram'))",
        };
        for (const char *sql : statements) {
            s.MainQuery.setSql(QString::fromUtf8(sql));
            s.MainQuery.execute();
        }
        // Commits the inserts before any refresh or count reads them.
        s.MainTransaction.commit();
    }

    // A main window on a new catalogue at `path` holding the fixture, its statistics open.
    struct Opened {
        // Declared before w and stats because members initialize in declaration order: w needs the
        // session, and stats is set by open, which needs both.
        db::CatalogueSession session;
        TWhiskyMain w;
        TStatsWindow *stats;
        explicit Opened(const QString &path)
            : w(session, {QStringLiteral("-open=") + path}), stats(open(session, w))
        {
        }
        // The order is required: fill runs once the window has opened the catalogue at the given
        // path, RefreshCatalogue loads the seeded rows, and only then does StatsAct open the
        // window that statsWindow returns; tests still QVERIFY that it is not null.
        static TStatsWindow *open(db::CatalogueSession &session, TWhiskyMain &w)
        {
            fill(session);
            w.RefreshCatalogue();
            w.StatsAct->trigger();
            return w.statsWindow();
        }
    };

private slots:
    void initTestCase() { UseTestHome(m_home, m_errors); }
    void cleanupTestCase() { db::engine::shutdown(); }

    // The integer after the search text picks the field the caption names: 0 Name, 16 Distillery,
    // 1 Age. Three more integers add filter words in parentheses, e.g. 1, 2, 1 give owned, not
    // tasted, bookmarked and 2, 1, 2 the opposite. A count of 1 takes the singular record.
    void caption_data()
    {
        QTest::addColumn<ViewChoices>("view");
        QTest::addColumn<qint64>("records");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all") << choices({}, 0) << qint64(10000) << "All 10,000 records";
        QTest::newRow("one") << choices({}, 0) << qint64(1) << "All 1 record";
        QTest::newRow("text search") << choices(QStringLiteral("glen"), 0) << qint64(1710)
                                     << "1,710 records where Name contains glen";
        QTest::newRow("lookup search") << choices(QStringLiteral("Ardbeg"), 16) << qint64(3)
                                       << "3 records where Distillery contains Ardbeg";
        QTest::newRow("number search")
            << choices(QStringLiteral("10-15"), 1) << qint64(0) << "0 records where Age is 10-15";
        QTest::newRow("filters only") << choices({}, 0, 1, 2, 1) << qint64(12)
                                      << "12 records (owned, not tasted, bookmarked)";
        QTest::newRow("search and filter")
            << choices(QStringLiteral("glen"), 0, 2, 1, 2) << qint64(2)
            << "2 records where Name contains glen (not owned, tasted, not bookmarked)";
    }
    void caption()
    {
        QFETCH(ViewChoices, view);
        QFETCH(qint64, records);
        // A fixed US English locale makes the commas in 10,000 and 1,710 independent of the
        // machine the test runs on.
        QTEST(StatsCaption(view, records, QLocale(QLocale::English, QLocale::UnitedStates)),
              "caption");
    }

    // The figures and a table as a spreadsheet takes them: no group separators, no units, an
    // empty cell where there is no average.
    void tabSeparatedText()
    {
        // German writes the decimal comma, as in 1500,50 and 46,0, yet the expected 1234 carries
        // no German group dot.
        const QLocale german(QLocale::German, QLocale::Germany);
        db::CatalogueStats stats;
        stats.figures.records = 1234;
        stats.figures.priced = 2;
        stats.figures.totalPrice = 1500.5;
        stats.figures.averagePrice = 750.25;
        stats.figures.withStrength = 1;
        stats.figures.averageStrength = 46;
        // The Distillery slot of perValue feeds chart 0; the entry with an empty label and the
        // first of its two flags set is written as (none).
        stats.perValue[std::size_t(db::LookupKind::Distillery)] = {
            {QStringLiteral("Ardbeg"), false, false, 1200}, {{}, true, false, 34}};
        // Figures left unset come out as 0 for the counts and as empty cells for the averages;
        // prices keep two decimals and strength one.
        QCOMPARE(StatsFiguresTsv(stats.figures, german),
                 QStringLiteral("Records\t1234\nOn the wish list\t0\nTasted\t0\nBookmarked\t0\n"
                                "With a price\t2\nTotal price\t1500,50\nAverage price\t750,25\n"
                                "Average rating\t\nAverage age (years)\t\n"
                                "Average strength (%)\t46,0\nPrice per litre\t\n"));
        // A header line of field name and Records, then one label and count per row in the order
        // stored.
        QCOMPARE(StatsChartTsv(stats, 0, german),
                 QStringLiteral("Distillery\tRecords\nArdbeg\t1200\n(none)\t34\n"));
    }

    // The window follows the main window's refills, and a click on a per-value bar searches the
    // main window for that value in that field.
    void followsAndSearches()
    {
        const QString path = m_home.filePath(QStringLiteral("stats.wdb"));
        db::CatalogueSession session;
        // Built by hand instead of through Opened because the window must be shown and the
        // shortcut checked before StatsAct is triggered.
        TWhiskyMain w(session, {QStringLiteral("-open=") + path});
        fill(session);
        w.RefreshCatalogue();
        // The window has to be exposed so that the mouse click on the chart further down reaches a
        // drawn viewport.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QCOMPARE(w.StatsAct->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        w.StatsAct->trigger();
        TStatsWindow *stats = w.statsWindow();
        QVERIFY(stats);
        QVERIFY(stats->isVisible());
        QVERIFY(stats->isWindow());
        // A separate top-level window and modeless, so the main window stays usable while the
        // statistics are open.
        QVERIFY(!stats->isModal());
        QCOMPARE(stats->caption(), QStringLiteral("All 6 records"));
        QCOMPARE(stats->stats().figures.priced, 4); // a NULL price and the default 0 are no price

        w.FindEdit->setEditText(QStringLiteral("glen"));
        w.RefreshCatalogue();
        // Polled, since the stats window may take up the refill after RefreshCatalogue has
        // returned.
        QTRY_COMPARE_WITH_TIMEOUT(stats->caption(),
                                  QStringLiteral("2 records where Name contains glen"), 5000);
        w.FindEdit->setEditText(QString());
        w.RefreshCatalogue();
        QTRY_COMPARE_WITH_TIMEOUT(stats->caption(), QStringLiteral("All 6 records"), 5000);

        // Distillery chart: Ardbeg 3, Glenfiddich 2, (none) 1, top down. Click Ardbeg's bar.
        stats->setChart(0);
        // Given a fixed size before the click position is worked out from the laid-out chart.
        QChartView *view = stats->chartView();
        view->resize(600, 400);
        QVERIFY(QTest::qWaitForWindowExposed(stats));
        auto *series = qobject_cast<QHorizontalBarSeries *>(view->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barSets().value(0)->count(), 3);
        // The first row is drawn at the top: the highest category index.
        const QPointF bar = view->chart()->mapToPosition(QPointF(1.5, 2), series);
        // In chart coordinates x 1.5 lies inside Ardbeg's bar of length 3 and y 2 is its category,
        // the top one of three; the point goes through scene to viewport coordinates for the
        // click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(view->chart()->mapToScene(bar)));
        QTRY_COMPARE_WITH_TIMEOUT(w.FindEdit->currentText(), QStringLiteral("Ardbeg"), 5000);
        // The click set the search field to 16, the one FieldBtn shows as Distillery, and the
        // refill leaves the three Ardbeg records visible.
        QCOMPARE(w.viewChoices().SearchField, 16);
        QCOMPARE(w.FieldBtn->text(), QStringLiteral("Distillery"));
        QCOMPARE(w.VisCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(
            stats->caption(), QStringLiteral("3 records where Distillery contains Ardbeg"), 5000);

        // The bar of the records without a distillery searches nothing.
        w.FindEdit->setEditText(QString());
        w.RefreshCatalogue();
        QTRY_COMPARE_WITH_TIMEOUT(stats->caption(), QStringLiteral("All 6 records"), 5000);
        // Fetched again after the refill rather than reusing the series found before.
        auto *current = qobject_cast<QHorizontalBarSeries *>(view->chart()->series().value(0));
        QVERIFY(current);
        // Index 0 is the last row, (none), whose label is empty, so the search text stays empty;
        // the signal is emitted directly instead of clicking.
        emit current->barSets().value(0)->clicked(0); // the lowest bar
        QCOMPARE(w.FindEdit->currentText(), QString());

        // A search that matches nothing: zeros and empty charts, no error.
        w.FindEdit->setEditText(QStringLiteral("no such dram"));
        w.RefreshCatalogue();
        // The caption still names Distillery: the field chosen by the bar click stays in force for
        // later searches.
        QTRY_COMPARE_WITH_TIMEOUT(
            stats->caption(), QStringLiteral("0 records where Distillery contains no such dram"),
            5000);
        QCOMPARE(stats->stats().figures.records, 0);
        QVERIFY(m_errors.isEmpty());
        // Each chart is selected in turn so it gets counted, and each must come out with no rows.
        for (int chart = 0; chart < int(StatsCharts().size()); ++chart) {
            stats->setChart(chart);
            QVERIFY(StatsChartRows(stats->stats(), chart).empty());
        }
    }

    // A refresh shows the figures at once and the chart shown when its counts arrive; another
    // chart is counted when it is first shown, and a refill counts afresh instead of showing a
    // chart counted before it.
    void chartsCountedWhenShown()
    {
        Opened opened(m_home.filePath(QStringLiteral("shown.wdb")));
        TWhiskyMain &w = opened.w;
        TStatsWindow *stats = opened.stats;
        QVERIFY(stats);
        const int distilleries = chartNamed("Records per distillery");
        const int categories = chartNamed("Records per category");
        const int prices = chartNamed("Prices");
        QVERIFY(distilleries >= 0 && categories >= 0 && prices >= 0);
        // Chosen before refresh so the refresh counts this chart; the caption is right at once
        // while isCounting stays true until the counts arrive.
        stats->setChart(distilleries);
        stats->refresh();
        QCOMPARE(stats->caption(), QStringLiteral("All 6 records"));
        QVERIFY(stats->isCounting());
        QTRY_VERIFY_WITH_TIMEOUT(stats->isCounted(distilleries), 5000);
        QVERIFY(!stats->isCounting());
        auto *shown =
            qobject_cast<QHorizontalBarSeries *>(stats->chartView()->chart()->series().value(0));
        QVERIFY(shown);
        QCOMPARE(shown->barSets().value(0)->count(), 3);
        // Only the chart on show has been counted; every other chart waits until it is first
        // shown.
        for (int chart = 0; chart < int(StatsCharts().size()); ++chart)
            QCOMPARE(stats->isCounted(chart), chart == distilleries);
        QCOMPARE(bars(*stats, distilleries), QStringLiteral("Ardbeg=3 Glenfiddich=2 (none)=1"));
        QCOMPARE(bars(*stats, categories), QString());

        // Showing a chart not yet counted counts it before setChart returns, so no polling is
        // needed; all six records lack a category.
        stats->setChart(categories);
        QVERIFY(stats->isCounted(categories));
        QCOMPARE(bars(*stats, categories), QStringLiteral("(none)=6"));
        stats->setChart(prices);
        // Two price bands; the four priced fixture records all fall in the second.
        QCOMPARE(stats->stats().bands(db::StatsHistogram::Price).size(), std::size_t(2));
        QCOMPARE(stats->stats().bands(db::StatsHistogram::Price)[1].count, 4);
        // Showing other charts leaves the distillery counts as they were.
        QCOMPARE(bars(*stats, distilleries), QStringLiteral("Ardbeg=3 Glenfiddich=2 (none)=1"));

        // A refill through SearchFor drops earlier counts: Prices, on show, is counted again,
        // while distilleries stays uncounted until it is shown.
        w.SearchFor(16, QStringLiteral("glen"));
        QTRY_COMPARE_WITH_TIMEOUT(stats->caption(),
                                  QStringLiteral("2 records where Distillery contains glen"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(stats->isCounted(prices), 5000);
        QVERIFY(!stats->isCounted(distilleries));
        // Of the two Glenfiddich records one has a price, 30, the other NULL.
        QCOMPARE(stats->stats().bands(db::StatsHistogram::Price)[1].count, 1);
        stats->setChart(distilleries);
        // Counted afresh over the two matches, with no (none) row since no match lacks a
        // distillery.
        QCOMPARE(bars(*stats, distilleries), QStringLiteral("Glenfiddich=2"));
        auto *series =
            qobject_cast<QHorizontalBarSeries *>(stats->chartView()->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barSets().value(0)->count(), 1);
    }

    // The chart is still counted, on the window's own attachment, when a second one cannot be
    // made: here the name it would attach by leads nowhere.
    void chartCountedWithoutSecondAttachment()
    {
        const QString path = m_home.filePath(QStringLiteral("aside.wdb"));
        Opened opened(path);
        TStatsWindow *stats = opened.stats;
        QVERIFY(stats);
        stats->settle();
        db::Connection &connection = opened.session.CatalogueDb;
        // A directory that does not exist, so any new attachment opened during this refresh cannot
        // be made while the open one is unaffected.
        connection.setDatabaseName(m_home.filePath(QStringLiteral("nowhere/none.wdb")));
        stats->refresh();
        // Restored as soon as refresh returns; the chart must still be counted and no error
        // recorded.
        connection.setDatabaseName(path);
        QTRY_VERIFY_WITH_TIMEOUT(stats->isCounted(0), 5000);
        QCOMPARE(bars(*stats, 0), QStringLiteral("Ardbeg=3 Glenfiddich=2 (none)=1"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    // A record stored by another program with a volume of 0 breaks every read of the computed
    // price per litre; the statistics never read it, so they still describe the catalogue.
    void volumeOfZero()
    {
        Opened opened(m_home.filePath(QStringLiteral("volume0.wdb")));
        TStatsWindow *stats = opened.stats;
        QVERIFY(stats);
        db::CatalogueSession &session = opened.session;
        // Record 7 has price 10, volume 0 and no distillery.
        session.MainQuery.setSql(QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "price", "volume") VALUES (7, 'Zero', 10, 0))"));
        session.MainQuery.execute();
        session.MainTransaction.commit();
        const int prices = chartNamed("Prices");
        stats->setChart(prices);
        stats->refresh();
        // Seven records, five priced: the four from the fixture and the 10 just added.
        QCOMPARE(stats->stats().figures.records, 7);
        QCOMPARE(stats->stats().figures.priced, 5);
        // Over the four priced records with a volume: 150 over 2.8 litres.
        QVERIFY(stats->stats().figures.pricePerLitre);
        // 40+45+35+30 = 150, and 150 / 2.8 = 53.571..., so scaled by 1000 and rounded it compares
        // three decimals as 53571.
        QCOMPARE(qRound(*stats->stats().figures.pricePerLitre * 1000), 53571);
        const auto &bands = stats->stats().bands(db::StatsHistogram::Price);
        QCOMPARE(bands.size(), std::size_t(2));
        // The new price of 10 sits alone in the first band, the four fixture prices in the second.
        QCOMPARE(bands[0].count, 1);
        QCOMPARE(bands[1].count, 4);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    void copyAndSave()
    {
        Opened opened(m_home.filePath(QStringLiteral("copy.wdb")));
        TStatsWindow *stats = opened.stats;
        QVERIFY(stats);
        stats->setChart(0);

        stats->copyTable();
        // The table of chart 0, tab separated, one row per bar in the order shown.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Distillery\tRecords\nArdbeg\t3\nGlenfiddich\t2\n(none)\t1\n"));
        stats->copyFigures();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Records\t6\n")));
        stats->copyChart();
        // The copied image is the chart view at its current pixel size.
        QCOMPARE(QApplication::clipboard()->image().size(), stats->chartView()->size());

        const QString png = m_home.filePath(QStringLiteral("chart.png"));
        // The suffix selects the format: a PNG that loads at the view's size, then an SVG whose
        // text holds an svg element and the Ardbeg label.
        QVERIFY(stats->saveChart(png));
        const QImage image(png);
        QCOMPARE(image.size(), stats->chartView()->size());
        const QString svg = m_home.filePath(QStringLiteral("chart.svg"));
        QVERIFY(stats->saveChart(svg));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("Ardbeg"));
    }

    void histogramLabels_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<int>("angle");
        // Prices has only two bands, while the yearly chart spans the 45 years the update below
        // spreads the records over.
        QTest::newRow("two price bands lie flat") << chartNamed("Prices") << 0;
        QTest::newRow("forty-five years stand upright") << chartNamed("Added per year") << -90;
    }

    // Every band of a histogram keeps its whole label, however many bands there are.
    void histogramLabels()
    {
        QFETCH(int, chart);
        QFETCH(int, angle);
        QVERIFY(chart >= 0);
        const QString path = m_home.filePath(QStringLiteral("labels.wdb"));
        // Both data rows use the same path, so the file is removed to start each row from a new
        // catalogue.
        QFile::remove(path);
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path});
        fill(session);
        // Record wid n is added 9·(n−1) years after the first, so the six records span 0 to 45
        // years in steps of 9.
        session.MainQuery.setSql(QStringLiteral(
            R"(UPDATE whisky SET "dateadded" = DATEADD(YEAR, 9 * ("wid" - 1), DATE '1980-06-01'))"));
        session.MainQuery.execute();
        session.MainTransaction.commit();
        w.RefreshCatalogue();
        w.StatsAct->trigger();
        TStatsWindow *stats = w.statsWindow();
        QVERIFY(stats);
        // A fixed size, so whether labels lie flat or stand upright does not hang on the default
        // window size.
        stats->resize(900, 500);
        stats->setChart(chart);
        QVERIFY(QTest::qWaitForWindowExposed(stats));
        QChart *view = stats->chartView()->chart();
        auto *axis = qobject_cast<QBarCategoryAxis *>(view->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // Polled because the chart lays out its axis after being shown.
        QTRY_COMPARE_WITH_TIMEOUT(int(axis->labelsAngle()), angle, 5000);
        // No label of the axis is cut short once the chart has laid itself out again.
        const auto cutShort = [&] {
            // Gathers every text item on the chart's scene; a shortened label shows other text
            // than its category, so it is missing from this list and reported in cut.
            QStringList shown;
            for (const QGraphicsItem *item : stats->chartView()->scene()->items())
                if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item))
                    shown << text->toPlainText();
            QStringList cut;
            for (const QString &label : axis->categories())
                if (!shown.contains(label))
                    cut << label;
            return cut;
        };
        QTRY_COMPARE_WITH_TIMEOUT(cutShort(), QStringList(), 5000);
    }
};

// QTEST_MAIN builds a full QApplication, which the windows and the clipboard need.
QTEST_MAIN(TestStatsWindow)
#include "tst_statswindow.moc"
