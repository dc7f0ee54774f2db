#pragma once

#include "CommandLine.h"
#include "DataFolders.h"
#include "Settings.h"

#include <CatalogueSession.h>
#include <SharedCatalogue.h>
#include <CsvFormat.h>
#include <XmlImportMode.h>
#include <LayoutMetrics.h>
#include <ViewChoices.h>

#include <QMainWindow>
#include <QSet>
#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class CatalogueModel;
class WhiskyTree;
class TFullImgDlg;
class FilterControls;
class RowDelegate;
class PictureCache;
class HotArea;
class MainRecordHost;
class FirstStartText;
class BackupRunner;
class TStatsWindow;
class ReportCommands;
class QTimer;
namespace db {
class DbError;
}
namespace exchange {
struct ImportTally;
class XmlExportDialog;
} // namespace exchange

// The application's window: it holds the view state every command uses, opens catalogues, keeps
// the status line and carries the command table.
class TWhiskyMain final : public QMainWindow {
    Q_OBJECT
public:
    // How long the status line tells what an import added.
    static constexpr int ImportMessageMs = 5000;

    // `arguments` are the command-line arguments without the program name.
    TWhiskyMain(db::CatalogueSession &session, const QStringList &arguments,
                QWidget *parent = nullptr);
    ~TWhiskyMain() override;

    // Commits the current catalogue, opens or creates `path`, and shows it.
    void OpenCatalogue(const QString &path);
    // How long commits of other clients are gathered before the view follows them.
    static constexpr int ChangeDelayMs = 150;
    // Refills keeping the current record and the open groups (another client changed the
    // catalogue, or the user asked for a reload).
    void ShowServerChanges();
    void CountRecords();
    void UpdateStatusLine();
    // Refills the tree from the current view choices (commits MainTransaction first).
    void RefreshCatalogue();
    // The search pause's refill: the window goes on while the engine works (see
    // CatalogueModel::refillInBackground).
    void RefillInBackground();
    void BuildFieldMenus();
    void UpdateFieldButtons();
    void BuildWebMenu();
    // Sets the search field and the find text, then refills at once (no search delay).
    void SearchFor(int field, const QString &text);
    TStatsWindow *statsWindow() const { return m_stats; }
    ReportCommands *reports() const { return m_reports; }

    db::CatalogueSession &session() const { return m_session; }
    ViewChoices &viewChoices() { return m_choices; }
    WhiskyTree *tree() const { return WhiskyTreeView; }
    CatalogueModel *model() const { return m_model; }
    int selWID() const;
    void setSelWID(int wid);
    int VisCount() const;
    // The view choices with the find box's text, as the next refill uses them.
    ViewChoices currentChoices() const;
    int TotalCount = 0;
    const DataFolders &folders() const { return m_folders; }
    const LayoutMetrics &metrics() const { return m_metrics; }
    QString statusText() const;

    // State the commands share for the whole run.
    QString FileName;
    QStringList WebNames;
    QStringList WebURLs;
    int curWebMode = -1;
    exchange::CsvSettings csv; // csvFields, csvDelimiter, csvQualifier, csvIgnoreHead
    exchange::XmlFieldValues xmlFields{};
    bool doPortable = false;
    bool doPortableApps = false;
    bool doU3 = false;

    // The command table; commands of other parts connect to these.
    QAction *NewDBAct, *OpenDBAct, *CSVImportAct, *CSVExportAct, *XMLImportAct, *XMLExportAct,
        *OptsAct, *ExitAct;
    QAction *XMLBottlesAct; // "Include bottle state" in the XML export; kept in the settings
    QAction *BackupAct = nullptr, *RestoreAct = nullptr, *CheckAct = nullptr;
    QAction *AddAct, *EditAct, *DeleteAct, *TasteDateAct, *WishAct, *WebAct;
    QAction *OpenBottleAct, *PourAct, *FinishBottleAct;
    QAction *BookAct, *NextBookAct, *PrevBookAct, *ClearBookAct;
    QAction *AboutAct, *HomePageAct, *AndroidAct, *DonateAct;
    QActionGroup *OwnedGroup, *TastedGroup, *BookmarkedGroup, *DrinkSoonGroup;
    QAction *StatsAct = nullptr;
    QAction *OpenServerAct, *ShareAct, *ReloadAct, *ReconnectAct;

