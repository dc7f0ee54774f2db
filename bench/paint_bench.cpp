// paint_bench [--records N] [--share S] [--screenshot FILE.png] [FOLDER]
// Painting the catalogue tree's record cards on a catalogue whose pictures are 12-megapixel JPEG
// photos (1,000 records, all with a picture, by default): one screen cold (empty thumbnail cache)
// and warm, per row; then scrolling through every row one wheel step every 16 ms, first with a
// cold cache and then back up, timing every frame and every row whose picture had to be read, and
// how long a read picture takes to show; the thumbnail cache's peak memory. The catalogue is made
// once in FOLDER (a temporary folder when none is given). With --screenshot the window is also
// captured from the screen (run under xvfb-run for a real one).
#include "BenchSupport.h"
#include "Catalogue.h"
#include "CatalogueMaker.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "DataAccess.h"
#include "LayoutMetrics.h"
#include "Picture.h"
#include "PictureCache.h"
#include "RowDelegate.h"
#include "WhiskyTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <map>

namespace {

// One wheel notch moves the scroll bar by three of the tree's scroll steps.
constexpr int WheelStep = 3 * WhiskyTree::ScrollStep; // one notch of the mouse wheel
// A 16 ms frame gives about 60 frames per second.
constexpr int FrameMs = 16;                           // the pace of a smooth scroll

// Uses nanoseconds so times below one millisecond keep their fraction.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Tracks a count, a sum and a maximum; mean() gives 0 when nothing has been added, so empty passes
// report 0.
struct Stat {
    int n = 0;
    double sum = 0;
    double max = 0;
    void add(double v)
    {
        ++n;
        sum += v;
        max = std::max(max, v);
    }
    double mean() const { return n ? sum / n : 0; }
};

// Times every row it paints; a row whose picture had to be read from the catalogue is cold.
class TimedDelegate final : public RowDelegate {
public:
    // The clock starts at construction; request times and ready times are both read from it, so
    // their difference is the latency.
    TimedDelegate(const LayoutMetrics &m, PictureCache &cache)
        : RowDelegate(m, &cache), m_cache(cache)
    {
        m_clock.start();
        // Only ids this delegate recorded as requested are counted, and each is erased after its
        // first pictureReady, so a later signal for the same id is ignored.
        QObject::connect(&cache, &PictureCache::pictureReady, &cache, [this](qint32 id) {
            const auto asked = requested.find(id);
            if (asked == requested.end())
                return;
            latencyMax = std::max(latencyMax, msSince(m_clock) - asked->second);
            latencySum += msSince(m_clock) - asked->second;
            ++latencies;
            requested.erase(asked);
        });
    }

    // A row counts as cold when the cache's read count changes during the base paint, which means
    // this paint caused a picture read.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int reads = m_cache.readCount();
        QElapsedTimer t;
        t.start();
        const double cpu = bench::threadCpuMs();
        RowDelegate::paint(painter, option, index);
        const double ms = msSince(t);
        if (m_cache.readCount() != reads) {
            ++coldRows;
            coldRowMax = std::max(coldRowMax, ms);
            coldRowSum += ms;
            coldRowCpu.add(bench::threadCpuMs() - cpu);
            // The request is keyed by the node's img id; emplace keeps the earlier time if that id
            // is already pending.
            const auto *node =
                index.data(CatalogueModel::NodeDataRole).value<const CatalogueNodeData *>();
            if (node)
                requested.emplace(node->img, msSince(m_clock));
        }
    }

    void resetCounts()
    {
        coldRows = 0;
        coldRowMax = coldRowSum = 0;
        coldRowCpu = {};
        latencies = 0;
        latencyMax = latencySum = 0;
    }

    // These fields are mutable because paint is const.
    mutable int coldRows = 0;
    mutable double coldRowMax = 0;
    mutable double coldRowSum = 0;
    mutable Stat coldRowCpu;
    mutable std::map<qint32, double> requested;
    // The latency totals are changed only from the pictureReady handler.
    int latencies = 0;
    double latencyMax = 0;
    double latencySum = 0;

private:
    PictureCache &m_cache;
    QElapsedTimer m_clock;
};

