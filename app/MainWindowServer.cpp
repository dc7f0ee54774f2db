// Catalogues on a Firebird server: opening one, sharing it, following other clients' commits and
// losing the connection.
#include "MainWindow.h"

#include "Application.h"
#include "ForwardedPaths.h"
#include "ServerDialog.h"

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
    connect(m_listener.get(), &db::ChangeListener::changed, m_changeTimer,
            qOverload<>(&QTimer::start));
    connect(m_changeTimer, &QTimer::timeout, this, [this] {
        // Never under a dialog or a command: the refill commits and rebuilds the tree.
        if (!ForwardedPaths::WindowIsFree()) {
            m_changeTimer->start();
            return;
        }
        DrammeryApplication::Guarded([this] { ShowServerChanges(); });
    });
    DrammeryApplication::setDbErrorHandler(
        [this](const db::DbError &e) { return HandleServerError(e); });
    UpdateServerActions();
}

db::Credentials TWhiskyMain::CredentialsFor(const QString &path) const
{
    return db::IsServerPath(path) ? ServerCredentials() : m_credentials;
}

db::Credentials TWhiskyMain::ServerCredentials() const
{
    if (!m_serverCredentials.user.isEmpty())
        return m_serverCredentials;
    // The built-in password of the embedded files is no login for a server.
    db::Credentials c = m_credentials;
    if (c.password == QLatin1String(settings::DefaultPassword))
        c.password.clear();
    return c;
}

void TWhiskyMain::OpenServerActExecute()
{
    ServerDialog dialog(this);
    const QString current = m_session.CatalogueDb.databaseName();
    if (const auto address = db::ParseServerPath(current))
        dialog.setAddress(*address);
    dialog.setCredentials(ServerCredentials());
    dialog.setRemember(m_rememberCredentials);
    if (dialog.exec() != QDialog::Accepted || dialog.connectionString().isEmpty())
        return;
    m_serverCredentials = dialog.credentials();
    m_rememberCredentials = dialog.remember();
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
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    m_session.MainTransaction.commit();
    db::ShareCatalogue(m_session);
    StartListening();
}

void TWhiskyMain::StartListening()
{
    m_listener->stop();
    if (m_session.CatalogueDb.isConnected() && m_session.CatalogueDb.isRemote() &&
        db::IsShared(m_session))
        m_listener->start();
    UpdateServerActions();
}

void TWhiskyMain::StopListening() noexcept
{
    if (m_changeTimer)
        m_changeTimer->stop();
    if (m_listener)
        m_listener->stop();
}

void TWhiskyMain::UpdateServerActions()
{
    const bool remote =
        m_session.CatalogueDb.isRemote() && !m_session.CatalogueDb.databaseName().isEmpty();
    ShareAct->setEnabled(remote && m_session.CatalogueDb.isConnected() &&
                         !m_listener->isListening());
    ReloadAct->setEnabled(m_session.CatalogueDb.isConnected());
    ReconnectAct->setEnabled(remote);
}

void TWhiskyMain::ShowServerChanges()
{
    const TreeState state = CaptureTreeState(*tree(), *m_model);
    RefreshCatalogue();
    CountRecords();
    RestoreTreeState(*tree(), *m_model, state);
    UpdateStatusLine();
}

bool TWhiskyMain::HandleServerError(const db::DbError &e)
{
    if (!m_session.CatalogueDb.isRemote())
        return false;
    switch (db::KindOf(e)) {
    case db::ErrorKind::ConnectionLost: ConnectionLost(e.message()); return true;
    case db::ErrorKind::UpdateConflict:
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
