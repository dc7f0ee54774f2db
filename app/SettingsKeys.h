#pragma once

#include "BottleState.h"
#include "FieldTable.h"

#include <QString>

// Sections and keys of whiskyconf.ini with their defaults, in the order a save writes them.
namespace settings {

struct Key {
    const char *section;
    const char *name;
};

inline constexpr Key Left{"Position", "Left"};
inline constexpr Key Top{"Position", "Top"};
inline constexpr Key Width{"Position", "Width"};
inline constexpr Key Height{"Position", "Height"};
inline constexpr Key Maximized{"Position", "Maximized"};
inline constexpr Key SearchField{"Filters", "SearchField"};
inline constexpr Key GroupField{"Filters", "GroupField"};
inline constexpr Key SortField{"Filters", "SortField"};
inline constexpr Key SortDir{"Filters", "SortDir"};
inline constexpr Key WebNames{"WebSearch", "Names"};
inline constexpr Key WebURLs{"WebSearch", "URLs"};
inline constexpr Key FileName{"DataBase", "FileName"};
// The local catalogue's login, never written by the program. Earlier versions wrote a server's
// login here on "Remember"; such a password moves to the keyring the first time it is used.
inline constexpr Key Password{"DataBase", "Password"};
inline constexpr Key User{"DataBase", "User"};
// The user of a remembered server login, whose password is in the keyring.
inline constexpr Key ServerUser{"DataBase", "ServerUser"};
inline constexpr Key CsvFields{"CSV", "Fields"};
inline constexpr Key CsvDelimiter{"CSV", "Delimiter"};
inline constexpr Key CsvQualifier{"CSV", "Qualifier"};
inline constexpr Key XmlFields{"XML", "Fields"};
// The import modes of the bottle values, apart from Fields so that its length stays what every
// version reads; missing, they are the default.
inline constexpr Key XmlBottleFields{"XML", "BottleFields"};
inline constexpr Key XmlExportBottles{"XML", "ExportBottleState"}; // "Include bottle state"
inline constexpr Key BackupKeep{"Backup", "Keep"}; // automatic backups kept per catalogue; 0 = off
inline constexpr Key ReportLayoutChoice{"Report", "Layout"};   // 0 inventory, 1 cards
inline constexpr Key ReportThumbnails{"Report", "Thumbnails"}; // pictures in the inventory
// Read only, never written: set by hand in the file.
inline constexpr Key DrinkSoonMonths{"Bottles", "DrinkSoonMonths"};
inline constexpr Key DrinkSoonFill{"Bottles", "DrinkSoonFill"};
inline constexpr Key PourStep{"Bottles", "PourStep"};

inline constexpr bool DefaultMaximized = false;
inline constexpr int DefaultSearchField = 0;
inline constexpr int DefaultGroupField = -1;
inline constexpr int DefaultSortField = 0;
inline constexpr int DefaultSortDir = 0;
inline constexpr char DefaultCsvDelimiter = ';';
inline constexpr char DefaultCsvQualifier = '"';
inline constexpr const char *DefaultPassword = "qopruzdel";
inline constexpr const char *DefaultUser = "SYSDBA";
// Overrides the password of the settings file, which then need not hold it.
inline constexpr const char *PasswordVariable = "DRAMMERY_DB_PASSWORD";

inline constexpr int XmlFieldCount = db::RecordValueCount;       // the XML import list in Fields
inline constexpr int XmlBottleFieldCount = db::BottleValueCount; // in BottleFields
inline constexpr bool DefaultXmlExportBottles = false;
inline constexpr int DefaultBackupKeep = 7;
inline constexpr int DefaultReportLayout = 0;
inline constexpr bool DefaultReportThumbnails = false;
inline constexpr int DefaultDrinkSoonMonths = db::DefaultDrinkSoonMonths;
inline constexpr int DefaultDrinkSoonFill = db::DefaultDrinkSoonFill;
inline constexpr int DefaultPourStep = db::FillStep;

} // namespace settings
