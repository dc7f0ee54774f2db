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
    const db::CatalogueGuard guard(s.CatalogueDb);
    QString path;
    DuplicateChoice duplicates = DuplicateChoice::ImportAnyway;
    for (;;) {
        {
            TcsvConfigForm form(parent);
            form.setSettings(settings, CsvImportFieldCount);
            form.FileEdit->setText(path);
            if (form.exec() != QDialog::Accepted)
                return std::nullopt;
            settings = form.settings();
            path = form.fileName();
        }
        guard.check();
        if (!QFileInfo(path).isFile() ||
            (settings.csvDelimiter.isNull() && settings.csvQualifier.isNull()))
            return std::nullopt;
        // The preview compares with the catalogue the import will write to: pending work is
        // committed now, as the import would commit it.
        s.MainTransaction.commit();
        const CsvSettings chosen = settings;
        TImportPreviewDlg preview(
            [&](DuplicateChoice d) { return std::make_unique<ImportPreview>(s, chosen, path, d); },
            {DuplicateChoice::ImportAnyway, DuplicateChoice::Skip}, parent);
        const int answer = preview.exec();
        if (answer == TImportPreviewDlg::BackResult)
            continue;
        if (answer != QDialog::Accepted)
            return std::nullopt;
        duplicates = preview.duplicates();
        break;
    }
    guard.check();
    dialogfolders::Remember(dialogfolders::Kind::Exchange, QFileInfo(path).absoluteFilePath());
    ProgressDialogReporter progress(parent);
    const CsvImportResult result = ImportCsv(s, settings, path, &progress, duplicates);
    if (!result.started || result.cancelled)
        return std::nullopt;
    if (result.droppedControls > 0)
        QMessageBox::information(parent, QCoreApplication::applicationName(),
                                 ControlCharactersNote(result.droppedControls));
    return result.tally;
}

} // namespace exchange
