#pragma once

#include "BackupStore.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTreeWidget;

// Chooses the backup to restore: one of the backups the store lists (catalogue, date, size and
// record count), or any backup file picked with "Other file…".
class TRestoreDlg final : public QDialog {
    Q_OBJECT
public:
    TRestoreDlg(const std::vector<BackupEntry> &backups, const QString &otherFolder,
                QWidget *parent = nullptr);
    // The chosen backup file; empty until one is chosen.
    QString selectedFile() const { return m_file; }
    QTreeWidget *BackupList = nullptr;
    QPushButton *RestoreBtn = nullptr; // enabled while a backup of the list is chosen
    // Takes the backup chosen in the list.
    void accept() override;

private:
    void chooseOther();

    QString m_otherFolder;
    QString m_file;
};
