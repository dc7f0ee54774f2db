// Catalogues on a Firebird server: opening one, sharing it, following other clients' commits and
// losing the connection.
#include "MainWindow.h"

#include "Application.h"
#include "ForwardedPaths.h"
#include "Keyring.h"
#include "ServerDialog.h"
#include "Settings.h"

#include <CatalogueModel.h>
#include <ErrorKind.h>
#include <RecordCommands.h>
#include <ServerPath.h>
#include <SharedCatalogue.h>
#include <TreeState.h>
#include <WhiskyTree.h>

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

// These status tips are shown on the backup and check items while they are disabled for a server
// catalogue.
const QString TWhiskyMain::ServerBackupText =
    QStringLiteral("Back up a server catalogue on the server");
const QString TWhiskyMain::ServerCheckText =
    QStringLiteral("Check a server catalogue on the server");

// Each new item runs its handler inside DrammeryApplication::Guarded. This method also builds the
// change listener on the catalogue database, the delay timer that turns its notifications into a
// reload, and the handler for database errors.
void TWhiskyMain::CreateServerMenuItems(QMenu *file)
{
    OpenServerAct = file->addAction(QStringLiteral("Open on ser&ver…"));
    connect(OpenServerAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { OpenServerActExecute(); }); });
    ShareAct = file->addAction(QStringLiteral("S&hare this catalogue…"));
    connect(ShareAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { ShareActExecute(); }); });
    ReloadAct = file->addAction(QStringLiteral("Re&load"));
    ReloadAct->setShortcut(QKeySequence(Qt::Key_F5));
    connect(ReloadAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { ShowServerChanges(); }); });
    ReconnectAct = file->addAction(QStringLiteral("Re&connect"));
    connect(ReconnectAct, &QAction::triggered, this,
            [this] { DrammeryApplication::Guarded([this] { OpenCatalogue(FileName); }); });

    m_listener = std::make_unique<db::ChangeListener>(m_session.CatalogueDb);
    m_changeTimer = new QTimer(this);
    m_changeTimer->setSingleShot(true);
    m_changeTimer->setInterval(ChangeDelayMs);
    // Every notification restarts the single-shot timer. A burst of commits arriving within
    // ChangeDelayMs of each other therefore produces one reload, ChangeDelayMs after the last of
    // them.
    connect(m_listener.get(), &db::ChangeListener::changed, m_changeTimer,
            qOverload<>(&QTimer::start));
    connect(m_changeTimer, &QTimer::timeout, this, [this] {
        // Never under a dialog or a command: the refill commits and rebuilds the tree.
        if (!ForwardedPaths::WindowIsFree()) {
            // While the window is busy, the timer is restarted, so the reload is retried every
            // ChangeDelayMs until the window is free.
            m_changeTimer->start();
            return;
        }
        DrammeryApplication::Guarded([this] { ShowServerChanges(); });
    });
    // The handler returns true for the errors it has dealt with itself, and false to leave an
    // error to the usual handling.
    DrammeryApplication::setDbErrorHandler(
        [this](const db::DbError &e) { return HandleServerError(e); });
    UpdateServerActions();
}

db::Credentials TWhiskyMain::CredentialsFor(const QString &path)
{
    // Server paths use the server login; local files use m_credentials.
    return db::IsServerPath(path) ? ServerCredentials(path) : m_credentials;
}

db::Credentials TWhiskyMain::ServerCredentials(const QString &path)
{
    // A server user given earlier wins. A missing password is looked up in the keyring only while
    // remembering is on. A password found there is kept in m_serverCredentials, so the keyring is
    // asked only until one is found.
    if (!m_serverCredentials.user.isEmpty()) {
        if (m_serverCredentials.password.isEmpty() && m_rememberCredentials &&
            db::IsServerPath(path))
            m_serverCredentials.password =
                keyring::FindPassword(path, m_serverCredentials.user).value_or(QString());
        return m_serverCredentials;
    }
    // The built-in password of the embedded files is no login for a server.
    db::Credentials c = m_credentials;
    // With no server user set, the file login is reused without the default password. For example,
    // a user name paired with DefaultPassword becomes the same user with an empty password.
    if (c.password == QLatin1String(settings::DefaultPassword))
        c.password.clear();
    return c;
}

