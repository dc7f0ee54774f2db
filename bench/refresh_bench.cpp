// refresh_bench [--runs R] [--sizes 10000,100000] [FOLDER]
// Refilling the catalogue tree against the engine's own floor, a bare fetch of the same statement
// through db/ reading every column, blobs included: not grouped; grouped by distillery with the
// largest group expanded; a name search. A refill's first screen counts until the rows on screen
// have their measured heights and are painted; a complete refill until its last row has joined
// and the tree has laid it out (not what the event loop goes on to do in the same pass); the
// engine's first row is the floor under a first screen.
// Also the time until every row is measured (done while idle in the application), a change of
// the tree's width until every height is settled again, an edit of one record until its row is
// repainted, and the memory of the filled model per record. Catalogues are made in FOLDER
// (default: a folder in the temporary folder) and kept there for later runs.
// Last, in the main window itself, the time from a key press in the find box to the first paint
// of the tree after the search's refill has started (the search pause included), narrowing the
// full list and widening back to it, and how long an event waits for the event loop while the
// full list's heights settle afterwards, and how long an event waits from a key to the first
// screen of a search in the tree grouped by distillery; with --keys-only nothing else is measured.
#include "Application.h"
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "DbError.h"
#include "FilterControls.h"
#include "Engine.h"
#include "LayoutMetrics.h"
#include "MainWindow.h"
#include "QueryBuilder.h"
#include "RowDelegate.h"
#include "WhiskyTree.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int DistilleryField = 16;

QString cataloguePath(const QString &folder, int records)
{
    return QDir(folder).filePath(QStringLiteral("refresh_%1.wdb").arg(records));
}

void ensureCatalogue(const QString &path, int records)
{
    if (QFileInfo::exists(path))
        return;
    bench::CatalogueSpec spec;
    spec.records = records;
    QElapsedTimer t;
    t.start();
    bench::makeCatalogue(path, spec);
    bench::report(QStringLiteral("make %1 records").arg(records), t.elapsed() / 1000.0, "s");
}

// The floor: run the statement and read every column of every row.
int bareFetch(db::CatalogueSession &s, const QString &sql)
{
    s.MainTransaction.commit();
    db::Query &q = s.MainQuery;
    q.setSql(sql);
    q.open();
    int rows = 0;
    for (; !q.eof(); q.next()) {
        for (int c = 0; c < q.columnCount(); ++c)
            (void)q.value(c);
        ++rows;
    }
    q.close();
    return rows;
}

// The engine's own floor for a first screen: the statement run until its first row is read (a
// group list must count every record first; a search in name order walks the index to its first
// match).
void firstRow(db::CatalogueSession &s, const QString &sql)
{
    s.MainTransaction.commit();
    db::Query &q = s.MainQuery;
    q.setSql(sql);
    q.open();
    if (!q.eof())
        for (int c = 0; c < q.columnCount(); ++c)
            (void)q.value(c);
    q.close();
}

// The largest group of the group list: its id.
int largestGroup(db::CatalogueSession &s, const ViewChoices &v)
{
    s.MainTransaction.commit();
    db::Query &q = s.MainQuery;
    q.setSql(BuildCatalogueQuery(v, v.GroupField, false, -1));
    q.open();
    int best = -2;
    qint64 bestCount = -1;
    for (; !q.eof(); q.next()) {
        if (q.asInteger(2) > bestCount) {
            bestCount = q.asInteger(2);
            best = q.isNull(0) ? -2 : int(q.asInteger(0));
        }
    }
    q.close();
    return best;
}

// A point in time: wall clock and this process's CPU time.
struct Stamp {
    qint64 wallNs = -1;
    double cpuMs = 0;

    static Stamp now()
    {
        return {std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count(),
                bench::processCpuMs()};
    }
    bool isSet() const { return wallNs >= 0; }
};

// Counts a widget's paints.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

struct View {
    LayoutMetrics metrics = InitLayoutMetrics();
    RowDelegate delegate{metrics, nullptr};
    CatalogueModel model;
    WhiskyTree tree;
    PaintCount paints{tree.viewport()};
    // When the load complete() waited for had its last row joined and laid out; unset when it
    // ended before complete() was called.
    Stamp joined;
    bool completing = false;

