#include "AppInfo.h"
#include "Application.h"
#include "CommandLine.h"
#include "Icons.h"
#include "MainWindow.h"
#include "ShutdownSignals.h"
#include "SingleInstance.h"

#include <CatalogueSession.h>
#include <Engine.h>
#include <PicturePopup.h>

#include <QFileInfo>
#include <QSessionManager>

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

    // A start that names catalogues hands them to a running instance and ends once it has them.
    QStringList paths;
    // The running instance has a current folder of its own: relative paths go as full paths.
    for (const QString &arg : args)
        if (IsOpenArgument(arg) && !OpenArgumentPath(arg).isEmpty())
            paths << QFileInfo(OpenArgumentPath(arg)).absoluteFilePath();
    if (!paths.isEmpty()) {
        QCoreApplication probe(argc, argv);
        if (SingleInstance::ForwardPaths(paths) > 0)
            return 0;
    }

    DrammeryApplication app(argc, argv);
    QApplication::setApplicationName(appinfo::Title);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationVersion(appinfo::Version);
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

        // The channel opens once the window can take paths.
        SingleInstance instance;
        instance.setPathHandler([&mainWindow](const QString &path) {
            DrammeryApplication::Guarded([&] { mainWindow.OpenCatalogue(path); });
        });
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