// Times every paint of the rows, also those that a finished picture asks for.
class TimedTree final : public WhiskyTree {
public:
    explicit TimedTree(PictureCache &cache) : m_cache(cache) {}

    // Warm frames are those with no picture read; frames with a read add only to coldMax and to
    // count.
    struct Frames {
        int count = 0;
        int warm = 0;
        double warmMax = 0;
        double warmSum = 0;
        double coldMax = 0;
        Stat warmCpu;
    } frames;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const int reads = m_cache.readCount();
        QElapsedTimer t;
        t.start();
        const double cpu = bench::threadCpuMs();
        WhiskyTree::paintEvent(event);
        const double ms = msSince(t);
        ++frames.count;
        // Frame CPU time is only gathered for warm frames, so cold reads don't mix into warmCpu.
        if (m_cache.readCount() == reads) {
            frames.warmCpu.add(bench::threadCpuMs() - cpu);
            ++frames.warm;
            frames.warmMax = std::max(frames.warmMax, ms);
            frames.warmSum += ms;
        } else {
            frames.coldMax = std::max(frames.coldMax, ms);
        }
    }

private:
    PictureCache &m_cache;
};

// Lets the event loop run until `ms` have passed since `t` started (finished decodes repaint).
void runUntil(const QElapsedTimer &t, int ms)
{
    // Each wait is capped at the time left; for example, a 16 ms frame that took 10 ms to paint
    // leaves about 6 ms for events such as finished decodes.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms - int(t.elapsed()));
}