    explicit View(db::CatalogueSession &s) : model(s)
    {
        // Only from complete()'s event loop: a load ending inside the view's own expansion
        // must not have the view lay out its rows from under it.
        const auto stamp = [this] {
            if (!completing)
                return;
            tree.settleVisibleHeights(); // lays the rows out first
            joined = Stamp::now();
        };
        QObject::connect(&model, &CatalogueModel::loadFinished, stamp);
        QObject::connect(&model, &CatalogueModel::groupLoaded, stamp);
        tree.setItemDelegate(&delegate);
        tree.setRowMeasure(delegate.rowMeasure());
        tree.setCatalogueModel(&model);
        tree.resize(1200, 900);
        tree.show();
        if (!QTest::qWaitForWindowExposed(&tree))
            std::fprintf(stderr, "window not exposed\n");
    }

    // A refill as the user sees it: query, the first rows, the rows on screen measured and
    // painted. The rest streams in from the event loop.
    void refresh(const ViewChoices &v)
    {
        model.setViewChoices(v);
        const int painted = paints.count;
        model.RefreshCatalogue();
        // The tree paints a refill's first screen from a call it queues, as in the application;
        // painting it here as well would paint it twice.
        QCoreApplication::sendPostedEvents(&tree, QEvent::MetaCall);
        if (paints.count == painted) {
            tree.settleVisibleHeights();
            tree.viewport()->repaint();
        }
    }

