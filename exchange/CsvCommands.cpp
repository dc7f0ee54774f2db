/*
 * Runs the CSV export and import commands. Each shows TcsvConfigForm, keeps the chosen settings in
 * the caller's CsvSettings and hands the work to ExportCsv or ImportCsv with a progress dialog.
 * The import loops between the form and the preview until the user imports or cancels, carrying
 * the path and the duplicate choice from round to round.
 */
#include "CsvCommands.h"

#include "CatalogueField.h"
#include "CatalogueGuard.h"
#include "CatalogueSession.h"
#include "CsvConfigForm.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "CsvRecordWriter.h"
#include "ImportNotes.h"
#include "ImportPreview.h"
#include "ImportPreviewDlg.h"
#include "ProgressDialog.h"
#include "ProgressReporter.h"

#include <DialogFolders.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace exchange {

namespace {

// The hourglass for the length of one export, restored also when it fails.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void ExporttoCSVfile1Click(QWidget *parent, db::CatalogueSession &s, const ViewChoices &choices,
                           CsvSettings &settings)
{
    QString path;
    {
        TcsvConfigForm form(parent);
        form.setForExport();
        form.setSettings(settings, CatalogueFieldCount);
        if (form.exec() != QDialog::Accepted)
            return;
        settings = form.settings();
        path = form.fileName();
    }
    BusyCursor busy;
    ProgressDialogReporter progress(parent);
    ExportCsv(s, choices, settings, path, &progress);
}

std::optional<ImportTally> CSVImportActExecute(QWidget *parent, db::CatalogueSession &s,
                                               CsvSettings &settings)
{
    // The guard is checked after each modal dialog closes, before the catalogue is used again.
    const db::CatalogueGuard guard(s.CatalogueDb);
    QString path;
    DuplicateChoice duplicates = DuplicateChoice::ImportAnyway;
    for (;;) {
        {
            TcsvConfigForm form(parent);
            form.setSettings(settings, CsvImportFieldCount);
            // Empty on the first round; after "Back" the form shows the file chosen before.
            form.FileEdit->setText(path);
            if (form.exec() != QDialog::Accepted)
                return std::nullopt;
            settings = form.settings();
            path = form.fileName();
        }
        guard.check();
        // Ends without a message when the path is no existing file or neither delimiter nor
        // qualifier was given.
        if (!QFileInfo(path).isFile() ||
            (settings.csvDelimiter.isNull() && settings.csvQualifier.isNull()))
            return std::nullopt;
        // A const copy, so every preview the factory builds reads this round's settings.
        const CsvSettings chosen = settings;
        const PreviewAnswer answer = RunImportPreview(
            parent, s,
            [&](DuplicateChoice d) { return std::make_unique<ImportPreview>(s, chosen, path, d); },
            {DuplicateChoice::ImportAnyway, DuplicateChoice::Skip});
        if (answer.kind == PreviewAnswer::Cancel)
            return std::nullopt;
        // Only the choice of the round that ends in Import reaches ImportCsv; Back keeps looping.
        duplicates = answer.duplicates;
        if (answer.kind == PreviewAnswer::Import)
            break;
    }
    guard.check();
    // The folder is remembered only once the import is about to run.
    dialogfolders::Remember(dialogfolders::Kind::Exchange, QFileInfo(path).absoluteFilePath());
    ProgressDialogReporter progress(parent);
    const CsvImportResult result = ImportCsv(s, settings, path, &progress, duplicates);
    // Nothing returned for an import that never started or was cancelled, so the caller reports
    // nothing.
    if (!result.started || result.cancelled)
        return std::nullopt;
    if (result.droppedControls > 0)
        QMessageBox::information(parent, QCoreApplication::applicationName(),
                                 ControlCharactersNote(result.droppedControls));
    return result.tally;
}

} // namespace exchange
