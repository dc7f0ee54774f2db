/*
 * Builds the CSV settings dialog at fixed positions and wires its controls. CatList offers the
 * fields; the arrow buttons copy selected ones into SelList, remove selected ones or move the
 * current one, and SelList's order becomes the file's column order. setSettings fills the lists
 * from CsvSettings by display name, and settings() turns those names back into field numbers
 * through CsvFieldNamed. OK stays disabled until a delimiter and a file name are both given.
 */
#include "CsvConfigForm.h"

#include "CatalogueField.h"

#include <DialogFolders.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {

// Only the first character counts: "; ," gives ';', and an empty edit gives a null QChar, which
// settings() stores as no character.
QChar firstChar(const QLineEdit *edit)
{
    const QString text = edit->text();
    return text.isEmpty() ? QChar() : text.front();
}

// Absolute 25 by 25 geometry; the parent owns the button.
QToolButton *arrowButton(QWidget *parent, Qt::ArrowType arrow, int x, int y)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setGeometry(x, y, 25, 25);
    return b;
}

// The reverse of firstChar for showing a setting: a null character becomes an empty edit.
QString charText(QChar c) { return c.isNull() ? QString() : QString(c); }

} // namespace

TcsvConfigForm::TcsvConfigForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("csvConfigForm"));
    setWindowTitle(QStringLiteral("CSV Import"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(391, 433);

    CatList = new QListWidget(this);
    CatList->setGeometry(8, 8, 155, 226);
    CatList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AddBtn = arrowButton(this, Qt::RightArrow, 170, 88);
    DelBtn = arrowButton(this, Qt::LeftArrow, 170, 120);
    SelList = new QListWidget(this);
    SelList->setGeometry(202, 8, 155, 226);
    SelList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    UpBtn = arrowButton(this, Qt::UpArrow, 362, 88);
    DownBtn = arrowButton(this, Qt::DownArrow, 362, 120);

    OptsGroup = new QGroupBox(QStringLiteral("Options"), this);
    OptsGroup->setGeometry(8, 242, 375, 78);
    DelimLbl = new QLabel(QStringLiteral("Delimiter:"), OptsGroup);
    DelimLbl->setGeometry(12, 22, 84, 21);
    DelimEdit = new QLineEdit(OptsGroup);
    DelimEdit->setGeometry(100, 20, 40, 23);
    QualLbl = new QLabel(QStringLiteral("Text Qualifier:"), OptsGroup);
    QualLbl->setGeometry(12, 48, 84, 21);
    QualEdit = new QLineEdit(OptsGroup);
    QualEdit->setGeometry(100, 46, 40, 23);
    IgnoreCheck = new QCheckBox(QStringLiteral("Ignore header"), OptsGroup);
    IgnoreCheck->setGeometry(190, 21, 170, 21);

    GroupBox1 = new QGroupBox(QStringLiteral("File"), this);
    GroupBox1->setGeometry(8, 326, 375, 60);
    FileEdit = new QLineEdit(GroupBox1);
    FileEdit->setGeometry(12, 24, 268, 23);
    Button1 = new QPushButton(QStringLiteral("Browse"), GroupBox1);
    Button1->setGeometry(288, 23, 75, 25);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(226, 398, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setGeometry(308, 398, 75, 25);

    connect(AddBtn, &QToolButton::clicked, this, &TcsvConfigForm::AddBtnClick);
    connect(DelBtn, &QToolButton::clicked, this, &TcsvConfigForm::DelBtnClick);
    connect(UpBtn, &QToolButton::clicked, this, &TcsvConfigForm::UpBtnClick);
    connect(DownBtn, &QToolButton::clicked, this, &TcsvConfigForm::DownBtnClick);
    connect(Button1, &QPushButton::clicked, this, &TcsvConfigForm::Button1Click);
    connect(DelimEdit, &QLineEdit::textChanged, this, &TcsvConfigForm::DelimEditChange);
    connect(FileEdit, &QLineEdit::textChanged, this, &TcsvConfigForm::FileEditChange);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, after every widget exists, because UpdateOkBtn reads DelimEdit, FileEdit and
    // OKBtn.
    FormCreate();
}

void TcsvConfigForm::FormCreate()
{
    // textChanged fires only on later changes, so the button's first state is set here.
    UpdateOkBtn();
    // Over the window it belongs to, like every other dialog (Qt centres a parented dialog when it
    // shows); one without a window goes to the middle of the screen.
    if (parentWidget())
        return;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TcsvConfigForm::setForExport()
{
    setWindowTitle(QStringLiteral("CSV Export"));
    IgnoreCheck->setText(QStringLiteral("Add header"));
}

void TcsvConfigForm::setSettings(const exchange::CsvSettings &settings, int offered)
{
    CatList->clear();
    // An offered count above CatalogueFieldCount is clamped to it.
    for (int f = 0; f < offered && f < CatalogueFieldCount; ++f)
        CatList->addItem(exchange::CsvFieldName(f));
    // The bottle values after every catalogue field, so the rows above keep their numbers.
    for (int v = 0; v < db::BottleValueCount; ++v)
        CatList->addItem(exchange::CsvFieldName(db::csvFieldNumber(db::BottleValue(v))));
    SelList->clear();
    // Saved field numbers that are no CSV field are dropped before they are shown.
    for (int f : exchange::UsableCsvFields(settings.csvFields))
        SelList->addItem(exchange::CsvFieldName(f));
    DelimEdit->setText(charText(settings.csvDelimiter));
    QualEdit->setText(charText(settings.csvQualifier));
    IgnoreCheck->setChecked(settings.csvIgnoreHead);
}

exchange::CsvSettings TcsvConfigForm::settings() const
{
    exchange::CsvSettings settings;
    settings.csvDelimiter = Delimiter();
    settings.csvQualifier = Qualifier();
    settings.csvIgnoreHead = IgnoreCheck->isChecked();
    for (int i = 0; i < SelList->count(); ++i) {
        const QString name = SelList->item(i)->text();
        const int field = exchange::CsvFieldNamed(name);
        // A name no field has gives -1 and is skipped; a duplicated display name would map to its
        // first field.
        if (field >= 0)
            settings.csvFields << field;
    }
    return settings;
}

QString TcsvConfigForm::fileName() const { return FileEdit->text(); }

QChar TcsvConfigForm::Delimiter() const { return firstChar(DelimEdit); }

QChar TcsvConfigForm::Qualifier() const { return firstChar(QualEdit); }

void TcsvConfigForm::UpdateOkBtn()
{
    // The qualifier may stay empty; the delimiter and the file name may not.
    OKBtn->setEnabled(!Delimiter().isNull() && !FileEdit->text().isEmpty());
}

void TcsvConfigForm::DelimEditChange() { UpdateOkBtn(); }

void TcsvConfigForm::FileEditChange() { UpdateOkBtn(); }

void TcsvConfigForm::AddBtnClick()
{
    // Copies every selected field, not just the current one; an exact name match keeps each field
    // in SelList once.
    if (!CatList->currentItem())
        return;
    for (int i = 0; i < CatList->count(); ++i) {
        const QListWidgetItem *item = CatList->item(i);
        if (item->isSelected() && SelList->findItems(item->text(), Qt::MatchExactly).isEmpty())
            SelList->addItem(item->text());
    }
}

void TcsvConfigForm::DelBtnClick()
{
    if (!SelList->currentItem())
        return;
    // Every selected entry is removed, since deleting a QListWidgetItem takes it out of its list.
    qDeleteAll(SelList->selectedItems());
}

void TcsvConfigForm::moveCurrent(int step)
{
    const int row = SelList->currentRow();
    const int target = row + step;
    // Moves by one row; at either end nothing happens, e.g. Up on row 0 gives target -1.
    if (row < 0 || target < 0 || target >= SelList->count())
        return;
    QListWidgetItem *item = SelList->takeItem(row);
    SelList->insertItem(target, item);
    // Keeping the moved row current lets repeated clicks carry it further.
    SelList->setCurrentRow(target);
}

void TcsvConfigForm::UpBtnClick() { moveCurrent(-1); }

void TcsvConfigForm::DownBtnClick() { moveCurrent(1); }

void TcsvConfigForm::Button1Click()
{
    // Serves the export as well: no question before overwriting, and the file need not exist.
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With AnyFile a name that does not exist yet is accepted, which the export needs.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")});
    dialogfolders::Prepare(dialog, dialogfolders::Kind::Exchange, FileEdit->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The absolute path is stored and remembered; setText fires textChanged, which updates OK.
        FileEdit->setText(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
        dialogfolders::Remember(dialogfolders::Kind::Exchange, FileEdit->text());
    }
}