    QComboBox *FindEdit;
    QToolButton *FieldBtn, *SortFieldBtn, *GroupFieldBtn, *WebSearchBtn;
    QMenu *FilterPopup, *SortPopup, *GroupPopup, *WebMenu;
    QLabel *DonateImage;
    // The picture popup; lives as long as the window.
    TFullImgDlg *FullImgDlg = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreationSequence(const QStringList &arguments);
    void CreateLayout();
    void CreateMenus();
    void CreateToolBars();
    QWidget *CreateFilterPanel();
    void UseRowDrawing();
    void LoadSettingsIntoWindow();
    void SaveSettingsFromWindow();
    // `interactive`: the window is still shown and may show the progress of the last backup.
    void Closing(bool interactive);

    void ConnectCommands();
    void ConnectHotArea();
    void WebActExecute();
    void ShowChangedCatalogue();
    // Refreshes, selects the records that arrived and tells what the import did.
    void ShowImportedCatalogue(const exchange::ImportTally &tally);
    void SelectRecords(const QSet<qint32> &ids);
    void NewDBActExecute();
    void OpenDBActExecute();
    void AboutActExecute();
    void CreateBackupMenu(QMenu *file);
    void BackupActExecute();
    void RestoreActExecute();
    void CheckActExecute();
    QString BackupsFolder() const;
    // Backs up the catalogue that is being closed when it changed since its last backup.
    void StartAutomaticBackup(const QString &catalogue);
    void StatsActExecute();
    void CreateServerMenuItems(QMenu *file);
    void OpenServerActExecute();
    void ShareActExecute();
    void StartListening();
    void StopListening() noexcept;
    void UpdateServerActions();
    static const QString ServerBackupText, ServerCheckText;
    // The login for `path`: the server's for a server catalogue, the settings' for a file.
    db::Credentials CredentialsFor(const QString &path);
    // The server login for `path`, its remembered password taken from the keyring.
    db::Credentials ServerCredentials(const QString &path);
    // After `path` opened: a login to be remembered goes into the keyring.
    void KeepServerLogin(const QString &path);
    void ForgetServerLogin(const QString &path, const QString &user);
    // Removes a server password an earlier version kept in the settings file.
    void DropLegacyPassword();
    // True when the failure was a server's lost connection or update conflict and was shown.
    bool HandleServerError(const db::DbError &e);
    void ConnectionLost(const QString &cause);

    db::CatalogueSession &m_session;
    ViewChoices m_choices;
    DataFolders m_folders;
    bool m_foldersReady = false;
    bool m_noDonate = false;
    bool m_closed = false;
    LayoutMetrics m_metrics;
    db::Credentials m_credentials;
    CatalogueModel *m_model = nullptr;
    WhiskyTree *WhiskyTreeView = nullptr;
    QLabel *m_status = nullptr;
    FirstStartText *m_firstStart = nullptr;
    QAction *m_donateAction = nullptr;
    FilterControls *m_controls = nullptr;
    std::unique_ptr<PictureCache> m_pictures;
    RowDelegate *m_delegate = nullptr;
    HotArea *m_hotArea = nullptr;
    std::unique_ptr<MainRecordHost> m_host;
    std::unique_ptr<exchange::XmlExportDialog> m_xmlExportDialog;
    std::unique_ptr<BackupRunner> m_backups;
    int m_backupKeep = settings::DefaultBackupKeep;
    int m_pourStep = db::FillStep;
    TStatsWindow *m_stats = nullptr;
    ReportCommands *m_reports = nullptr;
    // Typed into the server dialog, or the remembered user whose password is in the keyring.
    db::Credentials m_serverCredentials;
    bool m_rememberCredentials = false;
    // Goes into the keyring once the catalogue has opened with it.
    bool m_loginToKeep = false;
    // The settings file holds a server password an earlier version remembered there.
    bool m_legacyPassword = false;
    std::unique_ptr<db::ChangeListener> m_listener;
    QTimer *m_changeTimer = nullptr;
};
