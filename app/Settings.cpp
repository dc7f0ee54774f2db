/*
 * Loads and saves the program's settings file and converts the catalogue path for storage.
 * LoadSettings reads each value with a default, then replaces any out-of-range or unknown value
 * with the default or drops it. SaveSettings loads the file first, so keys it does not write stay
 * as they were. Catalogue paths are stored relative to ProgramFolder when both are on one mount.
 * On load, a relative path is expanded against that folder, and ProgramFolder is also made the
 * current folder.
 */
#include "Settings.h"

#include "AppInfo.h"
#include "IniFile.h"
#include "IniValues.h"

#include <ServerPath.h>
#include <SplitText.h>
#include <ViewChoices.h>

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Turn a settings::Key's section and name into the strings IniFile expects.
QString sec(const settings::Key &k) { return QLatin1String(k.section); }
QString key(const settings::Key &k) { return QLatin1String(k.name); }

int readInt(const IniFile &ini, const settings::Key &k, int fallback)
{
    return ini.readInteger(sec(k), key(k), fallback);
}

// Walks up from `path` to its nearest existing ancestor, so a catalogue that does not exist yet
// still yields the root of the mount it would be on.
QString mountOf(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return QStorageInfo(info.absoluteFilePath()).rootPath();
}

QString defaultCatalogue(const DataFolders &folders)
{
    return folders.DocumentsFolder + appinfo::DefaultCatalogueName;
}

} // namespace

QString SettingsFilePath(const DataFolders &folders)
{
    return folders.SettingsFolder + appinfo::SettingsFileName;
}

db::Credentials DefaultCredentials()
{
    db::Credentials c{QLatin1String(settings::DefaultUser),
                      QLatin1String(settings::DefaultPassword)};
    if (qEnvironmentVariableIsSet(settings::PasswordVariable))
        c.password = qEnvironmentVariable(settings::PasswordVariable);
    return c;
}

// For example, with ProgramFolder /opt/app and catalogue /opt/app/data/c.wdb on one mount, the
// result is "data/c.wdb". A catalogue on another mount keeps its full cleaned path.
QString RelativeCataloguePath(const QString &catalogue, const QString &programFolder)
{
    const QString full = QDir::cleanPath(QFileInfo(catalogue).absoluteFilePath());
    if (mountOf(full) != mountOf(programFolder))
        return full;
    return QDir(programFolder).relativeFilePath(full);
}

// An absolute value passes through unchanged apart from cleaning; a relative one is resolved
// against programFolder.
QString ExpandCataloguePath(const QString &value, const QString &programFolder)
{
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(value));
}

