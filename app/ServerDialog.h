#pragma once

#include <Connection.h>
#include <ServerPath.h>

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// File > Open on server…: where the catalogue is and who opens it. The password is shown as dots
// and goes no further than the caller, which keeps it for the session unless Remember is ticked
// (then in the keyring).
class ServerDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ServerDialog(QWidget *parent = nullptr);

    void setAddress(const db::ServerAddress &address);
    void setCredentials(const db::Credentials &credentials);
    // Without a keyring Remember cannot be ticked, and says why.
    void setRemember(bool remember, bool keyringAvailable);

    // The engine's connection string; empty while the inputs do not make one.
    QString connectionString() const;
    db::Credentials credentials() const;
    bool remember() const;

    QLineEdit *HostEdit, *PortEdit, *DatabaseEdit, *UserEdit, *PasswordEdit;
    QCheckBox *RememberCheck;

private:
    void updateOk();
    QPushButton *m_ok = nullptr;
};
