#pragma once

#include "Application.h"

#include <QStringList>
#include <QTemporaryDir>

// A window test keeps settings, data folders and temporary files in a folder of its own, and
// collects the errors the window would show as "caption|text" instead of opening boxes.
inline void UseTestHome(const QTemporaryDir &home, QStringList &errors)
{
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("cfg")).toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    // No session bus: nothing a test does reaches the keyring of whoever runs it.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + home.filePath(QStringLiteral("no-bus")).toLocal8Bit());
    DrammeryApplication::setErrorPresenter([&errors](const QString &caption, const QString &text) {
        errors << caption + u'|' + text;
    });
}