void TWhiskyMain::KeepServerLogin(const QString &path)
{
    // This only acts once per ticked login, after OpenServerActExecute set m_loginToKeep, and only
    // for server paths. It stores the login the connection actually used, not the one typed into
    // the dialog.
    if (!m_loginToKeep || !db::IsServerPath(path))
        return;
    // Without a keyring an earlier version's password stays where it is and goes on working.
    if (!m_rememberCredentials || !keyring::IsAvailable())
        return;
    // The flag is cleared before storing, so a failed store is not retried on every open. A
    // failure instead turns remembering off for the rest of the session.
    m_loginToKeep = false;
    const db::Credentials used = m_session.CatalogueDb.credentials();
    QString error;
    if (!keyring::StorePassword(path, used.user, used.password, &error)) {
        m_rememberCredentials = false;
        DrammeryApplication::ShowError(
            QStringLiteral("The password could not be kept in the keyring: %1\nIt is kept for "
                           "this session only.")
                .arg(error));
        return;
    }
    // Once the keyring holds the password, the settings-file copy is no longer needed and is
    // dropped.
    m_serverCredentials = used;
    DropLegacyPassword();
}

void TWhiskyMain::DropLegacyPassword()
{
    // This runs only while m_legacyPassword is set. It resets the file password to the default and
    // removes the one in the settings file.
    if (!m_legacyPassword)
        return;
    m_legacyPassword = false;
    m_credentials.password = DefaultCredentials().password;
    RemoveSettingsPassword(SettingsFilePath(m_folders));
}

void TWhiskyMain::ForgetServerLogin(const QString &path, const QString &user)
{
    // Local paths and empty user names are ignored. A keyring failure is reported but does not
    // stop the caller.
    if (!db::IsServerPath(path) || user.isEmpty())
        return;
    QString error;
    if (!keyring::RemovePassword(path, user, &error))
        DrammeryApplication::ShowError(
            QStringLiteral("The remembered password could not be removed from the keyring: %1")
                .arg(error));
}

void TWhiskyMain::OpenServerActExecute()
{
    ServerDialog dialog(this);
    const QString current = m_session.CatalogueDb.databaseName();
    // The dialog starts from the current server address, when the open catalogue is on a server,
    // and from the current login.
    if (const auto address = db::ParseServerPath(current))
        dialog.setAddress(*address);
    const db::Credentials before = ServerCredentials(current);
    dialog.setCredentials(before);
    const bool keyringAvailable = keyring::IsAvailable();
    dialog.setRemember(m_rememberCredentials, keyringAvailable);
    // A cancelled dialog or an empty connection string leaves the login, the remember choice and
    // the open catalogue unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.connectionString().isEmpty())
        return;
    // The old remember choice is read before it is overwritten, so that unticking the box can be
    // detected.
    const bool wasRemembered = m_rememberCredentials;
    m_serverCredentials = dialog.credentials();
    m_rememberCredentials = dialog.remember();
    m_loginToKeep = m_rememberCredentials;
    // Unticked: what was remembered goes. Without a keyring the box could not be ticked, so an
    // earlier version's password in the settings file stays.
    if (wasRemembered && !m_rememberCredentials && keyringAvailable) {
        ForgetServerLogin(dialog.connectionString(), m_serverCredentials.user);
        // The old entry is forgotten too when the server or the user changed. For example,
        // switching from user a to user b on the same server removes the keyring entries of both b
        // and a.
        if (current != dialog.connectionString() || before.user != m_serverCredentials.user)
            ForgetServerLogin(current, before.user);
        DropLegacyPassword();
    }
    OpenCatalogue(dialog.connectionString());
}

void TWhiskyMain::ShareActExecute()
{
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Share this catalogue"),
        QStringLiteral(
            "Everyone who has this catalogue open will see the changes of the others within a "
            "second.\n\nThis adds triggers to the catalogue that announce every committed change "
            "of a bottle, a picture or a list value. Nothing else in the catalogue changes, and "
            "this is done once for everyone.\n\nShare the catalogue?"),
        QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so pressing Enter does not share the catalogue.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    // Pending work in the main transaction is committed first; it stays committed even if sharing
    // then fails.
    m_session.MainTransaction.commit();
    try {
        db::ShareCatalogue(m_session);
    } catch (const db::DbError &e) {
        // Only a permission error is replaced by an explanation; any other error is rethrown
        // unchanged.
        if (db::KindOf(e) != db::ErrorKind::NoPermission)
            throw;
        // The triggers go on the catalogue's tables, which only their owner may change.
        throw db::DbError(QStringLiteral(
            "You may not share this catalogue: only its owner or an administrator of the server "
            "(such as SYSDBA) may add what sharing needs. Ask one of them to choose File > "
            "Share this catalogue… once; it is then shared for everyone."));
    }
    StartListening();
}

