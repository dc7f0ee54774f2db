// report_bench [--shot FILE.png] [FOLDER]
// PDF reports as drammery-cli and File > Export PDF... write them: 10,000 records as an inventory
// (flat and grouped by distillery) and 1,000 records with 12-megapixel JPEG pictures as cards.
// Reading and writing each, wall and CPU time, pages and file size, and the peak memory. The
// catalogues are made once in FOLDER. With --shot the window's print preview of the cards is
// captured from the screen (run under xvfb-run for a real one).
#include "BenchSupport.h"
#include "CatalogueMaker.h"
#include "CatalogueSession.h"
#include "MainWindow.h"
#include "ReportCommands.h"

#include <ReportData.h>
#include <ReportPdf.h>
#include <ReportPictures.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Builds a catalogue in the folder only when its file is missing, so later runs reuse it. The name
// takes the record count and 12 when pictures are asked for, else 0: (10000, 0) gives
// report_10000_0.wdb and (1000, 1.0) gives report_1000_12.wdb.
QString catalogue(const QString &folder, int records, double pictureShare)
{
    const QString path = QDir(folder).filePath(
        QStringLiteral("report_%1_%2.wdb").arg(records).arg(pictureShare > 0 ? 12 : 0));
    if (!QFileInfo::exists(path)) {
        bench::CatalogueSpec spec;
        spec.records = records;
        spec.pictureShare = pictureShare;
        // 4000 by 3000 pixels is the 12 megapixels the name and the card label refer to.
        spec.pictureWidth = 4000;
        spec.pictureHeight = 3000;
        bench::makeCatalogue(path, spec);
    }
    return path;
}

// Each call opens its own session and times the read and the write separately. The CPU figures are
// differences of the whole process's CPU time around each step.
void measure(const QString &name, const QString &path, const ViewChoices &choices,
             const report::ReportOptions &options, const QString &out)
{
    auto session = bench::openCatalogue(path);
    report::ReportData data;
    data.title = report::CatalogueTitle(path);
    data.date = QDate::currentDate();
    QElapsedTimer t;
    double cpu = bench::processCpuMs();
    t.start();
    report::ReadReportData(session->CatalogueDb, choices,
                           options.layout == report::ReportLayout::Cards, nullptr, data);
    bench::report(name + QStringLiteral(" read wall"), bench::seconds(t) * 1000, "ms");
    bench::report(name + QStringLiteral(" read cpu"), bench::processCpuMs() - cpu, "ms");
    // The picture reader is built between the two timed steps, so its setup counts in neither
    // figure.
    report::PictureReader pictures(session->CatalogueDb);
    cpu = bench::processCpuMs();
    t.restart();
    report::WriteReportPdf(out, data, options, pictures.loader(), nullptr);
    bench::report(name + QStringLiteral(" write wall"), bench::seconds(t) * 1000, "ms");
    bench::report(name + QStringLiteral(" write cpu"), bench::processCpuMs() - cpu, "ms");
    // Bytes divided by 1024 gives KB.
    bench::report(name + QStringLiteral(" size"), double(QFileInfo(out).size()) / 1024, "KB");
    bench::report(name + QStringLiteral(" records"), data.total().records, "");
}

// The main window opens the catalogue as it would from its own command line. XDG_CONFIG_HOME
// points at an empty temporary folder, which is removed when the function returns.
void previewShot(const QString &path, const QString &shot)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    db::CatalogueSession session;
    TWhiskyMain w(session, {QStringLiteral("-open=") + path});
    w.show();
    w.reports()->setOptions({report::ReportLayout::Cards, false});
    const auto dialog = w.reports()->createPreview();
    dialog->resize(1100, 850);
    dialog->show();
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    QElapsedTimer t;
    t.start();
    // The loop waits up to 20 s, in event passes of at most 50 ms, for the preview widget to exist
    // and have pages. If it never appears, the loop runs the full 20 s and the page count is
    // reported as -1.
    while (t.elapsed() < 20000 && (!preview || preview->pageCount() == 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Extra passes let the pages finish painting before the grab.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QScreen *screen = dialog->screen();
    // grabWindow(0) takes the whole screen. Cropping it to the frame geometry keeps the dialog
    // together with its decorations.
    screen->grabWindow(0).copy(dialog->frameGeometry()).save(shot);
    bench::report(QStringLiteral("preview pages"), preview ? preview->pageCount() : -1, "");
    dialog->close();
    w.close();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString shot;
    QString folder = QDir::temp().filePath(QStringLiteral("drammery-bench"));
    // Any argument other than --shot and its value becomes the folder, so the last one wins. A
    // trailing --shot with no value is also taken as the folder.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--shot") && i + 1 < args.size())
            shot = args[++i];
        else
            folder = args[i];
    }
    QDir().mkpath(folder);
    // The PDFs go to a temporary folder that is deleted on exit, unlike the catalogues.
    QTemporaryDir out;
    try {
        const QString inventory = catalogue(folder, 10000, 0);
        const QString photos = catalogue(folder, 1000, 1.0);
        ViewChoices grouped;
        grouped.GroupField = 16; // Distillery
        measure(QStringLiteral("inventory 10000"), inventory, {}, {},
                out.filePath(QStringLiteral("inventory.pdf")));
        measure(QStringLiteral("inventory 10000 grouped"), inventory, grouped, {},
                out.filePath(QStringLiteral("grouped.pdf")));
        measure(QStringLiteral("cards 1000 with 12 MP pictures"), photos, {},
                {report::ReportLayout::Cards, false}, out.filePath(QStringLiteral("cards.pdf")));
        // Taken before the preview shot, so the peak covers the three reports only.
        bench::report(QStringLiteral("peak memory"), double(bench::peakRssKb()) / 1024, "MB");
        if (!shot.isEmpty())
            previewShot(photos, shot);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "report_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
