/*
 * Chooses where settings, documents and temporary files live for four layouts: a U3 device,
 * detected from the environment, which overrides both portable flags; a portable-applications
 * launcher; a plain portable layout beside the program; and an installed layout under the user's
 * standard folders. Each folder path ends with "/". A folder that cannot be found or made throws
 * std::runtime_error with a message for the user. Only the installed layout uses a per-user
 * private temporary folder.
 */
#include "DataFolders.h"

#include "AppInfo.h"

#include <PrivateFolder.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <stdexcept>
#include <unistd.h>

namespace {

QString withSeparator(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// The temporary folder is ours alone: made owner-only, and refused when someone else has it.
QString privateTempFolder()
{
    QString base = EnvironmentValue(QStringLiteral("TMPDIR"));
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    if (!QDir(base).exists())
        fail(QStringLiteral("Temp data folder could not be found!"));
    const QString folder =
        withSeparator(QDir(base).canonicalPath()) +
        QStringLiteral("%1-%2/").arg(appinfo::Title, QString::number(::getuid()));
    if (db::EnsurePrivateFolder(folder))
        return folder;
    // Another user took the name first: that must not keep this user's catalogue from opening.
    const QString runtime = db::PrivateRuntimeFolder();
    // The fallback is a "tmp/" folder under the private runtime folder; without a runtime folder
    // the start fails.
    const QString fallback = withSeparator(runtime) + QStringLiteral("tmp/");
    if (runtime.isEmpty() || !db::EnsurePrivateFolder(fallback))
        fail(QStringLiteral("Temp data folder could not be created: %1").arg(folder));
    return fallback;
}

} // namespace

QString EnvironmentValue(const QString &name)
{
    const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
    // An unexpanded "%NAME%" means the variable is not set, in whatever letter case it came back.
    if (value.compare(u'%' + name + u'%', Qt::CaseInsensitive) == 0)
        return {};
    return value;
}

QString StripTwoFolderLevels(const QString &path)
{
    QString out = path;
    int cuts = 0;
    // Starting at size-2 ignores a trailing "/". For "/P/Drammery/App/Drammery/" the first cut
    // gives "/P/Drammery/App" and the second "/P/Drammery". A "/" at index 0 or 1 is never cut.
    for (qsizetype i = path.size() - 2; i >= 2 && cuts < 2; --i) {
        if (path[i] == u'/') {
            out.truncate(i);
            ++cuts;
        }
    }
    return out;
}

DataFolders DetermineDataFolders(const QString &programFolder, bool &doPortable,
                                 bool &doPortableApps)
{
    DataFolders f;
    f.ProgramFolder = withSeparator(programFolder);
    // The caller's flags are overwritten: U3 forces the portable layout and turns the launcher
    // layout off.
    if (!EnvironmentValue(QStringLiteral("U3_DEVICE_SERIAL")).isEmpty()) {
        f.doU3 = true;
        doPortable = true;
        doPortableApps = false;
    }

    if (f.doU3) {
        const QString appData = EnvironmentValue(QStringLiteral("U3_APP_DATA_PATH"));
        f.SettingsFolder = withSeparator(appData);
        f.DocumentsFolder =
            withSeparator(EnvironmentValue(QStringLiteral("U3_DEVICE_DOCUMENT_PATH"))) +
            appinfo::Title + u'/';
        f.TempFolder = f.SettingsFolder;
    } else if (doPortableApps) {
        f.SettingsFolder = StripTwoFolderLevels(f.ProgramFolder) + QStringLiteral("/Data/");
        // The mount point that holds the program stands in for the drive letter.
        QString drive = QStorageInfo(f.ProgramFolder).rootPath();
        if (drive.endsWith(u'/'))
            drive.chop(1);
        f.DocumentsFolder = drive + QStringLiteral("/Documents/") + appinfo::Title + u'/';
        f.TempFolder = f.SettingsFolder;
    } else if (doPortable) {
        // All three folders are the program's own folder.
        f.SettingsFolder = f.DocumentsFolder = f.TempFolder = f.ProgramFolder;
    } else {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // mkpath also succeeds when the folder already exists.
        if (config.isEmpty() || !QDir().mkpath(config))
            fail(QStringLiteral("Application data folder could not be found!"));
        f.SettingsFolder = withSeparator(config) + appinfo::Title + u'/';
        if (!QDir().mkpath(f.SettingsFolder))
            fail(QStringLiteral("Settings folder could not be created: %1").arg(f.SettingsFolder));

        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            fail(QStringLiteral("Documents data folder could not be found!"));
        f.DocumentsFolder = withSeparator(documents) + appinfo::Title + u'/';

        // Only this layout uses the private temporary folder; the portable layouts reuse their
        // settings folder.
        f.TempFolder = privateTempFolder();
    }
    return f;
}
