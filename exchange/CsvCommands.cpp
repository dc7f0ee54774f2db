#include "CsvCommands.h"

#include "CatalogueField.h"
#include "CatalogueGuard.h"
#include "CatalogueSession.h"
#include "CsvConfigForm.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "CsvRecordWriter.h"
#include "ImportNotes.h"
#include "ProgressDialog.h"
#include "ProgressReporter.h"

#include <DialogFolders.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

namespace exchange {

namespace {

QString charText(QChar c) { return c.isNull() ? QString() : QString(c); }

// The hourglass for the length of one export, restored also when it fails.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

int fieldByName(const QString &name)
{
    for (int f = 0; f < CatalogueFieldCount; ++f)
        if (name == QLatin1String(catalogueField(f).displayName))
            return f;
    return -1;
}

} // namespace

void FillCsvForm(TcsvConfigForm &form, const CsvSettings &settings, int offered)
{
    form.CatList->clear();
    for (int f = 0; f < offered && f < CatalogueFieldCount; ++f)
        form.CatList->addItem(QLatin1String(catalogueField(f).displayName));
    form.SelList->clear();
    for (int f : UsableCsvFields(settings.csvFields))
        form.SelList->addItem(QLatin1String(catalogueField(f).displayName));
    form.DelimEdit->setText(charText(settings.csvDelimiter));
    form.QualEdit->setText(charText(settings.csvQualifier));
    form.IgnoreCheck->setChecked(settings.csvIgnoreHead);
}

QString ReadCsvForm(const TcsvConfigForm &form, CsvSettings &settings)
{
    settings.csvDelimiter = form.Delimiter();
    settings.csvQualifier = form.Qualifier();
    settings.csvIgnoreHead = form.IgnoreCheck->isChecked();
    settings.csvFields.clear();
    for (int i = 0; i < form.SelList->count(); ++i) {
        const QString name = form.SelList->item(i)->text();
        const QList<QListWidgetItem *> offered = form.CatList->findItems(name, Qt::MatchExactly);
        const int field =
            offered.isEmpty() ? fieldByName(name) : form.CatList->row(offered.front());
        if (field >= 0)
            settings.csvFields << field;
    }
    return form.FileEdit->text();
}

void ExporttoCSVfile1Click(QWidget *parent, db::CatalogueSession &s, const ViewChoices &choices,
                           CsvSettings &settings)
{
    QString path;
    {
        TcsvConfigForm form(parent);
        form.setWindowTitle(QStringLiteral("CSV Export"));
        form.IgnoreCheck->setText(QStringLiteral("Add header"));
        FillCsvForm(form, settings, CatalogueFieldCount);
        if (form.exec() != QDialog::Accepted)
            return;
        path = ReadCsvForm(form, settings);
    }
    BusyCursor busy;
    ProgressDialogReporter progress(parent);
    ExportCsv(s, choices, settings, path, &progress);
}

std::optional<qint64> CSVImportActExecute(QWidget *parent, db::CatalogueSession &s,
                                          CsvSettings &settings)
{
    const db::CatalogueGuard guard(s.CatalogueDb);
    QString path;
    {
        TcsvConfigForm form(parent);
        FillCsvForm(form, settings, CsvImportFieldCount);
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        path = ReadCsvForm(form, settings);
    }
    guard.check();
    dialogfolders::Remember(dialogfolders::Kind::Exchange, QFileInfo(path).absoluteFilePath());
    ProgressDialogReporter progress(parent);
    const CsvImportResult result = ImportCsv(s, settings, path, &progress);
    if (!result.started || result.cancelled)
        return std::nullopt;
    if (result.droppedControls > 0)
        QMessageBox::information(parent, QCoreApplication::applicationName(),
                                 ControlCharactersNote(result.droppedControls));
    return result.records;
}

} // namespace exchange