    // Until the last row has joined the tree, the event loop running as in the application.
    void complete()
    {
        joined = {};
        completing = true;
        while (model.isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        completing = false;
    }

    // The window as a user finds it once a refill is over: every row in, the layout its last
    // rows asked the view for done, the screen painted. Heights may still be settling.
    void idle()
    {
        complete();
        tree.settleVisibleHeights(); // lays the rows out first
        tree.viewport()->repaint();
    }

    void expandLargest()
    {
        complete(); // the group list
        QModelIndex largest;
        int count = -1;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex g = model.index(r, 0);
            if (model.nodeData(g).vcount > count) {
                count = model.nodeData(g).vcount;
                largest = g;
            }
        }
        tree.expand(largest);
        tree.scrollTo(largest, QAbstractItemView::PositionAtTop);
        tree.settleVisibleHeights();
        tree.viewport()->repaint();
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the floor and the refill in turn, so both see the same load of a shared machine, and
// reports the medians of wall time and of this process's CPU time (the engine runs inside it).
// With `end` given, a refill that sets it ends there rather than when its body returns.
void compare(const QString &what, int runs, const std::function<void()> &fetch,
             const std::function<void()> &refresh, const Stamp *end = nullptr)
{
    std::vector<double> wall[2], cpu[2];
    for (int r = 0; r < runs; ++r) {
        int k = 0;
        for (const auto *body : {&fetch, &refresh}) {
            const Stamp start = Stamp::now();
            (*body)();
            const Stamp stop = k == 1 && end && end->isSet() ? *end : Stamp::now();
            wall[k].push_back(double(stop.wallNs - start.wallNs) / 1e6);
            cpu[k].push_back(stop.cpuMs - start.cpuMs);
            ++k;
        }
    }
    bench::report(what + QStringLiteral(" bare fetch, wall"), median(wall[0]), "ms");
    bench::report(what + QStringLiteral(" refresh, wall"), median(wall[1]), "ms");
    bench::report(what + QStringLiteral(" ratio, wall"), median(wall[1]) / median(wall[0]), "x");
    bench::report(what + QStringLiteral(" bare fetch, cpu"), median(cpu[0]), "ms");
    bench::report(what + QStringLiteral(" refresh, cpu"), median(cpu[1]), "ms");
    bench::report(what + QStringLiteral(" ratio, cpu"), median(cpu[1]) / median(cpu[0]), "x");
}

void measureSize(const QString &folder, int records, int runs)
{
    const QString path = cataloguePath(folder, records);
    ensureCatalogue(path, records);
    auto session = std::make_unique<db::CatalogueSession>();
    if (db::OpenCatalogueFile(*session, path, bench::SchemaVersion, bench::Credentials) != 0)
        throw db::DbError(QStringLiteral("cannot open ") + path);
    db::CatalogueSession &s = *session;
    View view(s);
    const QString n = QString::number(records);

    const ViewChoices plain;
    const QString plainSql = BuildCatalogueQuery(plain, -1, false, -1);
    bareFetch(s, plainSql); // warm the engine's cache
    view.refresh(plain);
    std::printf("ungrouped %d: %d rows shown\n", records, view.model.rowCount());
    compare(
        QStringLiteral("ungrouped %1 first screen").arg(n), runs, [&] { bareFetch(s, plainSql); },
        [&] { view.refresh(plain); });
    compare(
        QStringLiteral("ungrouped %1 complete").arg(n), runs, [&] { bareFetch(s, plainSql); },
        [&] {
            view.refresh(plain);
            view.complete();
        },
        &view.joined);
    // Measuring every row happens while the application is idle; compare it with the row
    // measure alone to see what the tree adds.
    QElapsedTimer settle;
    double c0 = bench::processCpuMs();
    settle.start();
    view.tree.settleAllHeights();
    bench::report(QStringLiteral("ungrouped %1 every row measured (idle time), wall").arg(n),
                  double(settle.nsecsElapsed()) / 1e6, "ms");
    bench::report(QStringLiteral("ungrouped %1 every row measured (idle time), cpu").arg(n),
                  bench::processCpuMs() - c0, "ms");
    const auto measure = view.delegate.rowMeasure();
    const int width = view.tree.viewport()->width();
    c0 = bench::processCpuMs();
    int sum = 0;
    for (int r = 0; r < view.model.rowCount(); ++r) {
        RowShape shape;
        sum += measure(view.model.nodeData(view.model.index(r, 0)), width, 0, shape);
    }
    bench::report(QStringLiteral("ungrouped %1 row measure alone, every row, cpu").arg(n),
                  bench::processCpuMs() - c0, "ms");
    std::printf("mean row height %d\n", sum / qMax(1, view.model.rowCount()));
    // The tree's own share: every row measured again with a measure that costs nothing.
    view.tree.setRowMeasure(
        [](const CatalogueNodeData &node, int, int) { return 220 + node.wid % 7; });
    c0 = bench::processCpuMs();
    view.tree.settleAllHeights();
    bench::report(QStringLiteral("ungrouped %1 every row measured with a free measure, cpu").arg(n),
                  bench::processCpuMs() - c0, "ms");
    view.tree.setRowMeasure(view.delegate.rowMeasure());
    view.tree.settleAllHeights();
    // What a record added, removed or moved costs the tree: every row laid out again.
    {
        std::vector<double> cpu;
        for (int r = 0; r < runs; ++r) {
            c0 = bench::processCpuMs();
            view.tree.doItemsLayout();
            cpu.push_back(bench::processCpuMs() - c0);
        }
        bench::report(QStringLiteral("ungrouped %1 every row laid out again, cpu").arg(n),
                      median(cpu), "ms");
    }

    // A narrower window: every height measured again while idle, the rows on screen first.
    {
        QElapsedTimer t;
        c0 = bench::processCpuMs();
        t.start();
        view.tree.resize(view.tree.width() - 150, view.tree.height());
        view.tree.settleVisibleHeights();
        view.tree.viewport()->repaint();
        const double screenMs = double(t.nsecsElapsed()) / 1e6;
        const double screenCpu = bench::processCpuMs() - c0;
        view.tree.settleAllHeights();
        bench::report(QStringLiteral("ungrouped %1 width change, screen repainted, wall").arg(n),
                      screenMs, "ms");
        bench::report(QStringLiteral("ungrouped %1 width change, screen repainted, cpu").arg(n),
                      screenCpu, "ms");
        bench::report(
            QStringLiteral("ungrouped %1 width change, every height settled, wall").arg(n),
            double(t.nsecsElapsed()) / 1e6, "ms");
        bench::report(QStringLiteral("ungrouped %1 width change, every height settled, cpu").arg(n),
                      bench::processCpuMs() - c0, "ms");
        view.tree.resize(1200, 900);
        view.tree.settleAllHeights();
    }

    // One record edited: written and committed, then shown in place, its row repainted. It
    // starts from an idle window: the refill's own last layout is not the edit's.
    {
        view.refresh(plain);
        view.idle();
        const QModelIndex shown = view.tree.indexAt(QPoint(10, 10));
        const int wid = view.model.nodeData(shown).wid;
        std::vector<double> wall, cpu;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            const double e0 = bench::processCpuMs();
            t.start();
            s.MainQuery.setSql(
                QStringLiteral(R"(UPDATE whisky SET "price" = "price" + %1 WHERE "wid" = %2)")
                    .arg(r % 2 ? -1 : 1)
                    .arg(wid));
            s.MainQuery.execute();
            s.MainTransaction.commit();
            view.model.setSelWID(wid);
            if (!view.model.refreshRecord(wid))
                view.refresh(plain);
            view.tree.settleVisibleHeights();
            view.tree.viewport()->repaint();
            wall.push_back(double(t.nsecsElapsed()) / 1e6);
            cpu.push_back(bench::processCpuMs() - e0);
        }
        bench::report(
            QStringLiteral("ungrouped %1 edit of one record to the repainted row, wall").arg(n),
            median(wall), "ms");
        bench::report(
            QStringLiteral("ungrouped %1 edit of one record to the repainted row, cpu").arg(n),
            median(cpu), "ms");
    }

    ViewChoices grouped;
    grouped.GroupField = DistilleryField;
    const int largest = largestGroup(s, grouped);
    const QString groupsSql = BuildCatalogueQuery(grouped, DistilleryField, false, -1);
    const QString largestSql = BuildCatalogueQuery(grouped, DistilleryField, true, largest);
    const auto groupedFetch = [&] {
        bareFetch(s, groupsSql);
        bareFetch(s, largestSql);
    };
    const auto groupedRefresh = [&] {
        view.refresh(grouped);
        view.expandLargest();
    };
    groupedFetch();
    groupedRefresh();
    std::printf("grouped %d: %d groups, largest holds %d\n", records, view.model.rowCount(),
                bareFetch(s, largestSql));
    compare(QStringLiteral("grouped %1 + largest group expanded, first screen").arg(n), runs,
            groupedFetch, groupedRefresh);
    compare(QStringLiteral("grouped %1 + largest group, engine's first rows").arg(n), runs,
            groupedFetch, [&] {
                firstRow(s, groupsSql);
                firstRow(s, largestSql);
            });
    compare(
        QStringLiteral("grouped %1 + largest group expanded, complete").arg(n), runs, groupedFetch,
        [&] {
            groupedRefresh();
            view.complete();
        },
        &view.joined);

    ViewChoices search;
    search.findText = QStringLiteral("Glen");
    const QString searchSql = BuildCatalogueQuery(search, -1, false, -1);
    std::printf("search %d: 'Glen' finds %d\n", records, bareFetch(s, searchSql));
    view.refresh(search);
    compare(
        QStringLiteral("search %1 first screen").arg(n), runs, [&] { bareFetch(s, searchSql); },
        [&] { view.refresh(search); });
    compare(
        QStringLiteral("search %1 engine's first row").arg(n), runs,
        [&] { bareFetch(s, searchSql); }, [&] { firstRow(s, searchSql); });
    compare(
        QStringLiteral("search %1 complete").arg(n), runs, [&] { bareFetch(s, searchSql); },
        [&] {
            view.refresh(search);
            view.complete();
        },
        &view.joined);
}

// Paints the tree's viewport itself when it is due to paint after a search refill, to take the
// time once the first screen is painted; the refill's start is the search pause running out.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget *viewport, QAbstractItemModel *model, QTimer &pause) : m_viewport(viewport)
    {
        // Seen before the timer's own handler, which runs the refill.
        pause.installEventFilter(this);
        m_pause = &pause;
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_reset = m_armed; });
        viewport->installEventFilter(this);
    }
    void arm()
    {
        m_armed = true;
        m_reset = false;
        m_fired = m_painted = -1;
        m_clock.start();
        m_cpuArmed = bench::processCpuMs();
    }
    bool done() const { return m_painted >= 0; }
    // Runs the event loop until the paint or for at most timeoutMs; waiting, not spinning, so
    // the CPU figures are the application's own.
    void wait(int timeoutMs)
    {
        if (done())
            return;
        QTimer::singleShot(timeoutMs, &m_wait, &QEventLoop::quit);
        m_wait.exec();
    }
    double paintedMs() const { return double(m_painted) / 1e6; }
    double refillMs() const { return double(m_painted - m_fired) / 1e6; }
    double pauseMs() const { return double(m_fired) / 1e6; }
    double paintedCpuMs() const { return m_cpuPainted - m_cpuArmed; }
    double refillCpuMs() const { return m_cpuPainted - m_cpuFired; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_pause && event->type() == QEvent::Timer && m_armed && m_fired < 0) {
            m_fired = m_clock.nsecsElapsed();
            m_cpuFired = bench::processCpuMs();
        }
        if (watched != m_viewport || event->type() != QEvent::Paint || !m_armed || !m_reset)
            return false;
        // Sent again the usual way, past the tree's own viewport filter that paints the rows
        // (calling event() would skip it and time an empty paint).
        m_armed = false;
        QCoreApplication::sendEvent(m_viewport, event);
        m_painted = m_clock.nsecsElapsed();
        m_cpuPainted = bench::processCpuMs();
        m_wait.quit();
        return true;
    }

