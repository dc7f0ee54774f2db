#include "AppInfo.h"
#include "Application.h"
#include "CommandLine.h"
#include "ForwardedPaths.h"
#include "Icons.h"
#include "MainWindow.h"
#include "ShutdownSignals.h"
#include "SingleInstance.h"

#include <CatalogueSession.h>
#include <ServerPath.h>
#include <Engine.h>
#include <PicturePopup.h>

#include <QFileInfo>
#include <QSessionManager>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Closes whatever modal dialog is open, as a user would before closing the window.
void closeModalDialogs(const QWidget *window)
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == window)
            break;
        modal->close();
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = argumentsOf(argc, argv);
    switch (RequestedInfo(args)) {
    case InfoRequest::Help: std::fputs(HelpText().toLocal8Bit().constData(), stdout); return 0;
    case InfoRequest::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case InfoRequest::None: break;
    }

    // A start that names catalogues hands them to a running instance and ends once it has them.
    QStringList paths;
    // The running instance has a current folder of its own: relative paths go as full paths.
    for (const QString &path : CataloguePaths(args))
        if (!path.isEmpty())
            paths << db::AbsoluteCataloguePath(path);
    if (!paths.isEmpty()) {
        QCoreApplication probe(argc, argv);
        // Whatever the running instance did not take (it is gone, hangs, or is not this user's)
        // opens in a window of this start's own.
        if (SingleInstance::ForwardPaths(paths) == paths.size())
            return 0;
    }

    DrammeryApplication app(argc, argv);
    QApplication::setApplicationName(appinfo::Title);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationVersion(appinfo::Version);
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(appinfo::DesktopId);
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setWindowIcon(icons::Application());

    int result = 0;
    {
        db::CatalogueSession session;
        // Signals are taken over before the window exists: one that comes while the start-up
        // shows an error box ends the start-up the same orderly way.
        TWhiskyMain *window = nullptr;
        bool closeRequested = false;
        ShutdownSignals signalsToClose([&] {
            closeRequested = true;
            closeModalDialogs(window);
            if (window)
                window->close();
        });

        TWhiskyMain mainWindow(session, args);
        window = &mainWindow;
        TFullImgDlg popup(&mainWindow);
        mainWindow.FullImgDlg = &popup;

        // The channel opens once the window can take paths; they wait until no dialog or command
        // could be working on the catalogue that is open.
        ForwardedPaths forwarded([&mainWindow](const QString &path) {
            // A path that comes while the window closes is not opened after its last commit.
            if (!mainWindow.isVisible())
                return;
            DrammeryApplication::Guarded([&] { mainWindow.OpenCatalogue(path); });
            // A file opened from a file manager shows in the window, brought to the front.
            mainWindow.setWindowState(mainWindow.windowState() & ~Qt::WindowMinimized);
            mainWindow.raise();
            mainWindow.activateWindow();
        });
        SingleInstance instance;
        instance.setPathHandler([&forwarded](const QString &path) { forwarded.add(path); });
        instance.listen();
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow,
                         [&](QSessionManager &) {
                             closeModalDialogs(window);
                             mainWindow.close();
                         });

        if (closeRequested) {
            mainWindow.close();
        } else {
            mainWindow.show();
            result = app.exec();
        }
    }
    db::engine::shutdown();
    return result;
}