void LoadSettings(const QString &iniPath, const DataFolders &folders, StoredSettings &s)
{
    using namespace settings;
    IniFile ini;
    ini.load(iniPath);

    s.maximized = ini.readBool(sec(Maximized), key(Maximized), DefaultMaximized);
    // When maximized, the stored bounds are ignored and s.bounds keeps what the caller set.
    if (!s.maximized) {
        s.bounds =
            QRect(readInt(ini, Left, s.bounds.left()), readInt(ini, Top, s.bounds.top()),
                  readInt(ini, Width, s.bounds.width()), readInt(ini, Height, s.bounds.height()));
    }

    s.SearchField = sanitizeSearchField(readInt(ini, SearchField, DefaultSearchField));
    s.GroupField = sanitizeGroupField(readInt(ini, GroupField, DefaultGroupField));
    s.SortField = sanitizeSortField(readInt(ini, SortField, DefaultSortField));
    s.sortDescending = readInt(ini, SortDir, DefaultSortDir) != 0;

    // The two lists are kept paired by position: names [A,B,C] and URLs [a,b] become [A,B] and
    // [a,b].
    s.WebNames = DecodeStringList(ini.readString(sec(WebNames), key(WebNames), QString()));
    s.WebURLs = DecodeStringList(ini.readString(sec(WebURLs), key(WebURLs), QString()));
    // A name without its template (or the reverse) cannot be searched with: keep the pairs.
    const qsizetype pairs = qMin(s.WebNames.size(), s.WebURLs.size());
    s.WebNames = s.WebNames.mid(0, pairs);
    s.WebURLs = s.WebURLs.mid(0, pairs);

    // A FileName already set before loading takes precedence over the file's value.
    if (s.FileName.isEmpty()) {
        const QString value =
            ini.readString(sec(FileName), key(FileName), defaultCatalogue(folders));
        QDir::setCurrent(folders.ProgramFolder);
        s.FileName =
            value.isEmpty() ? QString() : ExpandCataloguePath(value, folders.ProgramFolder);
        // Whether a server's catalogue is there only the server can tell, when it is opened.
        if (db::IsServerPath(value))
            s.FileName = value;
        else if (s.FileName.isEmpty() || !QFileInfo(s.FileName).isFile())
            s.FileName = defaultCatalogue(folders);
    }

    // Only fields that name a catalogue field or a bottle value for CSV are kept; unknown numbers
    // are dropped.
    s.csvFields.clear();
    for (int f : DecodeIntegerList(ini.readString(sec(CsvFields), key(CsvFields), QString())))
        if (db::fieldOf(f) || db::bottleValueOfCsvField(f))
            s.csvFields << f;
    // An empty value leaves the character as it was.
    DecodeCharValue(
        ini.readString(sec(CsvDelimiter), key(CsvDelimiter), QString(QChar(DefaultCsvDelimiter))),
        s.csvDelimiter);
    DecodeCharValue(
        ini.readString(sec(CsvQualifier), key(CsvQualifier), QString(QChar(DefaultCsvQualifier))),
        s.csvQualifier);

    // Each list is taken only whole, so a list of another length leaves its modes as they were.
    const auto readModes = [&](const Key &k, int first, int count) {
        const QStringList modes =
            SplitText(ini.readString(sec(k), key(k), QString()), QStringLiteral(","));
        if (modes.size() != count)
            return;
        for (int i = 0; i < count; ++i) {
            // Each mode must be 0, 1 or 2. Any other number, including text that does not parse,
            // becomes 0.
            const int m = modes[i].toInt();
            s.xmlFields[size_t(first + i)] = quint8(m >= 0 && m <= 2 ? m : 0);
        }
    };
    readModes(XmlFields, 0, XmlFieldCount);
    readModes(XmlBottleFields, XmlFieldCount, XmlBottleFieldCount);
    s.xmlExportBottles =
        ini.readBool(sec(XmlExportBottles), key(XmlExportBottles), DefaultXmlExportBottles);

    // A negative count becomes 0.
    s.backupKeep = qMax(0, readInt(ini, BackupKeep, DefaultBackupKeep));
    const int layout = readInt(ini, ReportLayoutChoice, DefaultReportLayout);
    s.reportLayout = layout == 0 || layout == 1 ? layout : DefaultReportLayout;
    s.reportThumbnails =
        ini.readBool(sec(ReportThumbnails), key(ReportThumbnails), DefaultReportThumbnails);
    const int months = readInt(ini, DrinkSoonMonths, DefaultDrinkSoonMonths);
    s.drinkSoonMonths = months >= 0 && months <= 1200 ? months : DefaultDrinkSoonMonths;
    const int fill = readInt(ini, DrinkSoonFill, DefaultDrinkSoonFill);
    s.drinkSoonFill = fill >= 0 && fill <= 100 ? fill : DefaultDrinkSoonFill;
    const int step = readInt(ini, PourStep, DefaultPourStep);
    // The pour step must be a positive multiple of db::FillStep no greater than 100; anything else
    // falls back to the default.
    s.pourStep = step > 0 && step <= 100 && step % db::FillStep == 0 ? step : DefaultPourStep;

    s.credentials.user = ini.readString(sec(User), key(User), QLatin1String(DefaultUser));
    s.credentials.password =
        ini.readString(sec(Password), key(Password), QLatin1String(DefaultPassword));
    s.serverUser = ini.readString(sec(ServerUser), key(ServerUser), QString());
    // The password is read a second time with an empty default, so "absent" can be told apart from
    // "the built-in one".
    const QString filePassword = ini.readString(sec(Password), key(Password), QString());
    s.legacyServerPassword = !qEnvironmentVariableIsSet(PasswordVariable) &&
                             !filePassword.isEmpty() &&
                             filePassword != QLatin1String(DefaultPassword);
    // When the environment variable is set, its password overrides the one from the file.
    if (qEnvironmentVariableIsSet(PasswordVariable))
        s.credentials.password = DefaultCredentials().password;
}

