/*
 * Builds the File menu's Print and Export PDF commands, which report what the main window's
 * catalogue view shows. Both go through read(), which commits the window's pending transaction,
 * then reads the records with progress into m_data. exportPdf() follows read() with a PDF writer.
 * createPreview() follows it with a preview dialog whose painter draws that same m_data. m_options
 * holds the layout and thumbnail choice; the save dialog's filter and the preview's own controls
 * both change it, so it carries over between commands. read() must succeed before anything is
 * drawn, because painting uses only m_data.
 */
#include "ReportCommands.h"

#include "Application.h"
#include "MainWindow.h"

#include <CatalogueModel.h>
#include <ProgressDialog.h>
#include <ReportPdf.h>
#include <ReportPictures.h>
#include <ReportRender.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The save dialog's filters name the layouts, in the order of Filters' options.
struct PdfChoice {
    const char *filter;
    report::ReportLayout layout;
    bool thumbnails;
};
// Each entry ties a save-dialog filter to one layout and thumbnail pair. ExportPdfActExecute
// matches the chosen filter text back to its entry, so every filter string must be distinct.
constexpr PdfChoice PdfChoices[] = {
    {"Inventory (*.pdf)", report::ReportLayout::Inventory, false},
    {"Inventory with thumbnails (*.pdf)", report::ReportLayout::Inventory, true},
    {"Cards (*.pdf)", report::ReportLayout::Cards, false},
};

} // namespace

// Parented to the window, so the window's destruction also deletes this object.
ReportCommands::ReportCommands(TWhiskyMain &window) : QObject(&window), m_window(window) {}

ReportCommands::~ReportCommands() = default;

void ReportCommands::addTo(QMenu *file)
{
    PrintAct = file->addAction(QStringLiteral("&Print\u2026"));
    PrintAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ExportPdfAct = file->addAction(QStringLiteral("Export &PDF\u2026"));
    // Each action runs its command inside DrammeryApplication::Guarded rather than calling it
    // directly from the signal.
    connect(PrintAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { PrintActExecute(); }); });
    connect(ExportPdfAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { ExportPdfActExecute(); }); });
}

// m_data and m_notesRead change only after a complete read, so a cancelled read keeps the previous
// data and returns false.
bool ReportCommands::read(bool notes)
{
    // What the window shows includes the quick edits waiting in the pending transaction; a
    // refill would commit them too before it reads.
    db::CatalogueSession &s = m_window.session();
    s.MainTransaction.commit();
    report::ReportData data;
    data.title = report::CatalogueTitle(m_window.FileName);
    data.date = QDate::currentDate();
    exchange::ProgressDialogReporter progress(&m_window);
    if (!report::ReadReportData(s.CatalogueDb, m_window.model()->viewChoices(), notes, &progress,
                                data))
        return false;
    m_data = std::move(data);
    m_notesRead = notes;
    return true;
}

bool ReportCommands::exportPdf(const QString &path, const report::ReportOptions &options)
{
    // Notes are read only for Cards, since only that layout needs them.
    if (!read(options.layout == report::ReportLayout::Cards))
        return false;
    report::PictureReader pictures(m_window.session().CatalogueDb);
    exchange::ProgressDialogReporter progress(&m_window);
    return report::WriteReportPdf(path, m_data, options, pictures.loader(), &progress) ==
           report::WriteResult::Written;
}

// Preselects the filter that matches m_options. For example, Inventory with thumbnails selects the
// second filter; if no entry matches, selected stays empty.
void ReportCommands::ExportPdfActExecute()
{
    QStringList filters;
    QString selected;
    for (const PdfChoice &c : PdfChoices) {
        filters << QLatin1String(c.filter);
        if (c.layout == m_options.layout && c.thumbnails == m_options.thumbnails)
            selected = filters.last();
    }
    const QString folder = m_window.folders().DocumentsFolder;
    const QString suggested =
        QDir(folder.isEmpty() ? QDir::homePath() : folder)
            .filePath(report::CatalogueTitle(m_window.FileName) + QStringLiteral(".pdf"));
    QString path = QFileDialog::getSaveFileName(&m_window, QStringLiteral("Export PDF"), suggested,
                                                filters.join(QLatin1String(";;")), &selected);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets ".pdf", so "cellar" is written as "cellar.pdf".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // The filter left selected in the dialog becomes the new m_options, even if the export below
    // is cancelled.
    for (const PdfChoice &c : PdfChoices)
        if (selected == QLatin1String(c.filter))
            m_options = {c.layout, c.thumbnails};
    if (exportPdf(path, m_options))
        m_window.statusBar()->showMessage(
            QStringLiteral("Report written to %1").arg(QDir::toNativeSeparators(path)),
            TWhiskyMain::ImportMessageMs);
}

