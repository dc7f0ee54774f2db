#pragma once

#include "DataFolders.h"
#include "SettingsKeys.h"

#include <Connection.h>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

// The values the settings file restores, as the main window holds them between start and close.
struct StoredSettings {
    QRect bounds; // the window's bounds; on load its current bounds are the defaults
    bool maximized = settings::DefaultMaximized;
    int SearchField = settings::DefaultSearchField;
    int GroupField = settings::DefaultGroupField;
    int SortField = settings::DefaultSortField;
    bool sortDescending = false;
    QStringList WebNames;
    QStringList WebURLs;
    QString FileName; // from "-open=" before the load; the load fills it only when empty
    QList<int> csvFields;
    QChar csvDelimiter; // null until the file has been read
    QChar csvQualifier;
    std::array<quint8, settings::XmlFieldCount + settings::XmlBottleFieldCount> xmlFields{};
    bool xmlExportBottles = settings::DefaultXmlExportBottles;
    db::Credentials credentials; // the local catalogue's; read, never written
    // The user of the remembered server login (its password is in the keyring); empty for none.
    QString serverUser;
    // On load: the file holds a password other than the built-in one, which an earlier version
    // wrote for a server on "Remember" (never when the environment gives the password).
    bool legacyServerPassword = false;
    int backupKeep = settings::DefaultBackupKeep;
    int reportLayout = settings::DefaultReportLayout; // as the settings file writes it
    bool reportThumbnails = settings::DefaultReportThumbnails;
    int drinkSoonMonths = settings::DefaultDrinkSoonMonths;
    int drinkSoonFill = settings::DefaultDrinkSoonFill;
    int pourStep = settings::DefaultPourStep; // per cent, a multiple of 5 from 5 to 100
};

QString SettingsFilePath(const DataFolders &folders);
// The catalogue's user and password before (or without) a settings file; the environment's
// password comes first.
db::Credentials DefaultCredentials();

// Reads the file into `s`. Values outside what the program writes fall back to their defaults.
// Makes ProgramFolder the current folder (a relative catalogue path is taken against it).
// Throws std::runtime_error when the file exists but cannot be read.
void LoadSettings(const QString &iniPath, const DataFolders &folders, StoredSettings &s);
// Writes `s` and the open catalogue's path over the file's present state. Throws
// std::runtime_error when the file cannot be written.
void SaveSettings(const QString &iniPath, const DataFolders &folders, const StoredSettings &s,
                  const QString &catalogueName);

// Removes the password from the file at once, leaving everything else as it is.
void RemoveSettingsPassword(const QString &iniPath);

// The catalogue path as the settings file stores it: relative to ProgramFolder when both are on
// one mount, else the full path.
QString RelativeCataloguePath(const QString &catalogue, const QString &programFolder);
QString ExpandCataloguePath(const QString &value, const QString &programFolder);
