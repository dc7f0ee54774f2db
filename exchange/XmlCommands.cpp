/*
 * Runs the XML export and import commands. Each command first shows its dialogs, then does the
 * file work under an hourglass cursor with a progress dialog, and reports dropped control
 * characters after both are gone. The import goes back and forth between its settings dialog and
 * the preview until the user imports or cancels. It checks the catalogue guard after the dialogs
 * and only then reads the file for real, with the duplicate choice the preview returned.
 */
#include "XmlCommands.h"

#include "CatalogueGuard.h"
#include "CatalogueSession.h"
#include "ImportNotes.h"
#include "ImportPreview.h"
#include "ImportPreviewDlg.h"
#include "ProgressDialog.h"
#include "ProgressReporter.h"
#include "XmlConfigForm.h"
#include "XmlExport.h"
#include "XmlImport.h"

#include <DialogFolders.h>

#include <QFileDialog>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace exchange {

namespace {

// The hourglass for the length of a command, restored also when it fails.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

// The dialog opens on the current FileName, and the chosen name is stored back only on acceptance,
// so a cancelled dialog keeps the previous one.
bool XmlExportDialog::execute(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile); // the folder must exist; overwriting is confirmed
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setNameFilters({QStringLiteral("XML Files (*.xml)"), QStringLiteral("All files (*.*)")});
    dialogfolders::Prepare(dialog, dialogfolders::Kind::Exchange, FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    dialogfolders::Remember(dialogfolders::Kind::Exchange, FileName);
    return true;
}

void ExporttoXML1Click(QWidget *parent, db::CatalogueSession &s, const ViewChoices &choices,
                       XmlExportDialog &ExportDialog, bool bottles)
{
    if (!ExportDialog.execute(parent))
        return;
    // Read after the inner block closes, so the progress dialog and the cursor are gone before any
    // message box appears.
    qint64 leftOut = 0;
    {
        BusyCursor busy;
        ProgressDialogReporter progress(parent);
        ExportXmlFile(s, choices, ExportDialog.FileName, &progress, &leftOut, bottles);
    }
    if (leftOut > 0)
        QMessageBox::information(
            parent, QCoreApplication::applicationName(),
            QStringLiteral("The file was written. %1 control character(s) that XML cannot carry "
                           "were left out of its texts.")
                .arg(leftOut));
}

std::optional<ImportTally> ImportfromXMLfile1Click(QWidget *parent, db::CatalogueSession &s,
                                                   XmlFieldValues &xmlFields)
{
    const db::CatalogueGuard guard(s.CatalogueDb);
    TxmlConfigForm xmlConfigForm(parent);
    xmlConfigForm.setModes(xmlFields);
    // Replaced by the preview's answer on every pass. Because the loop breaks only on Import, the
    // value used for the import is always the one the preview returned.
    DuplicateChoice duplicates = DuplicateChoice::Merge;
    for (;;) {
        if (xmlConfigForm.exec() != QDialog::Accepted)
            return std::nullopt;
        guard.check();
        xmlFields = xmlConfigForm.modes();
        const XmlImportModes modes = XmlImportModesOf(xmlFields);
        const QString path = xmlConfigForm.fileName();
        // The lambda holds `modes` and `path` by reference. They live for this pass of the loop,
        // and the preview runs and ends within it. Merge is listed first, so it is preselected.
        const PreviewAnswer answer = RunImportPreview(
            parent, s,
            [&](DuplicateChoice d) { return std::make_unique<ImportPreview>(s, modes, path, d); },
            {DuplicateChoice::Merge, DuplicateChoice::Skip, DuplicateChoice::ImportAnyway});
        if (answer.kind == PreviewAnswer::Cancel)
            return std::nullopt;
        duplicates = answer.duplicates;
        // "Back" leaves the loop running, so the settings dialog opens again with the modes and
        // file name it already had.
        if (answer.kind == PreviewAnswer::Import)
            break;
    }
    guard.check();
    dialogfolders::Remember(dialogfolders::Kind::Exchange, xmlConfigForm.fileName());
    XmlImportResult result;
    {
        BusyCursor busy;
        ProgressDialogReporter progress(parent);
        // The modes and the file name are taken again from the settings of the last accepted pass,
        // the same ones the preview read.
        result = ImportXmlFile(s, XmlImportModesOf(xmlFields), xmlConfigForm.fileName(), &progress,
                               duplicates);
    }
    // A cancelled import gives no tally, just as a cancelled dialog does, so the caller neither
    // refreshes the view nor reports anything.
    if (result.cancelled)
        return std::nullopt;
    if (result.droppedControls > 0)
        QMessageBox::information(parent, QCoreApplication::applicationName(),
                                 ControlCharactersNote(result.droppedControls));
    return result.tally;
}

} // namespace exchange