private:
    QWidget *m_viewport;
    QObject *m_pause = nullptr;
    QElapsedTimer m_clock;
    QEventLoop m_wait;
    bool m_armed = false;
    bool m_reset = false;
    qint64 m_fired = -1;
    qint64 m_painted = -1;
    double m_cpuArmed = 0, m_cpuFired = 0, m_cpuPainted = 0;
};

// Until the window is idle: no search pending, no refill streaming, the layout its last rows
// asked the tree for done and the screen painted (heights may still be settling), so the next
// key's CPU is its own.
bool settle(TWhiskyMain &w)
{
    QElapsedTimer t;
    t.start();
    const FilterControls *controls = w.findChild<FilterControls *>();
    while (w.model()->isOpening() || w.model()->isLoading() ||
           (controls && controls->SearchTimer.isActive())) {
        if (t.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    w.tree()->settleVisibleHeights();
    w.tree()->viewport()->repaint();
    return true;
}

// How long an event from outside (a key from the window system, say) waits for the event loop
// while the tree's heights settle in the background: a thread posts one every 13 ms. Besides the
// wall time, the process's CPU time meanwhile: on a loaded machine the wait's own share.
class EventWait final : public QObject {
public:
    static constexpr QEvent::Type Probe = QEvent::Type(QEvent::User + 1);

    struct Posted final : QEvent {
        explicit Posted(qint64 at) : QEvent(Probe), at(at), cpuAt(bench::processCpuMs()) {}
        qint64 at;
        double cpuAt;
    };
    struct Waits {
        std::vector<double> wall, cpu;
    };

    // Runs the event loop while the tree settles its heights, for at most limitMs.
    Waits during(WhiskyTree &tree, int limitMs)
    {
        return during([&tree] { return !tree.allHeightsSettled(); }, limitMs);
    }

    // Runs the event loop while `busy` says so, for at most limitMs.
    Waits during(const std::function<bool()> &busy, int limitMs)
    {
        m_waits = {};
        m_clock.start();
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(13));
                QCoreApplication::postEvent(this, new Posted(m_clock.nsecsElapsed()));
            }
        });
        while (busy() && m_clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        stop = true;
        poster.join();
        QCoreApplication::removePostedEvents(this, Probe);
        return m_waits;
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != Probe)
            return QObject::event(e);
        const auto *posted = static_cast<Posted *>(e);
        m_waits.wall.push_back(double(m_clock.nsecsElapsed() - posted->at) / 1e6);
        m_waits.cpu.push_back(bench::processCpuMs() - posted->cpuAt);
        return true;
    }

