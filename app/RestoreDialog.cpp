/*
 * Shows a dialog for choosing a backup to restore and returns the chosen backup file's path. Each
 * listed backup becomes a row, and the row stores its file path as item data. accept() reads that
 * path from the current row. chooseOther() takes a file from an open dialog instead and closes the
 * dialog directly. A small helper keeps the Restore button and the default button in step with the
 * list's current item.
 */
#include "RestoreDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TRestoreDlg::TRestoreDlg(const std::vector<BackupEntry> &backups, const QString &otherFolder,
                         QWidget *parent)
    : QDialog(parent), m_otherFolder(otherFolder)
{
    setWindowTitle(QStringLiteral("Restore from backup"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Choose a backup. It is restored into a new catalogue file, checked and "
                       "opened; the open catalogue is not changed."),
        this));
    BackupList = new QTreeWidget(this);
    BackupList->setObjectName(QStringLiteral("BackupList"));
    BackupList->setRootIsDecorated(false);
    BackupList->setHeaderLabels({QStringLiteral("Catalogue"), QStringLiteral("Written"),
                                 QStringLiteral("Size"), QStringLiteral("Records")});
    const QLocale locale;
    for (const BackupEntry &e : backups) {
        auto *item = new QTreeWidgetItem(BackupList);
        item->setText(0, e.name);
        // The tooltip shows the file path, preceded on its own line by the catalogue path when the
        // entry has one.
        item->setToolTip(0, e.catalogue.isEmpty() ? QDir::toNativeSeparators(e.file)
                                                  : QDir::toNativeSeparators(e.catalogue) + u'\n' +
                                                        QDir::toNativeSeparators(e.file));
        item->setText(1, locale.toString(e.written, QLocale::ShortFormat));
        item->setText(2, locale.formattedDataSize(e.size));
        // A negative record count means the count is unknown. The cell is left blank, and a
        // tooltip explains why.
        item->setText(3, e.records >= 0 ? locale.toString(e.records) : QString());
        if (e.records < 0)
            item->setToolTip(3, QStringLiteral("Not noted when the backup was written: the "
                                               "restored catalogue shows it"));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // The file path is kept under Qt::UserRole in column 0, where accept() reads it back.
        item->setData(0, Qt::UserRole, e.file);
    }
    BackupList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The first backup starts selected, so Restore is ready as soon as the list has rows.
    if (BackupList->topLevelItemCount() > 0)
        BackupList->setCurrentItem(BackupList->topLevelItem(0));
    layout->addWidget(BackupList);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Restore…"));
    QPushButton *other =
        buttons->addButton(QStringLiteral("&Other file…"), QDialogButtonBox::ActionRole);
    connect(other, &QPushButton::clicked, this, &TRestoreDlg::chooseOther);
    connect(buttons, &QDialogButtonBox::accepted, this, &TRestoreDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TRestoreDlg::reject);
    connect(BackupList, &QTreeWidget::itemDoubleClicked, this, &TRestoreDlg::accept);
    // With nothing chosen in the list the only way on is another file.
    RestoreBtn = buttons->button(QDialogButtonBox::Ok);
    // Restore is enabled and the default button only while a row is current. Otherwise "Other
    // file…" becomes the default, so Enter still leads somewhere.
    const auto follow = [this, other] {
        const bool chosen = BackupList->currentItem() != nullptr;
        RestoreBtn->setEnabled(chosen);
        RestoreBtn->setDefault(chosen);
        other->setDefault(!chosen);
    };
    connect(BackupList, &QTreeWidget::currentItemChanged, this, follow);
    follow();
    if (backups.empty())
        layout->addWidget(new QLabel(
            QStringLiteral("No backup is in the backups folder yet: choose a backup file with "
                           "\u201COther file…\u201D."),
            this));
    layout->addWidget(buttons);
    resize(560, 320);
}

// Calls QDialog::accept directly. The overridden accept() would need a current list row, and the
// user may have picked a file without one.
void TRestoreDlg::chooseOther()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Backup file"), m_otherFolder,
                                     QStringLiteral("Catalogue backups (*.fbk);;All files (*)"));
    if (file.isEmpty())
        return;
    m_file = file;
    QDialog::accept();
}

// Without a current row, Restore, Enter and a double-click all leave the dialog open, and
// selectedFile() stays empty.
void TRestoreDlg::accept()
{
    if (const QTreeWidgetItem *item = BackupList->currentItem()) {
        m_file = item->data(0, Qt::UserRole).toString();
        QDialog::accept();
    }
}
