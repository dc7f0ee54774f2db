/*
 * Builds the XML import settings dialog in code and converts between its three-state field items
 * and XmlFieldValues. The conversion goes by position: setModes fills the items from the values
 * and modes reads them back. The "all" buttons set every item at once. The file edit enables OK,
 * and Browse fills the edit from an open-file dialog.
 */
#include "XmlConfigForm.h"

#include <DialogFolders.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace exchange {

namespace {

// Each mode maps to one check state. DontImport, and any value the switch does not list, end as
// unchecked.
Qt::CheckState StateOf(quint8 value)
{
    switch (XmlImportModeOf(value)) {
    case XmlImportMode::SetIfEmpty: return Qt::PartiallyChecked;
    case XmlImportMode::Overwrite: return Qt::Checked;
    case XmlImportMode::DontImport: break;
    }
    return Qt::Unchecked;
}

// The inverse of StateOf, so modes() gives back what setModes was given. Unchecked, and any state
// the switch does not list, become DontImport.
quint8 ValueOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::PartiallyChecked: return quint8(XmlImportMode::SetIfEmpty);
    case Qt::Checked: return quint8(XmlImportMode::Overwrite);
    case Qt::Unchecked: break;
    }
    return quint8(XmlImportMode::DontImport);
}

QCheckBox *LegendBox(const QString &caption, Qt::CheckState state)
{
    auto *box = new QCheckBox(caption);
    // Only the box that shows the grayed look needs to be tristate to display it. The legend only
    // illustrates the three states and is disabled below, so it cannot be clicked.
    box->setTristate(state == Qt::PartiallyChecked);
    box->setCheckState(state);
    return box;
}

} // namespace

TxmlConfigForm::TxmlConfigForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xmlConfigForm"));
    setWindowTitle(QStringLiteral("XML Import"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(391, 479);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeFieldGroup(), 1);
    layout->addWidget(makeFileGroup());
    OKBtn = new QPushButton(QStringLiteral("&OK"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // These connections need the widgets that makeFieldGroup and makeFileGroup created, so they
    // come after the layout is built.
    connect(OverwriteBtn, &QPushButton::clicked, this, &TxmlConfigForm::OverwriteBtnClick);
    connect(SetIfExmptyBtn, &QPushButton::clicked, this, &TxmlConfigForm::SetIfExmptyBtnClick);
    connect(FileEdit, &QLineEdit::textChanged, this, &TxmlConfigForm::FileEditChange);
    connect(Button1, &QPushButton::clicked, this, &TxmlConfigForm::Button1Click);
    // Called once by hand, so OK starts disabled while the edit is empty; the signal only fires on
    // later changes.
    FileEditChange();
}

QGroupBox *TxmlConfigForm::makeFieldGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Fields to import"));
    group->setObjectName(QStringLiteral("GroupBox2"));
    FieldList = new QListWidget;
    FieldList->setFixedSize(180, 333);
    // Without the user-tristate flag a click turns grayed into checked and toggles the other two,
    // so the grayed state can only be set by the button below.
    for (const QString &name : XmlImportListNames()) {
        auto *item = new QListWidgetItem(name, FieldList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every field starts grayed until setModes gives the real values.
        item->setCheckState(Qt::PartiallyChecked);
    }

    auto *legend = new QWidget;
    legend->setObjectName(QStringLiteral("Panel1"));
    auto *legendLayout = new QVBoxLayout(legend);
    legendLayout->addWidget(LegendBox(QStringLiteral("Overwrite"), Qt::Checked));
    legendLayout->addWidget(LegendBox(QStringLiteral("Set if empty"), Qt::PartiallyChecked));
    legendLayout->addWidget(LegendBox(QStringLiteral("Don't import"), Qt::Unchecked));
    legend->setEnabled(false);

    OverwriteBtn = new QPushButton(QStringLiteral("Overwrite all"));
    SetIfExmptyBtn = new QPushButton(QStringLiteral("Set if empty all"));
    auto *right = new QVBoxLayout;
    right->addWidget(legend);
    right->addStretch();
    right->addWidget(OverwriteBtn);
    right->addWidget(SetIfExmptyBtn);

    auto *layout = new QHBoxLayout(group);
    layout->addWidget(FieldList);
    layout->addLayout(right);
    return group;
}

QGroupBox *TxmlConfigForm::makeFileGroup()
{
    auto *group = new QGroupBox(QStringLiteral("File"));
    group->setObjectName(QStringLiteral("GroupBox1"));
    FileEdit = new QLineEdit;
    Button1 = new QPushButton(QStringLiteral("Browse"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(FileEdit, 1);
    layout->addWidget(Button1);
    return group;
}

void TxmlConfigForm::setModes(const XmlFieldValues &values)
{
    // The item's row is the index into XmlFieldValues. Only as many entries as there are list
    // items are read, so the array must hold at least that many.
    for (int i = 0; i < FieldList->count(); ++i)
        FieldList->item(i)->setCheckState(StateOf(values[size_t(i)]));
}

XmlFieldValues TxmlConfigForm::modes() const
{
    // Value-initialized, so any entry past the list's count keeps that value rather than a read
    // mode.
    XmlFieldValues values{};
    for (int i = 0; i < FieldList->count(); ++i)
        values[size_t(i)] = ValueOf(FieldList->item(i)->checkState());
    return values;
}

QString TxmlConfigForm::fileName() const { return FileEdit->text(); }

void TxmlConfigForm::setFileName(const QString &name) { FileEdit->setText(name); }

void TxmlConfigForm::setAll(Qt::CheckState state)
{
    // Used by both "all" buttons. The buttons can set grayed even though a click on an item never
    // produces it.
    for (int i = 0; i < FieldList->count(); ++i)
        FieldList->item(i)->setCheckState(state);
}

void TxmlConfigForm::OverwriteBtnClick() { setAll(Qt::Checked); }

void TxmlConfigForm::SetIfExmptyBtnClick() { setAll(Qt::PartiallyChecked); }

// Only a completely empty name disables OK; a name of spaces still enables it and is not checked
// here.
void TxmlConfigForm::FileEditChange() { OKBtn->setEnabled(!FileEdit->text().isEmpty()); }

// Browse opens in the folder of the name already typed. The chosen file replaces the edit's text,
// which through textChanged also updates OK. The folder is remembered only when a file is
// accepted.
void TxmlConfigForm::Button1Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setNameFilters({QStringLiteral("XML Files (*.xml)"), QStringLiteral("All Files (*)")});
    dialogfolders::Prepare(dialog, dialogfolders::Kind::Exchange, FileEdit->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        FileEdit->setText(dialog.selectedFiles().constFirst());
        dialogfolders::Remember(dialogfolders::Kind::Exchange, FileEdit->text());
    }
}

} // namespace exchange