private:
    QElapsedTimer m_clock;
    Waits m_waits;
};

// How long an event waits for the event loop from a key in the find box of the tree grouped by
// distillery until the search's first screen is painted: the engine groups the search meanwhile.
void measureGroupedSearchWait(TWhiskyMain &w, FirstPaint &paint, QLineEdit *edit, int records,
                              int runs)
{
    w.viewChoices().GroupField = DistilleryField;
    w.RefreshCatalogue();
    if (!settle(w))
        return;
    EventWait::Waits waits;
    for (int r = 0; r < runs; ++r) {
        for (Qt::Key key : {Qt::Key_G, Qt::Key_Backspace}) {
            paint.arm();
            QTest::keyClick(edit, key, Qt::NoModifier, 0);
            const EventWait::Waits seen =
                EventWait().during([&paint] { return !paint.done(); }, 60000);
            waits.wall.insert(waits.wall.end(), seen.wall.begin(), seen.wall.end());
            waits.cpu.insert(waits.cpu.end(), seen.cpu.begin(), seen.cpu.end());
            settle(w);
        }
    }
    // A key while the engine still groups the last search: how long the key is handled, the
    // engine's work cancelled and its thread back included.
    std::vector<double> keys;
    for (int r = 0; r < runs; ++r) {
        QTest::keyClick(edit, Qt::Key_G, Qt::NoModifier, 0);
        QElapsedTimer t;
        t.start();
        // The search pause runs out, and its refill hands the statement to the engine.
        while (!w.model()->isOpening() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (w.model()->isOpening()) {
            t.start();
            QTest::keyClick(edit, Qt::Key_Backspace, Qt::NoModifier, 0);
            keys.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        settle(w);
    }
    if (!keys.empty()) {
        std::sort(keys.begin(), keys.end());
        const QString what =
            QStringLiteral("keystroke %1 grouped: a key while the engine groups, handled (%2 "
                           "keys), %3, wall")
                .arg(records)
                .arg(keys.size());
        bench::report(what.arg(u"median"), median(keys), "ms");
        bench::report(what.arg(u"worst"), keys.back(), "ms");
    }
    for (auto &[kind, times] : {std::pair{u"wall", &waits.wall}, std::pair{u"cpu", &waits.cpu}}) {
        if (times->empty())
            return;
        std::sort(times->begin(), times->end());
        const QString what = QStringLiteral("keystroke %1 grouped: an event waits from key to "
                                            "first screen (%2 events), %3, %4")
                                 .arg(records)
                                 .arg(times->size());
        bench::report(what.arg(u"median", kind), median(*times), "ms");
        bench::report(what.arg(u"90th percentile", kind), (*times)[times->size() * 9 / 10], "ms");
        bench::report(what.arg(u"worst", kind), times->back(), "ms");
    }
}

void measureKeystroke(const QString &folder, int records, int runs)
{
    const QString path = cataloguePath(folder, records);
    ensureCatalogue(path, records);
    db::CatalogueSession session;
    TWhiskyMain w(session, {QStringLiteral("-open=") + path});
    w.resize(1200, 900);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w) || !settle(w)) {
        std::printf("keystroke %d: window not ready\n", records);
        return;
    }
    FilterControls *controls = w.findChild<FilterControls *>();
    if (!controls) {
        std::printf("keystroke %d: no find box controls\n", records);
        return;
    }
    // The last window of this run kept its choices in the settings file: typing is measured on
    // the ungrouped list whatever they were (the grouped part below leaves the tree grouped).
    if (w.viewChoices().GroupField >= 0) {
        w.viewChoices().GroupField = -1;
        w.RefreshCatalogue();
        if (!settle(w)) {
            std::printf("keystroke %d: window not ready\n", records);
            return;
        }
    }
    FirstPaint paint(w.tree()->viewport(), w.model(), controls->SearchTimer);
    QLineEdit *edit = w.FindEdit->lineEdit();
    edit->setFocus();
    std::vector<double> narrow[5], widen[5];
    const auto press = [&](Qt::Key key, std::vector<double> *into) {
        paint.arm();
        QTest::keyClick(edit, key, Qt::NoModifier, 0);
        paint.wait(60000);
        if (paint.done()) {
            into[0].push_back(paint.paintedMs());
            into[1].push_back(paint.refillMs());
            into[2].push_back(paint.pauseMs());
            into[3].push_back(paint.paintedCpuMs());
            into[4].push_back(paint.refillCpuMs());
        }
        settle(w);
    };
    for (int r = 0; r < runs; ++r) {
        press(Qt::Key_G, narrow);
        press(Qt::Key_Backspace, widen);
    }
    const QString n = QString::number(records);
    for (const auto &[what, times] : {std::pair{QStringLiteral("narrowing"), narrow},
                                      std::pair{QStringLiteral("widening"), widen}}) {
        if (times[0].empty()) {
            std::printf("keystroke %d %s: no paint seen\n", records, qPrintable(what));
            continue;
        }
        // In the order press() keeps them.
        const char *figures[] = {
            "key to first screen painted, wall", "search pause over to first screen painted, wall",
            "key to search pause over, wall", "key to first screen painted, cpu",
            "search pause over to first screen painted, cpu"};
        for (std::size_t f = 0; f < std::size(figures); ++f)
            bench::report(
                QStringLiteral("keystroke %1 %2: %3").arg(n, what, QLatin1String(figures[f])),
                median(times[f]), "ms");
    }
    // The full list is back and its heights are settling: what typing waits for meanwhile; then
    // the same while a narrower window has every height measured again.
    const auto reportWaits = [&n](EventWait::Waits waits, const QString &after) {
        for (auto &[kind, times] :
             {std::pair{u"wall", &waits.wall}, std::pair{u"cpu", &waits.cpu}}) {
            if (times->empty())
                return;
            std::sort(times->begin(), times->end());
            const QString what = QStringLiteral(
                "keystroke %1: an event waits while heights settle%2 (%3 events), %4, %5");
            for (const auto &[figure, ms] :
                 {std::pair{u"median", median(*times)},
                  std::pair{u"90th percentile", (*times)[times->size() * 9 / 10]},
                  std::pair{u"worst", times->back()}})
                bench::report(what.arg(n, after).arg(times->size()).arg(figure, kind), ms, "ms");
        }
    };
    reportWaits(EventWait().during(*w.tree(), 5000), QString());
    w.tree()->settleAllHeights();
    w.resize(w.width() - 150, w.height());
    reportWaits(EventWait().during(*w.tree(), 5000), QStringLiteral(" after a width change"));
    measureGroupedSearchWait(w, paint, edit, records, runs);
    w.close();
}

