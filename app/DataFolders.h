#pragma once

#include <QString>

// The folders fixed once at start. Each ends with "/" except where U3 mode takes the
// environment's value (a missing trailing separator is added there too).
struct DataFolders {
    QString ProgramFolder;
    QString SettingsFolder;
    QString DocumentsFolder;
    QString TempFolder;
    bool doU3 = false;
};

// The value of an environment variable; empty when it is not set.
QString EnvironmentValue(const QString &name);

// Drops the last two folder levels of a folder path that ends with "/":
// "/media/stick/Apps/Suite/App/Prog/" gives "/media/stick/Apps/Suite".
QString StripTwoFolderLevels(const QString &path);

// Decides the folders for the given mode. `doPortable` and `doPortableApps` may be changed (U3 mode
// turns portable on and the portable-applications layout off). Throws std::runtime_error with one
// of the three folder messages when a system folder cannot be had. Installed mode creates the
// settings and temporary folders; no other mode creates anything.
DataFolders DetermineDataFolders(const QString &programFolder, bool &doPortable,
                                 bool &doPortableApps);
