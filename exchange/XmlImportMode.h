#pragma once

#include "FieldTable.h"

#include <QString>
#include <QStringList>
#include <array>

namespace exchange {

// How the import treats one field. The numbers are the values kept in the settings file.
enum class XmlImportMode : quint8 { SetIfEmpty = 0, Overwrite = 1, DontImport = 2 };

// The import list: catalogue fields 0 ("Name") to 21 ("Color"), then Bookmark, Wish and Image,
// then the bottle values (db::BottleValue) from position 25.
inline constexpr int XmlRecordEntryCount = db::RecordValueCount;
inline constexpr int XmlImportFieldCount = db::RecordValueCount + db::BottleValueCount;
inline constexpr int XmlBookmarkPosition = db::BookmarkValue;
inline constexpr int XmlWishPosition = db::WishValue;
inline constexpr int XmlImagePosition = db::ImageValue;
inline constexpr int XmlFirstBottlePosition = db::RecordValueCount;
inline constexpr int xmlBottlePosition(db::BottleValue value)
{
    return XmlFirstBottlePosition + int(value);
}

// The stored form of the modes, as the main window keeps it (0, 1, 2 per position). The settings
// file keeps the first 25 under the key every version has read and the bottle values under a key
// of their own, so an older program still reads its list and an older file gives the bottle
// values the default mode.
using XmlFieldValues = std::array<quint8, XmlImportFieldCount>;
using XmlImportModes = std::array<XmlImportMode, XmlImportFieldCount>;

// A stored value other than 0 or 1 means "don't import".
inline XmlImportMode XmlImportModeOf(int value)
{
    return value == 0   ? XmlImportMode::SetIfEmpty
           : value == 1 ? XmlImportMode::Overwrite
                        : XmlImportMode::DontImport;
}

inline XmlImportModes XmlImportModesOf(const XmlFieldValues &values)
{
    XmlImportModes modes{};
    for (int i = 0; i < XmlImportFieldCount; ++i)
        modes[size_t(i)] = XmlImportModeOf(values[size_t(i)]);
    return modes;
}

// The names shown in the import dialog, one per position.
QStringList XmlImportListNames();
QString XmlImportEntryName(int position);

} // namespace exchange
