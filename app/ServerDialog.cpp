/*
 * Collects a server address and login for opening a catalogue on a server. The three address edits
 * feed connectionString(), and every edit to them re-checks it, so Ok is enabled only while a
 * connection string can be built. The caller fills the fields with setAddress, setCredentials and
 * setRemember before showing the dialog, then reads connectionString, credentials and remember
 * afterwards.
 */
#include "ServerDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ServerDialog::ServerDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Open on server"));
    HostEdit = new QLineEdit(this);
    PortEdit = new QLineEdit(this);
    PortEdit->setPlaceholderText(QStringLiteral("3050"));
    // Only 1 to 65535 can be typed. The "3050" placeholder is a hint only: an empty port reaches
    // ServerConnectionString empty.
    PortEdit->setValidator(new QIntValidator(1, 65535, PortEdit));
    DatabaseEdit = new QLineEdit(this);
    DatabaseEdit->setPlaceholderText(QStringLiteral("/path/on/server/cellar.wdb or alias"));
    UserEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    RememberCheck = new QCheckBox(QStringLiteral("Remember"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Server:"), HostEdit);
    form->addRow(QStringLiteral("&Port:"), PortEdit);
    form->addRow(QStringLiteral("&Database:"), DatabaseEdit);
    form->addRow(QStringLiteral("&User:"), UserEdit);
    form->addRow(QStringLiteral("Pass&word:"), PasswordEdit);
    form->addRow(QString(), RememberCheck);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Only the address fields can change whether Ok is enabled; the user and password cannot.
    for (QLineEdit *e : {HostEdit, PortEdit, DatabaseEdit})
        connect(e, &QLineEdit::textChanged, this, &ServerDialog::updateOk);
    // Sets Ok's first state, since the edits start empty and no textChanged has fired yet.
    updateOk();
}

void ServerDialog::setAddress(const db::ServerAddress &address)
{
    HostEdit->setText(address.host);
    PortEdit->setText(address.port);
    DatabaseEdit->setText(address.database);
}

void ServerDialog::setCredentials(const db::Credentials &credentials)
{
    UserEdit->setText(credentials.user);
    PasswordEdit->setText(credentials.password);
}

// Without a keyring the box is both disabled and unticked, whatever `remember` asks for.
void ServerDialog::setRemember(bool remember, bool keyringAvailable)
{
    RememberCheck->setEnabled(keyringAvailable);
    RememberCheck->setChecked(remember && keyringAvailable);
    RememberCheck->setToolTip(
        keyringAvailable
            ? QStringLiteral("Keeps the password in your desktop's keyring")
            : QStringLiteral("No keyring (Secret Service) answers on this desktop, so the password "
                             "is kept for this session only"));
}

QString ServerDialog::connectionString() const
{
    return db::ServerConnectionString(
        {HostEdit->text().trimmed(), PortEdit->text().trimmed(), DatabaseEdit->text().trimmed()});
}

db::Credentials ServerDialog::credentials() const
{
    // The user name is trimmed, but the password is kept exactly as typed.
    return {UserEdit->text().trimmed(), PasswordEdit->text()};
}

bool ServerDialog::remember() const
{
    // A disabled box never counts as ticked.
    return RememberCheck->isEnabled() && RememberCheck->isChecked();
}

void ServerDialog::updateOk() { m_ok->setEnabled(!connectionString().isEmpty()); }
