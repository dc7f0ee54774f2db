#include "AppInfo.h"
#include "Application.h"
#include "CommandLine.h"
#include "MainWindow.h"
#include "ShutdownSignals.h"
#include "SingleInstance.h"

#include <CatalogueSession.h>
#include <Engine.h>
#include <PicturePopup.h>

#include <QSessionManager>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Closes whatever modal dialog is open, then the window, exactly as a user would.
void closeLikeUser(TWhiskyMain &window)
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == &window)
            break;
        modal->close();
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    window.close();
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = argumentsOf(argc, argv);

    // A start that names catalogues hands them to a running instance and ends once it has them.
    QStringList paths;
    for (const QString &arg : args)
        if (IsOpenArgument(arg))
            paths << OpenArgumentPath(arg);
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

    int result = 0;
    {
        db::CatalogueSession session;
        SingleInstance instance;
        instance.listen();

        TWhiskyMain window(session, args);
        TFullImgDlg popup(&window);
        window.FullImgDlg = &popup;
        instance.setPathHandler([&window](const QString &path) {
            DrammeryApplication::Guarded([&] { window.OpenCatalogue(path); });
        });
        ShutdownSignals signalsToClose([&window] { closeLikeUser(window); });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                         [&window](QSessionManager &) { closeLikeUser(window); });

        window.show();
        result = app.exec();
    }
    db::engine::shutdown();
    return result;
}
