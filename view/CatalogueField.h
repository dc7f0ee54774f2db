#pragma once

#include "LookupKind.h"

#include <array>
#include <optional>

// The 24 catalogue fields. Their indices are stored in settings and CSV choices: never reorder.
enum class FieldKind { Text, WholeNumber, Decimal, Date };

struct CatalogueFieldInfo {
    const char *displayName; // menus, field buttons, CSV header
    const char
        *filterExpression;    // SQL placed verbatim in WHERE and ORDER BY of the catalogue query
    const char *resultColumn; // name of the value in the catalogue query's result
    FieldKind kind;
};

constexpr int CatalogueFieldCount = 24;
constexpr int FirstLookupField = 15; // fields 15..21 belong to LookupKind 0..6
constexpr int LastLookupField = 21;

// Callers pass valid indices (0..23); see isCatalogueField for values read from outside.
const CatalogueFieldInfo &catalogueField(int index);
bool isCatalogueField(int index);
bool isTextField(int index);
std::optional<db::LookupKind> lookupKindOfField(int index);

// The fields each choice offers, in the order they are listed.
inline constexpr std::array<int, 24> SearchFields{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                  12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
inline constexpr std::array<int, 12> SortFields{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 23};
constexpr int NoGroupField = -1; // listed as "None"
inline constexpr std::array<int, 8> GroupFields{NoGroupField, 15, 16, 17, 18, 19, 20, 21};
inline constexpr std::array<int, 24> CsvExportFields = SearchFields;
inline constexpr std::array<int, 20> CsvImportFields{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                     10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// The XML import lists fields 0..21 by name, then three entries of its own at positions 22..24.
constexpr int XmlImportCatalogueFields = 22;
inline constexpr std::array<const char *, 3> XmlImportExtraEntries{"Bookmark", "Wish", "Image"};
constexpr int XmlImportEntryCount = XmlImportCatalogueFields + int(XmlImportExtraEntries.size());
// Display name of entry `position` (0..24) of the XML import list.
const char *xmlImportEntryName(int position);