// Child process: fill the model from one catalogue and print the resident sizes.
int memoryProbe(const QString &path)
{
    auto session = std::make_unique<db::CatalogueSession>();
    if (db::OpenCatalogueFile(*session, path, bench::SchemaVersion, bench::Credentials) != 0)
        return 1;
    View view(*session);
    const long before = bench::currentRssKb();
    view.refresh(ViewChoices{});
    view.complete();
    view.tree.settleAllHeights(); // every note has been read once for measuring
    std::printf("%ld %ld %ld %d\n", bench::peakRssKb(), before, bench::currentRssKb(),
                view.model.rowCount());
    return 0;
}

void measureMemory(const QString &folder, int records)
{
    const QString empty = QDir(folder).filePath(QStringLiteral("refresh_empty.wdb"));
    if (!QFileInfo::exists(empty)) {
        bench::CatalogueSpec spec;
        spec.records = 0;
        bench::makeCatalogue(empty, spec);
    }
    const auto probe = [&](const QString &path) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), path});
        p.waitForFinished(-1);
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
        return f.size() == 4 ? f : QStringList{};
    };
    const QStringList base = probe(empty);
    const QStringList full = probe(cataloguePath(folder, records));
    if (base.isEmpty() || full.isEmpty()) {
        std::printf("memory %d: probe failed\n", records);
        return;
    }
    const double perPeak = (full[0].toDouble() - base[0].toDouble()) * 1024 / records;
    const double perModel = (full[2].toDouble() - full[1].toDouble()) * 1024 / records;
    bench::report(
        QStringLiteral("memory %1 peak resident minus empty catalogue, per record").arg(records),
        perPeak, "bytes");
    bench::report(
        QStringLiteral("memory %1 resident growth of the refill, per record").arg(records),
        perModel, "bytes");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // The main window keeps its settings under the home folder: one of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("cfg")).toLocal8Bit());
    DrammeryApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rc = 0;
    try {
        if (args.size() == 2 && args[0] == u"--memory") {
            rc = memoryProbe(args[1]);
        } else {
            int runs = 5;
            bool keysOnly = false;
            QList<int> sizes{10000, 100000};
            QString folder = QDir::temp().filePath(QStringLiteral("drammery-refresh-bench"));
            for (int i = 0; i < args.size(); ++i) {
                if (args[i] == u"--runs" && i + 1 < args.size()) {
                    runs = args[++i].toInt();
                } else if (args[i] == u"--keys-only") {
                    keysOnly = true;
                } else if (args[i] == u"--sizes" && i + 1 < args.size()) {
                    sizes.clear();
                    for (const QString &v : args[++i].split(u','))
                        sizes << v.toInt();
                } else {
                    folder = args[i];
                }
            }
            QDir().mkpath(folder);
            for (int records : sizes) {
                if (!keysOnly) {
                    measureSize(folder, records, runs);
                    measureMemory(folder, records);
                }
                measureKeystroke(folder, records, runs);
            }
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        rc = 1;
    }
    db::engine::shutdown();
    return rc;
}
