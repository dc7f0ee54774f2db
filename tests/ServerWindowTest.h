#pragma once

#include "FirebirdServer.h"
#include "tst_recordhost.h"

#include "MainWindow.h"
#include "ServerDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// What the window tests on a server share: the log lines a password must never reach, the
// settings file of the test's home, and File > Open on server… answered with the test server's
// address and user.
inline QStringList &LoggedLines()
{
    static QStringList lines;
    return lines;
}

inline void KeepLoggedLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    LoggedLines() << message;
}

inline QString TestSettingsFile(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("cfg/Drammery/whiskyconf.ini"));
}

inline QString TestSettingsText(const QTemporaryDir &home)
{
    QFile f(TestSettingsFile(home));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// `seen` looks at the dialog as it came up, before it is filled in. True when the catalogue
// `name` in the server's folder is the window's now.
inline bool OpenServerThroughDialog(TWhiskyMain &w, const FirebirdServer &server,
                                    const QString &name, bool remember,
                                    const std::function<void(ServerDialog *)> &seen = {})
{
    whenModal<ServerDialog>([&](ServerDialog *d) {
        if (seen)
            seen(d);
        d->HostEdit->setText(QStringLiteral("localhost"));
        d->PortEdit->setText(QString::number(server.port()));
        d->DatabaseEdit->setText(QDir(server.folder()).filePath(name));
        d->UserEdit->setText(server.user().user);
        d->PasswordEdit->setText(server.user().password);
        d->RememberCheck->setChecked(remember);
        d->accept();
    });
    w.OpenServerAct->trigger();
    return w.FileName == server.databasePath(name);
}