std::unique_ptr<QPrintPreviewDialog> ReportCommands::createPreview()
{
    if (!read(m_options.layout == report::ReportLayout::Cards))
        return nullptr;
    // One printer is created on first use and reused, so its settings carry over to later
    // previews.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(m_data.title);
    auto dialog = std::make_unique<QPrintPreviewDialog>(m_printer.get(), &m_window);
    dialog->setWindowTitle(QStringLiteral("Print Preview"));
    QPrintPreviewDialog *owner = dialog.get();

    auto *choices = new QWidget(owner);
    auto *row = new QHBoxLayout(choices);
    row->setContentsMargins(8, 0, 8, 0);
    auto *label = new QLabel(QStringLiteral("&Layout:"), choices);
    auto *layout = new QComboBox(choices);
    layout->setObjectName(QStringLiteral("reportLayout"));
    layout->addItems({QStringLiteral("Inventory"), QStringLiteral("Cards")});
    // Index 1 is Cards and 0 is Inventory; the changed handler below relies on this order.
    layout->setCurrentIndex(m_options.layout == report::ReportLayout::Cards ? 1 : 0);
    label->setBuddy(layout);
    auto *thumbnails = new QCheckBox(QStringLiteral("&Thumbnails"), choices);
    thumbnails->setObjectName(QStringLiteral("reportThumbnails"));
    thumbnails->setChecked(m_options.thumbnails);
    thumbnails->setEnabled(m_options.layout == report::ReportLayout::Inventory);
    row->addWidget(label);
    row->addWidget(layout);
    row->addWidget(thumbnails);
    // The layout controls are added only when the dialog exposes a toolbar.
    if (auto *bar = owner->findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addWidget(choices);
    }

    auto *preview = owner->findChild<QPrintPreviewWidget *>();
    // Handles any change to either control. Switching to Cards without notes in memory starts a
    // new read with notes. If that read is cancelled, the combo goes back to Inventory with its
    // signals blocked, so the handler does not run again. m_options then records Inventory.
    const auto changed = [this, layout, thumbnails, preview] {
        const bool cards = layout->currentIndex() == 1;
        // Cards show the notes, which the inventory did not need to read.
        bool ready = !cards || m_notesRead;
        if (!ready)
            DrammeryApplication::Guarded([this, &ready] { ready = read(true); });
        if (!ready) {
            const QSignalBlocker still(layout);
            layout->setCurrentIndex(0);
        }
        m_options.layout =
            ready && cards ? report::ReportLayout::Cards : report::ReportLayout::Inventory;
        m_options.thumbnails = thumbnails->isChecked();
        thumbnails->setEnabled(m_options.layout == report::ReportLayout::Inventory);
        if (preview)
            preview->updatePreview();
    };
    connect(layout, &QComboBox::currentIndexChanged, this, changed);
    connect(thumbnails, &QCheckBox::toggled, this, changed);
    // The preview asks for a repaint for each updatePreview and for printing. Each time, the pages
    // are painted from the m_data and m_options current at that moment, with pictures read from
    // the catalogue database.
    connect(owner, &QPrintPreviewDialog::paintRequested, this, [this, owner](QPrinter *device) {
        DrammeryApplication::Guarded([this, owner, device] {
            report::PictureReader pictures(m_window.session().CatalogueDb);
            exchange::ProgressDialogReporter progress(owner);
            report::PaintReport(*device, m_data, m_options, pictures.loader(), &progress);
        });
    });
    return dialog;
}

void ReportCommands::PrintActExecute()
{
    // A cancelled read gives no dialog. Otherwise the dialog runs modally and is deleted when this
    // scope ends.
    if (const auto dialog = createPreview())
        dialog->exec();
}