void TWhiskyMain::StartListening()
{
    // The listener is stopped first, so it is never started twice. It restarts only for a
    // connected, remote and shared catalogue. The actions are refreshed because Share depends on
    // whether the listener is running.
    m_listener->stop();
    if (m_session.CatalogueDb.isConnected() && m_session.CatalogueDb.isRemote() &&
        db::IsShared(m_session))
        m_listener->start();
    UpdateServerActions();
}

void TWhiskyMain::StopListening() noexcept
{
    // Both members are null-checked before use.
    if (m_changeTimer)
        m_changeTimer->stop();
    if (m_listener)
        m_listener->stop();
}

void TWhiskyMain::UpdateServerActions()
{
    // A catalogue counts as remote only when the database reports it as remote and its name is not
    // empty.
    const bool remote =
        m_session.CatalogueDb.isRemote() && !m_session.CatalogueDb.databaseName().isEmpty();
    // Share is offered only while connected and not already listening.
    ShareAct->setEnabled(remote && m_session.CatalogueDb.isConnected() &&
                         !m_listener->isListening());
    ReloadAct->setEnabled(m_session.CatalogueDb.isConnected());
    // Reconnect depends on the remote state alone, so it stays available after the connection is
    // lost.
    ReconnectAct->setEnabled(remote);
    // The engine's backup and validation run beside the file, which for a server is there.
    if (BackupAct && CheckAct) {
        const bool server = db::IsServerPath(m_session.CatalogueDb.databaseName());
        BackupAct->setEnabled(!server);
        CheckAct->setEnabled(!server);
        BackupAct->setStatusTip(server ? ServerBackupText : QString());
        CheckAct->setStatusTip(server ? ServerCheckText : QString());
    }
}

void TWhiskyMain::ShowServerChanges()
{
    // The tree state is captured before the refill and restored after the count, so a reload
    // caused by another client's commit keeps the user's view.
    const TreeState state = CaptureTreeState(*tree(), *m_model);
    RefreshCatalogue();
    CountRecords();
    RestoreTreeState(*tree(), *m_model, state);
    UpdateStatusLine();
}

bool TWhiskyMain::HandleServerError(const db::DbError &e)
{
    // Errors of a local catalogue are never handled here; they go to the usual handling.
    if (!m_session.CatalogueDb.isRemote())
        return false;
    switch (db::KindOf(e)) {
    case db::ErrorKind::ConnectionLost: ConnectionLost(e.message()); return true;
    case db::ErrorKind::UpdateConflict:
        // After an update conflict, the catalogue is reloaded so that the version another client
        // committed is shown.
        DrammeryApplication::ShowError(edit::UpdateConflictText);
        DrammeryApplication::Guarded([this] { ShowServerChanges(); });
        return true;
    default: return false;
    }
}

void TWhiskyMain::ConnectionLost(const QString &cause)
{
    // One message; what follows from the same loss is not news.
    if (!m_session.CatalogueDb.isConnected())
        return;
    // Whether a transaction was open is read first, while the connection is still up. The
    // listener, the timer and the row loading are all stopped before disconnecting, so no reload
    // or load runs against the closed connection.
    const bool pending = m_session.MainTransaction.isActive();
    StopListening();
    m_model->cancelLoading();
    m_session.CatalogueDb.disconnect();
    UpdateServerActions();
    m_status->setText(QStringLiteral("Not connected to the server"));
    DrammeryApplication::ShowError(
        QStringLiteral("The connection to the server was lost.\n%1\n\n%2What is shown stays as it "
                       "was. Choose File > Reconnect to connect again.")
            .arg(cause, pending ? QStringLiteral("Changes that were not yet saved were not "
                                                 "stored.\n")
                                : QString()));
}
