// Backups of the open catalogue: now, automatically when it is closed, restoring one, checking.
#include "MainWindow.h"

#include "Application.h"
#include "BackupRunner.h"
#include "BackupStore.h"
#include "RestoreDialog.h"

#include <CatalogueBackup.h>
#include <ServerPath.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

namespace {

// A Qt file-dialog filter: entries are separated by ;; and the first, offering .fbk files, is the
// one chosen at start.
const QString BackupFilter = QStringLiteral("Catalogue backups (*.fbk);;All files (*)");

// The findings the message box shows; the engine may list one line per damaged record.
QString findingsText(const QStringList &findings)
{
    // At most twelve findings are listed and the rest are only counted, so 15 findings show the
    // first 12 lines and "… and 3 more."
    const int shown = 12;
    QString text = findings.mid(0, shown).join(u'\n');
    if (findings.size() > shown)
        text += QStringLiteral("\n… and %1 more.").arg(findings.size() - shown);
    return text;
}

} // namespace

// Creates the BackupRunner that the manual backup, the restore, the check and every automatic
// backup share, so it must run before any of them. The three commands run inside
// DrammeryApplication::Guarded because their methods report failure by throwing db::DbError.
// UpdateServerActions comes last, once all three actions exist.
void TWhiskyMain::CreateBackupMenu(QMenu *file)
{
    m_backups = std::make_unique<BackupRunner>();
    BackupAct = file->addAction(QStringLiteral("&Back up now…"));
    RestoreAct = file->addAction(QStringLiteral("&Restore from backup…"));
    CheckAct = file->addAction(QStringLiteral("&Check catalogue"));
    connect(BackupAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { BackupActExecute(); }); });
    connect(RestoreAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { RestoreActExecute(); }); });
    connect(CheckAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { CheckActExecute(); }); });
    UpdateServerActions();
}

QString TWhiskyMain::BackupsFolder() const
{
    // The flag passed is true when any of the three portable modes is on.
    return ::BackupsFolder(m_folders, doPortable || doPortableApps || doU3);
}

