// Opening catalogues, the counters and the status line, and the window's closing steps.
#include "MainWindow.h"

#include "AboutBox.h"
#include "BackupRunner.h"
#include "AppInfo.h"
#include "Application.h"
#include "FileVersion.h"
#include "FirstStartText.h"
#include "ShellTexts.h"

#include <Catalogue.h>
#include <FilterControls.h>
#include <ServerPath.h>
#include <SharedCatalogue.h>
#include <CatalogueModel.h>
#include <DbError.h>
#include <HotArea.h>
#include <XmlCommands.h>
#include "MainRecordHost.h"
#include "ReportCommands.h"
#include <PictureCache.h>
#include <RowDelegate.h>
#include <WhiskyTree.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// The filter shared by the New and Open dialogs; the first entry, .wdb files, is the one chosen at
// start.
const QString CatalogueFilter = QStringLiteral("Whisky Database (*.wdb);;All files (*)");

// The busy cursor, restored however the work ends.
struct BusyCursor {
    // Held on the stack, so the destructor restores the cursor even when the work throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Closing(false) waits for the last backup without showing progress; after closeEvent it returns
// at once because m_closed is already set.
TWhiskyMain::~TWhiskyMain() { Closing(false); }

int TWhiskyMain::selWID() const { return m_model->selWID(); }
void TWhiskyMain::setSelWID(int wid) { m_model->setSelWID(wid); }
int TWhiskyMain::VisCount() const { return m_model->VisCount(); }

ViewChoices TWhiskyMain::currentChoices() const
{
    ViewChoices choices = m_choices;
    // The find text lives in the combo box, not in m_choices, so it is copied in here.
    choices.findText = FindEdit->currentText();
    return choices;
}
QString TWhiskyMain::statusText() const { return m_status->text(); }

void TWhiskyMain::OpenCatalogue(const QString &path)
{
    // A path forwarded while the last backup is being written finds the window closing.
    if (m_closed)
        return;
    // Loading stops and the change listener is detached before the pending quick edits are
    // committed, and the catalogue being left is then backed up before the next one opens.
    m_model->cancelLoading();
    StopListening();
    m_session.MainTransaction.commit();
    if (m_session.CatalogueDb.isConnected())
        StartAutomaticBackup(m_session.CatalogueDb.databaseName());
    const int version = db::VersionToNumber(3, ProgramFileVersion());
    // The catalogue open before, kept so that a failed open can go back to it.
    const bool wasOpen = m_session.CatalogueDb.isConnected();
    const QString previous = m_session.CatalogueDb.databaseName();
    QString openFailure;
    const int result =
        db::CreateOrOpenCatalogue(m_session, path, version, CredentialsFor(path),
                                  &DrammeryApplication::ShowCreationError, &openFailure);
    // Only a nonzero result that comes with a failure text counts as a failed open.
    if (result != 0 && !openFailure.isEmpty()) {
        // A file that does not open is neither shown nor remembered: the catalogue that was open
        // stays open, or none is.
        if (m_session.CatalogueDb.databaseName() != previous ||
            !m_session.CatalogueDb.isConnected()) {
            // When the attempt replaced or dropped the connection, the session is reset and the
            // previous catalogue opened again, or left without a catalogue when none was open.
            m_session.CatalogueDb.disconnect();
            m_session.CatalogueDb.setDatabaseName(wasOpen ? previous : QString());
            if (wasOpen)
                db::OpenCatalogueFile(m_session, previous, version, CredentialsFor(previous));
        }
        // Listening resumes for whichever catalogue is open before the error is thrown.
        StartListening();
        throw db::DbError(
            QStringLiteral("Cannot open the catalogue %1.\n%2")
                .arg(db::IsServerPath(path) ? path : QDir::toNativeSeparators(path), openFailure));
    }
    FileName = path;
    setWindowTitle(CatalogueCaption(path));
    // The login is kept only after the open succeeded, so a rejected password never goes into the
    // keyring.
    KeepServerLogin(path);
    StartListening();
    // Picture ids repeat from one catalogue file to the next.
    if (m_pictures)
        m_pictures->clear();
    // The new catalogue is refilled first, then counted, so the status line shows both its total
    // and its visible rows.
    RefreshCatalogue();
    CountRecords();
    UpdateStatusLine();
}

void TWhiskyMain::RefreshCatalogue()
{
    // A search pause or change event that ends while the last backup is written must not attach
    // the closed catalogue again.
    if (m_closed)
        return;
    m_model->setViewChoices(currentChoices());
    BusyCursor busy;
    m_model->RefreshCatalogue();
}

void TWhiskyMain::RefillInBackground()
{
    if (m_closed)
        return;
    m_model->setViewChoices(currentChoices());
    // Measuring the rows shown would wait for the engine, and they go with the refill's first
    // row; the reset resumes it.
    WhiskyTreeView->holdBackground();
    try {
        // When the refill throws, no reset arrives to resume the tree, so it is resumed here
        // before the error goes on.
        m_model->refillInBackground();
    } catch (...) {
        WhiskyTreeView->resumeBackground();
        throw;
    }
}

void TWhiskyMain::CountRecords()
{
    // The shared MainQuery counts every row of WHISKY; an empty result gives zero.
    db::Query &q = m_session.MainQuery;
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM WHISKY"));
    q.open();
    TotalCount = q.eof() ? 0 : int(q.asInteger(0));
    q.close();
    UpdateStatusLine();
}

void TWhiskyMain::UpdateStatusLine()
{
    // The line is built from the total kept here and the model's visible count.
    m_status->setText(StatusLineText(TotalCount, VisCount()));
    // Every change of the total passes here, so the first-start text goes with the first record.
    m_firstStart->setVisible(TotalCount == 0 && m_session.CatalogueDb.isConnected());
}

void TWhiskyMain::NewDBActExecute()
{
    QFileDialog dialog(this, QString(), m_folders.DocumentsFolder, CatalogueFilter);
    // A save dialog allows a name that does not exist yet; OpenCatalogue then creates or opens it.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wdb"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenCatalogue(dialog.selectedFiles().front());
}

void TWhiskyMain::OpenDBActExecute()
{
    QFileDialog dialog(this, QString(), m_folders.DocumentsFolder, CatalogueFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("wdb"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenCatalogue(dialog.selectedFiles().front());
}

void TWhiskyMain::AboutActExecute()
{
    TAbout about(this);
    about.setVersion(ProgramFileVersion());
    about.exec();
}

void TWhiskyMain::LoadSettingsIntoWindow()
{
    // The settings start from the window's current placement, file name, CSV, XML and export
    // choices before LoadSettings reads the file into them. It reads and sets XMLBottlesAct and
    // m_reports, so both must exist before it runs.
    StoredSettings s;
    s.bounds = QRect(pos(), size());
    s.FileName = FileName;
    s.csvDelimiter = csv.csvDelimiter;
    s.csvQualifier = csv.csvQualifier;
    s.xmlFields = xmlFields;
    s.xmlExportBottles = XMLBottlesAct->isChecked();
    LoadSettings(SettingsFilePath(m_folders), m_folders, s);

    if (s.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        // A placement from another screen layout must not leave the window out of sight.
        bool visible = false;
        // If no screen's free area meets the stored bounds, only the size is taken; with no
        // screens listed the position is used as stored.
        for (const QScreen *screen : QGuiApplication::screens())
            visible = visible || screen->availableGeometry().intersects(s.bounds);
        if (visible || QGuiApplication::screens().isEmpty())
            move(s.bounds.topLeft());
        resize(s.bounds.size().expandedTo(minimumSize()));
    }
    m_choices.SearchField = s.SearchField;
    m_choices.GroupField = s.GroupField;
    m_choices.SortField = s.SortField;
    m_choices.sortDescending = s.sortDescending;
    WebNames = s.WebNames;
    WebURLs = s.WebURLs;
    FileName = s.FileName;
    csv.csvFields = s.csvFields;
    csv.csvDelimiter = s.csvDelimiter;
    csv.csvQualifier = s.csvQualifier;
    xmlFields = s.xmlFields;
    XMLBottlesAct->setChecked(s.xmlExportBottles);
    m_credentials = s.credentials;
    // Only the user name comes from the settings; the password is looked up in the keyring when it
    // is needed.
    m_serverCredentials = {s.serverUser, QString()};
    m_legacyPassword = s.legacyServerPassword;
    // Logins are remembered when a server user was stored or an earlier version left a password
    // there.
    m_rememberCredentials = !s.serverUser.isEmpty() || m_legacyPassword;
    // An earlier version's remembered password moves to the keyring when it is next used.
    m_loginToKeep = m_legacyPassword;
    m_backupKeep = s.backupKeep;
    m_reports->setOptions(
        {s.reportLayout == 1 ? report::ReportLayout::Cards : report::ReportLayout::Inventory,
         s.reportThumbnails});
    m_choices.drinkSoonMonths = s.drinkSoonMonths;
    m_choices.drinkSoonFill = s.drinkSoonFill;
    m_pourStep = s.pourStep;
}

void TWhiskyMain::SaveSettingsFromWindow()
{
    StoredSettings s;
    s.bounds = QRect(pos(), size());
    s.maximized = isMaximized();
    s.SearchField = m_choices.SearchField;
    s.GroupField = m_choices.GroupField;
    s.SortField = m_choices.SortField;
    s.sortDescending = m_choices.sortDescending;
    s.WebNames = WebNames;
    s.WebURLs = WebURLs;
    s.csvFields = csv.csvFields;
    s.csvDelimiter = csv.csvDelimiter;
    s.csvQualifier = csv.csvQualifier;
    s.xmlFields = xmlFields;
    s.xmlExportBottles = XMLBottlesAct->isChecked();
    s.backupKeep = m_backupKeep;
    s.reportLayout = m_reports->options().layout == report::ReportLayout::Cards ? 1 : 0;
    s.reportThumbnails = m_reports->options().thumbnails;
    s.serverUser = m_rememberCredentials ? m_serverCredentials.user : QString();
    SaveSettings(SettingsFilePath(m_folders), m_folders, s, m_session.CatalogueDb.databaseName());
}

void TWhiskyMain::closeEvent(QCloseEvent *event)
{
    // Closing(true) may show the last backup's progress because the window is still shown.
    Closing(true);
    event->accept();
}

void TWhiskyMain::Closing(bool interactive)
{
    // Runs once, whether reached from closeEvent or from the destructor.
    if (m_closed)
        return;
    m_closed = true;
    // The search timer and loading stop first, so no refill starts on the catalogue being closed.
    m_controls->SearchTimer.stop();
    m_model->cancelLoading();
    // The settings are written only when the data folders were set up, since their path comes from
    // m_folders.
    if (m_foldersReady)
        DrammeryApplication::Guarded([this] { SaveSettingsFromWindow(); });
    // Pending quick edits are committed even when the settings could not be written.
    DrammeryApplication::Guarded([this] { m_session.MainTransaction.commit(); });
    const bool wasOpen = m_session.CatalogueDb.isConnected();
    StopListening();
    DrammeryApplication::setDbErrorHandler({});
    // The catalogue is disconnected before its automatic backup; databaseName still gives its path
    // afterwards.
    m_session.CatalogueDb.disconnect();
    if (wasOpen)
        StartAutomaticBackup(m_session.CatalogueDb.databaseName());
    // Either way the method returns only after waiting for the backup to end.
    if (interactive)
        m_backups->waitShowingProgress(this,
                                       QStringLiteral("Writing the backup of the catalogue…"));
    else
        m_backups->waitQuietly();
}