void settle(PictureCache &cache)
{
    // Waits while the cache is still decoding, waking at least every 50 ms, then runs one more
    // pass for any repaint posted by the last decode.
    while (cache.isDecoding())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

// Scrolls from `from` to `to` one wheel step a frame, a frame every 16 ms.
void scroll(TimedTree &tree, int from, int to)
{
    QScrollBar *bar = tree.verticalScrollBar();
    // The sign of the step follows the direction, so the same loop scrolls both down and up.
    const int step = from <= to ? WheelStep : -WheelStep;
    for (int v = from;; v += step) {
        // The last step is clamped to `to`; with a step of 45 from 0 to 100 the values are 0, 45,
        // 90, 100.
        if ((step > 0 && v > to) || (step < 0 && v < to))
            v = to;
        QElapsedTimer frame;
        frame.start();
        bar->setValue(v);
        // repaint() paints right away, so the paint falls inside the frame and is timed by
        // TimedTree.
        tree.viewport()->repaint();
        runUntil(frame, FrameMs);
        // Stops only after `to` itself has been painted.
        if (v == to)
            break;
    }
}

int visibleRows(WhiskyTree &tree)
{
    // Counts from the row at the top-left of the viewport down to the first row starting below the
    // bottom edge, so a partly shown last row is included.
    int n = 0;
    for (QModelIndex i = tree.indexAt(QPoint(1, 1));
         i.isValid() && tree.visualRect(i).top() < tree.viewport()->height();
         i = tree.indexBelow(i))
        ++n;
    return n;
}

void reportScroll(const QString &pass, TimedTree &tree, TimedDelegate &delegate)
{
    const auto &f = tree.frames;
    bench::report(pass + QStringLiteral(": frames painted"), f.count, "frames");
    bench::report(pass + QStringLiteral(": warm frames"), f.warm, "frames");
    bench::report(pass + QStringLiteral(": warm frame, mean"), f.warm ? f.warmSum / f.warm : 0,
                  "ms");
    bench::report(pass + QStringLiteral(": warm frame, worst"), f.warmMax, "ms");
    bench::report(pass + QStringLiteral(": warm frame CPU, mean"), f.warmCpu.mean(), "ms");
    bench::report(pass + QStringLiteral(": warm frame CPU, worst"), f.warmCpu.max, "ms");
    bench::report(pass + QStringLiteral(": frame with a cold row, worst"), f.coldMax, "ms");
    bench::report(pass + QStringLiteral(": cold rows (picture read)"), delegate.coldRows, "rows");
    bench::report(pass + QStringLiteral(": cold row, mean"),
                  delegate.coldRows ? delegate.coldRowSum / delegate.coldRows : 0, "ms");
    bench::report(pass + QStringLiteral(": cold row, worst"), delegate.coldRowMax, "ms");
    bench::report(pass + QStringLiteral(": cold row CPU, mean"), delegate.coldRowCpu.mean(), "ms");
    bench::report(pass + QStringLiteral(": cold row CPU, worst"), delegate.coldRowCpu.max, "ms");
    bench::report(pass + QStringLiteral(": read to thumbnail shown, mean"),
                  delegate.latencies ? delegate.latencySum / delegate.latencies : 0, "ms");
    bench::report(pass + QStringLiteral(": read to thumbnail shown, worst"), delegate.latencyMax,
                  "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    // A QApplication is needed because the bench shows real widgets.
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bench::CatalogueSpec spec;
    spec.records = 1000;
    spec.pictureShare = 1.0;
    spec.pictureWidth = 4000; // 12 megapixels
    spec.pictureHeight = 3000;
    QString screenshot;
    QString folder;
    for (int i = 0; i < args.size(); ++i) {
        // A flag given last without its value falls through to the else branch and is taken as the
        // folder.
        if (args[i] == QLatin1String("--records") && i + 1 < args.size())
            spec.records = args[++i].toInt();
        else if (args[i] == QLatin1String("--share") && i + 1 < args.size())
            spec.pictureShare = args[++i].toDouble();
        else if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else
            folder = args[i];
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    // A catalogue made once per folder and spec is reused by later runs.
    const QString path = QDir(folder).filePath(
        QStringLiteral("paint_%1_%2.wdb").arg(spec.records).arg(spec.pictureShare));
    if (!QFileInfo::exists(path)) {
        QElapsedTimer t;
        t.start();
        bench::makeCatalogue(path, spec);
        bench::report(QStringLiteral("make catalogue (%1 records, %2 with 4000x3000 JPEG)")
                          .arg(spec.records)
                          .arg(spec.pictureShare),
                      double(t.elapsed()) / 1000, "s");
    }
    bench::report(QStringLiteral("catalogue file"), double(QFileInfo(path).size()) / (1024 * 1024),
                  "MB");

    db::CatalogueSession session;
    db::OpenCatalogueFile(session, path, bench::SchemaVersion, bench::Credentials);
    // The model is filled before the tree is given it.
    CatalogueModel model(session);
    model.RefreshCatalogue();

    {
        // One picture at a time on this thread: reading it, and decoding it to a thumbnail.
        Stat read, readCpu, decode, decodeCpu;
        // Picture ids 1 to 12 are read and then decoded one after the other on this thread, with
        // no cache involved; decoding reduces to the thumbnail width, then smooth-scales to
        // exactly ShrinkWidth.
        for (qint32 id = 1; id <= 12; ++id) {
            QElapsedTimer t;
            t.start();
            double cpu = bench::threadCpuMs();
            const QByteArray data = db::LoadPicture(session, id);
            read.add(msSince(t));
            readCpu.add(bench::threadCpuMs() - cpu);
            t.restart();
            cpu = bench::threadCpuMs();
            QImage picture;
            DecodePictureReduced(data, QSize(PictureCache::ShrinkWidth, 1), picture);
            picture = picture.scaledToWidth(PictureCache::ShrinkWidth, Qt::SmoothTransformation);
            decode.add(msSince(t));
            decodeCpu.add(bench::threadCpuMs() - cpu);
        }
        bench::report(QStringLiteral("read one picture (about 2.5 MB), mean"), read.mean(), "ms");
        bench::report(QStringLiteral("read one picture, CPU mean"), readCpu.mean(), "ms");
        bench::report(QStringLiteral("decode a 12 MP JPEG to a thumbnail, mean"), decode.mean(),
                      "ms");
        bench::report(QStringLiteral("decode a 12 MP JPEG to a thumbnail, CPU mean"),
                      decodeCpu.mean(), "ms");
        bench::report(QStringLiteral("decode a 12 MP JPEG to a thumbnail, CPU worst"),
                      decodeCpu.max, "ms");
    }

    const LayoutMetrics metrics = InitLayoutMetrics();
    // The cache loads pictures through the same session that the model reads.
    PictureCache cache([&session](qint32 id) { return db::LoadPicture(session, id); });
    TimedTree tree(cache);
    TimedDelegate delegate(metrics, cache);
    tree.setCatalogueModel(&model);
    tree.setItemDelegate(&delegate);
    // Rows are measured by the delegate that paints them.
    tree.setRowMeasure(delegate.rowMeasure());
    tree.resize(1000, 800);
    tree.show();
    // Row heights are settled before counting, so visibleRows and the per-row figures divide by
    // the final number of rows on screen.
    tree.settleAllHeights();
    QApplication::processEvents();
    const int rows = visibleRows(tree);
    bench::report(QStringLiteral("rows in the tree"), model.rowCount(), "rows");
    bench::report(QStringLiteral("rows on one screen (1000 x 800)"), rows, "rows");

    // One screen at the top: cold (reads, decodes in the background), then warm.
    cache.clear();
    delegate.resetCounts();
    QElapsedTimer t;
    t.start();
    tree.viewport()->repaint();
    const double cold = msSince(t);
    settle(cache);
    const double shown = msSince(t);
    // For example, 120 ms of cold paint over 12 rows gives 10 ms per row.
    bench::report(QStringLiteral("one screen cold, per row (user-interface thread)"), cold / rows,
                  "ms");
    bench::report(QStringLiteral("one screen cold, until every thumbnail shows"), shown, "ms");
    bench::report(QStringLiteral("one screen warm, per row"),
                  bench::medianMs(21, [&tree] { tree.viewport()->repaint(); }) / rows, "ms");
    {
        // The same 21 warm repaints, measured as CPU time on this thread divided by 21 and by the
        // row count.
        const double cpu = bench::threadCpuMs();
        for (int i = 0; i < 21; ++i)
            tree.viewport()->repaint();
        bench::report(QStringLiteral("one screen warm, CPU per row"),
                      (bench::threadCpuMs() - cpu) / 21 / rows, "ms");
    }
    // With background decoding off, each picture is decoded inside the paint; it is turned back on
    // right after this measurement.
    cache.setBackgroundDecoding(false);
    cache.clear();
    t.restart();
    tree.viewport()->repaint();
    bench::report(QStringLiteral("one screen cold, decoding in the paint, per row"),
                  msSince(t) / rows, "ms");
    cache.setBackgroundDecoding(true);

    // Down through every row with a cold cache, then back up.
    cache.clear();
    delegate.resetCounts();
    tree.frames = {};
    // The scroll bar's maximum is read after the heights are settled, so the pass reaches the last
    // row.
    const int bottom = tree.verticalScrollBar()->maximum();
    scroll(tree, 0, bottom);
    settle(cache);
    reportScroll(QStringLiteral("scroll down, cold cache"), tree, delegate);
    delegate.resetCounts();
    tree.frames = {};
    // The way back starts from the cache as the downward pass left it, without clearing it.
    scroll(tree, bottom, 0);
    settle(cache);
    reportScroll(QStringLiteral("scroll back up"), tree, delegate);
    bench::report(QStringLiteral("pictures decoded in all"), cache.decodeCount(), "pictures");
    bench::report(QStringLiteral("thumbnail cache peak"), double(cache.peakBytes()) / (1024 * 1024),
                  "MB");
    bench::report(QStringLiteral("thumbnail cache budget"),
                  double(cache.byteBudget()) / (1024 * 1024), "MB");
    bench::report(QStringLiteral("process peak RSS"), double(bench::peakRssKb()) / 1024, "MB");

    if (!screenshot.isEmpty()) {
        // The window is scrolled to the top and row 1 is selected; after settling, 300 ms more
        // lets late repaints land before the capture.
        tree.verticalScrollBar()->setValue(0);
        tree.setCurrentIndex(model.index(1, 0));
        QApplication::processEvents();
        settle(cache);
        QElapsedTimer wait;
        wait.start();
        runUntil(wait, 300);
        QScreen *screen =
            tree.windowHandle() ? tree.windowHandle()->screen() : QGuiApplication::primaryScreen();
        // grabWindow(0) captures the whole screen, which is then cropped to the tree's frame
        // geometry.
        const QPixmap shot = screen->grabWindow(0).copy(tree.frameGeometry());
        std::printf("screenshot %s: %s\n", qPrintable(screenshot),
                    shot.save(screenshot) ? "saved" : "failed");
    }
    return 0;
}