void TWhiskyMain::StartAutomaticBackup(const QString &catalogue)
{
    // A server's catalogue is the server's to back up.
    if (m_backupKeep <= 0 || catalogue.isEmpty() || !m_foldersReady || db::IsServerPath(catalogue))
        return;
    // Nothing is backed up when the keep count is zero or less, no catalogue name is given, the
    // data folders are not set up, or the path names a server. The folder, login and keep count
    // are copied into the job, since the window goes on to open another catalogue or to close
    // while the job may still run.
    const QString folder = BackupsFolder();
    const db::Credentials credentials = m_credentials;
    const int keep = m_backupKeep;
    m_backups->start(
        [=](const std::function<void(qint64)> &total, const db::ServiceLines &lines) {
            RunAutomaticBackup(folder, catalogue, credentials, keep, lines, total);
        },
        [catalogue](const QString &error) {
            // An empty error is treated as success; only a non-empty one is shown.
            if (!error.isEmpty())
                DrammeryApplication::ShowError(
                    QStringLiteral("The automatic backup of %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(catalogue), error));
        });
}

void TWhiskyMain::BackupActExecute()
{
    // Both the manual backup and the check refuse a closed or server catalogue by throwing, which
    // the Guarded wrapper of the menu command receives.
    const QString catalogue = m_session.CatalogueDb.databaseName();
    if (catalogue.isEmpty() || !m_session.CatalogueDb.isConnected())
        throw db::DbError(QStringLiteral("No catalogue is open."));
    if (db::IsServerPath(catalogue))
        throw db::DbError(ServerBackupText + u'.');
    // Quick edits still waiting in the transaction belong in the backup.
    m_session.MainTransaction.commit();

    const QString folder = BackupsFolder();
    // The folder is created first so the dialog can open inside it on a first backup.
    QDir().mkpath(folder);
    QFileDialog dialog(this, QStringLiteral("Back up now"), folder, BackupFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("fbk"));
    // The suggested file name is made from the catalogue and the current time.
    dialog.selectFile(BackupStore::BackupName(catalogue, QDateTime::currentDateTime()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().front();
    // Absolute paths are compared so that a relative name for the catalogue file is caught too.
    if (QFileInfo(file).absoluteFilePath() == QFileInfo(catalogue).absoluteFilePath())
        throw db::DbError(QStringLiteral("A backup cannot be written over the catalogue itself."));

    const db::Credentials credentials = m_credentials;
    const QString storeFolder = folder;
    // The end callback writes this local by reference, so it must have run before
    // waitShowingProgress returns and failure is read.
    QString failure;
    m_backups->start(
        [=](const std::function<void(qint64)> &total, const db::ServiceLines &lines) {
            const db::CatalogueMark mark = db::ReadCatalogueMark(catalogue, credentials);
            // The mark's row count becomes the progress total before the copy starts.
            total(mark.rows);
            BackupEntry entry;
            entry.catalogue = catalogue;
            entry.file = file;
            entry.written = QDateTime::currentDateTime();
            entry.records = mark.records;
            entry.automatic = false;
            db::BackupCatalogue(catalogue, file, credentials, lines);
            // Noted so the backup at closing knows nothing changed since, and the restore
            // dialog lists it; the user's own backups are never rotated away.
            BackupStore(storeFolder).record(entry, mark.fingerprint, 0);
        },
        [&failure](const QString &error) { failure = error; });
    m_backups->waitShowingProgress(this, QStringLiteral("Writing the backup…"));
    if (!failure.isEmpty())
        throw db::DbError(failure);
    statusBar()->showMessage(
        QStringLiteral("Backup written: %1").arg(QDir::toNativeSeparators(file)), 10000);
}

// Offers the backups the store has recorded in the folder, then asks for a new catalogue file to
// restore into; the restored file is opened only after the restore succeeded.
void TWhiskyMain::RestoreActExecute()
{
    const QString folder = BackupsFolder();
    TRestoreDlg choose(BackupStore(folder).backups(), folder, this);
    if (choose.exec() != QDialog::Accepted || choose.selectedFile().isEmpty())
        return;
    const QString backup = choose.selectedFile();

    QFileDialog dialog(this, QStringLiteral("New catalogue for the restored backup"),
                       m_folders.DocumentsFolder,
                       QStringLiteral("Whisky Database (*.wdb);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wdb"));
    // A restore never replaces a file, so there is nothing to confirm: an existing one is refused.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The suggested name is the backup's name with its last suffix replaced by .wdb.
    dialog.selectFile(QFileInfo(backup).completeBaseName() + QStringLiteral(".wdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().front();
    // An existing target is refused even though the dialog lets it be chosen.
    if (QFileInfo::exists(target))
        throw db::DbError(
            QStringLiteral("%1 already exists. A backup is restored into a new file only.")
                .arg(QDir::toNativeSeparators(target)));

    const db::Credentials credentials = m_credentials;
    QString failure;
    m_backups->start(
        [=](const std::function<void(qint64)> &, const db::ServiceLines &lines) {
            db::RestoreCatalogue(backup, target, credentials, lines);
        },
        [&failure](const QString &error) { failure = error; });
    m_backups->waitShowingProgress(this, QStringLiteral("Restoring and checking the backup…"));
    if (!failure.isEmpty())
        throw db::DbError(failure);
    // Opening goes through OpenCatalogue, so the catalogue open until now is committed and backed
    // up first.
    OpenCatalogue(target);
    statusBar()->showMessage(
        QStringLiteral("Restored into %1").arg(QDir::toNativeSeparators(target)), 10000);
}

void TWhiskyMain::CheckActExecute()
{
    const QString catalogue = m_session.CatalogueDb.databaseName();
    if (catalogue.isEmpty() || !m_session.CatalogueDb.isConnected())
        throw db::DbError(QStringLiteral("No catalogue is open."));
    if (db::IsServerPath(catalogue))
        throw db::DbError(ServerCheckText + u'.');
    m_session.MainTransaction.commit();
    const db::Credentials credentials = m_credentials;
    // Shared so that the job, which captures by value, writes into the same CheckResult that is
    // read after the wait.
    auto result = std::make_shared<db::CheckResult>();
    QString failure;
    m_backups->start(
        [=](const std::function<void(qint64)> &, const db::ServiceLines &lines) {
            *result = db::CheckCatalogue(catalogue, credentials, lines);
        },
        [&failure](const QString &error) { failure = error; });
    m_backups->waitShowingProgress(this, QStringLiteral("Checking the catalogue…"));
    if (!failure.isEmpty())
        throw db::DbError(failure);

    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Check catalogue"));
    // A sound result shows only a note; otherwise the findings are added, cut to twelve lines by
    // findingsText.
    if (result->sound) {
        box.setIcon(QMessageBox::Information);
        box.setText(QStringLiteral("The catalogue is sound."));
    } else {
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("The check found damage in the catalogue."));
        box.setInformativeText(
            QStringLiteral("Restore the newest backup with File → Restore from backup… into a "
                           "new file, and keep this file until the restored one is checked.\n\n") +
            findingsText(result->findings));
    }
    box.exec();
}
