#pragma once

#include <array>
#include <cstddef>

namespace db {

// The seven lookup lists. Their numbers are part of stored formats; never reorder.
enum class LookupKind { Location = 0, Distillery, Category, Type, Group, Bottler, Color };
constexpr int LookupKindCount = 7;

struct LookupKindInfo {
    const char *table; // as written in generated SQL (upper case)
    const char *keyColumn;
    const char *recordColumn; // column of whisky
    const char *renameProcedure;
    const char *index;
    const char *foreignKey;
    const char *listName;  // options dialog
    const char *fieldName; // singular, as the catalogue field
};

inline constexpr std::array<LookupKindInfo, LookupKindCount> LookupKinds{{
    {"LOCATIONS", "lid", "location", "RENAME_LOCATION", "IDX_LOCVAL", "FK_LOCREF", "Locations",
     "Location"},
    {"DISTILLERIES", "did", "distillery", "RENAME_DISTILLERY", "IDX_DISTSVAL", "FK_DISTREF",
     "Distilleries", "Distillery"},
    {"CATEGORIES", "cid", "cat", "RENAME_CATEGORY", "IDX_CATSVAL", "FK_CATREF", "Categories",
     "Category"},
    {"TYPES", "tid", "type", "RENAME_TYPE", "IDX_TYPESVAL", "FK_TPREF", "Types", "Type"},
    {"GROUPS", "gid", "group", "RENAME_GROUP", "IDX_GROUPSVAL", "FK_GRREF", "Groups", "Group"},
    {"BOTTLERS", "bid", "bottler", "RENAME_BOTTLER", "IDX_BOTTLERSVAL", "FK_BTREF", "Bottlers",
     "Bottler"},
    {"COLORS", "clid", "color", "RENAME_COLOR", "IDX_COLORSVAL", "FK_CLREF", "Colors", "Color"},
}};

inline const LookupKindInfo &lookupInfo(LookupKind kind) { return LookupKinds[std::size_t(kind)]; }

} // namespace db
