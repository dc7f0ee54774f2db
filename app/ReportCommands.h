#pragma once

#include <ReportData.h>

#include <QObject>
#include <memory>

class QAction;
class QMenu;
class QPrintPreviewDialog;
class QPrinter;
class TWhiskyMain;

// File > Print... and File > Export PDF...: a report of what the window shows, with its search,
// filters, sort and grouping. Reading and drawing show progress with Cancel.
class ReportCommands final : public QObject {
    Q_OBJECT
public:
    explicit ReportCommands(TWhiskyMain &window);
    ~ReportCommands() override;

    void addTo(QMenu *file);
    QAction *PrintAct = nullptr;
    QAction *ExportPdfAct = nullptr;

    void PrintActExecute();
    void ExportPdfActExecute();

    // The preview of the current view, not yet shown; null when reading was cancelled.
    std::unique_ptr<QPrintPreviewDialog> createPreview();
    // Writes the current view to `path`; false when cancelled. Throws report::ReportError.
    bool exportPdf(const QString &path, const report::ReportOptions &options);

    const report::ReportOptions &options() const { return m_options; }
    void setOptions(const report::ReportOptions &options) { m_options = options; }

private:
    // Reads the records anew (with their notes when `notes`); false when cancelled.
    bool read(bool notes);

    TWhiskyMain &m_window;
    report::ReportOptions m_options;
    report::ReportData m_data;
    bool m_notesRead = false;
    std::unique_ptr<QPrinter> m_printer; // outlives every preview, keeps the user's choices
};
