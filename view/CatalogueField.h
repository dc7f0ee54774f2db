#pragma once

#include "FieldTable.h"
#include "LookupKind.h"

#include <array>
#include <optional>

// The catalogue fields by the numbers the view choices and settings carry (db::Field's values).
using FieldKind = db::FieldKind;
using CatalogueFieldInfo = db::FieldInfo;

constexpr int CatalogueFieldCount = db::FieldCount;
constexpr int FirstLookupField =
    int(db::Field::Location); // fields 15..21 belong to LookupKind 0..6
constexpr int LastLookupField = int(db::Field::Color);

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
inline constexpr std::array<int, 22> CsvImportFields{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// The XML import lists the record values (fields 0..21, then Bookmark, Wish and Image).
constexpr int XmlImportCatalogueFields = db::BookmarkValue;
constexpr int XmlImportEntryCount = db::RecordValueCount;
// Display name of entry `position` (0..24) of the XML import list.
const char *xmlImportEntryName(int position);