void RemoveSettingsPassword(const QString &iniPath)
{
    IniFile ini;
    ini.load(iniPath);
    ini.removeKey(sec(settings::Password), key(settings::Password));
    ini.save(iniPath, true);
}

void SaveSettings(const QString &iniPath, const DataFolders &folders, const StoredSettings &s,
                  const QString &catalogueName)
{
    using namespace settings;
    IniFile ini;
    ini.load(iniPath);
    // Everything read earlier stays in `ini`, so keys this function never writes are saved back
    // unchanged.
    auto writeInt = [&](const Key &k, int v) { ini.writeInteger(sec(k), key(k), v); };
    auto writeText = [&](const Key &k, const QString &v) { ini.writeString(sec(k), key(k), v); };

    writeInt(Left, s.bounds.left());
    writeInt(Top, s.bounds.top());
    writeInt(Width, s.bounds.width());
    writeInt(Height, s.bounds.height());
    ini.writeBool(sec(Maximized), key(Maximized), s.maximized);

    writeInt(SearchField, s.SearchField);
    writeInt(GroupField, s.GroupField);
    writeInt(SortField, s.SortField);
    writeInt(SortDir, s.sortDescending ? 1 : 0);

    writeText(WebNames, EncodeStringList(s.WebNames));
    writeText(WebURLs, EncodeStringList(s.WebURLs));

    // A server path or an empty name is written as it is. A local path is written relative to
    // ProgramFolder when possible.
    writeText(FileName, catalogueName.isEmpty() || db::IsServerPath(catalogueName)
                            ? catalogueName
                            : RelativeCataloguePath(catalogueName, folders.ProgramFolder));

    writeText(CsvFields, EncodeIntegerList(s.csvFields));
    writeText(CsvDelimiter, EncodeCharValue(s.csvDelimiter));
    writeText(CsvQualifier, EncodeCharValue(s.csvQualifier));

    QList<int> modes;
    for (quint8 m : s.xmlFields)
        modes << m;
    // The flat mode array is split back into the two lists that LoadSettings reads, at
    // XmlFieldCount.
    writeText(XmlFields, EncodeIntegerList(modes.mid(0, XmlFieldCount)));
    writeText(XmlBottleFields, EncodeIntegerList(modes.mid(XmlFieldCount)));
    ini.writeBool(sec(XmlExportBottles), key(XmlExportBottles), s.xmlExportBottles);
    writeInt(BackupKeep, s.backupKeep);
    writeInt(ReportLayoutChoice, s.reportLayout);
    ini.writeBool(sec(ReportThumbnails), key(ReportThumbnails), s.reportThumbnails);

    // Passwords typed for a server never come here: a remembered one is in the keyring.
    if (s.serverUser.isEmpty())
        ini.removeKey(sec(ServerUser), key(ServerUser));
    else
        writeText(ServerUser, s.serverUser);

    // A password someone put into the file is nobody else's to read.
    const bool ownerOnly = !ini.readString(sec(Password), key(Password), QString()).isEmpty();
    // The owner-only flag depends on whether a Password key is in the file now, including one kept
    // from the load.
    ini.save(iniPath, ownerOnly);
}
