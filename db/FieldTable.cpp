/*
 * Holds fixed descriptions of the 24 catalogue fields, the three extra record values and the five
 * bottle values, and answers lookups into them by enum, record position, CSV number or name.
 * Lookups by enum or position turn out-of-range input into the first entry instead of reading past
 * an array. Lookups from outside numbers or names return nothing when there is no match. Name
 * searches ignore letter case and return the first matching entry in table order.
 */
#include "FieldTable.h"

#include <QLatin1StringView>
#include <array>

namespace db {

namespace {

using K = FieldKind;
using L = LookupKind;

// One row per field reads best as one line.
// clang-format off
constexpr std::array<FieldInfo, FieldCount> Fields{{
    {"Name", "name", R"("name")", "name", K::Text, {}, "name", true},
    {"Age", "age", R"("age")", "age", K::Number, {}, "age", true},
    {"Strength", "strength", R"("strength")", "strength", K::Decimal, {}, "strength", true},
    {"Volume", "volume", R"("volume")", "volume", K::Decimal, {}, "volume", true},
    {"Price", "price", R"("price")", "price", K::Decimal, {}, "price", true},
    {"Rating", "rating", R"("rating")", "rating", K::Number, {}, "rating", true},
    {"Date Added", "dateadded", R"("dateadded")", "dateadded", K::Date, {}, "dateadded", true},
    {"Date Tasted", "datetasted", R"("datetasted")", "datetasted", K::Date, {}, "datetasted", true},
    {"Distilled", "distilled", R"("distilled")", "distilled", K::Number, {}, "distilled", true},
    {"Bottled", "bottled", R"("bottled")", "bottled", K::Number, {}, "bottled", true},
    {"Nose", "nose", R"("nose")", "nose", K::Note, {}, "nose", true},
    {"Taste", "taste", R"("taste")", "taste", K::Note, {}, "taste", true},
    {"Finish", "finish", R"("finish")", "finish", K::Note, {}, "finish", true},
    {"Comment", "comment", R"("comment")", "comment", K::Note, {}, "comment", true},
    {"URL", "url", R"("url")", "url", K::Note, {}, "url", true},
    {"Location", "location", R"(Locations."value")", "Alocation", K::Lookup, L::Location, "location", true},
    {"Distillery", "distillery", R"(Distilleries."value")", "Adistillery", K::Lookup, L::Distillery, "distillery", true},
    {"Category", "cat", R"(Categories."value")", "Acategory", K::Lookup, L::Category, "category", true},
    {"Type", "type", R"(Types."value")", "Atype", K::Lookup, L::Type, "type", true},
    {"Group", "group", R"(Groups."value")", "Agroup", K::Lookup, L::Group, "group", true},
    {"Bottler", "bottler", R"(Bottlers."value")", "Abottler", K::Lookup, L::Bottler, "bottler", true},
    {"Color", "color", R"(Colors."value")", "Acolor", K::Lookup, L::Color, "color", true},
    {"BFYB Rating", "bfyb", R"("bfyb")", "bfyb", K::Computed, {}, nullptr, false},
    {"Price per Liter", "ppl", R"("ppl")", "ppl", K::Computed, {}, nullptr, false},
}};

// Stored with every record but no catalogue field of their own.
constexpr std::array<FieldInfo, RecordValueCount - 22> RecordExtras{{
    {"Bookmark", "bookmark", R"("bookmark")", "bookmark", K::Flag, {}, "bookmark", false},
    {"Wish", "wish", R"("wish")", "wish", K::Flag, {}, "wish", false},
    {"Image", "img", R"("img")", "img", K::Picture, {}, "imagedata", false},
}};

// Indexed by BottleValue's number, so the rows must stay in the enum's order: Owned, Stage,
// Opened, Fill, Finished.
constexpr std::array<BottleValueInfo, BottleValueCount> BottleValues{{
    {"Bottles owned", "owned", K::Number},
    {"Bottle state", "bottlestate", K::Text},
    {"Opened", "dateopened", K::Date},
    {"Fill level", "filllevel", K::Number},
    {"Finished", "datefinished", K::Date},
}};
// clang-format on

} // namespace

const FieldInfo &fieldInfo(Field field)
{
    const int n = int(field);
    // A value outside 0..23, which only a cast can produce, gives Name's entry.
    return Fields[std::size_t(n >= 0 && n < FieldCount ? n : 0)];
}

// For example, 23 gives PricePerLiter and 24 gives nothing. Bottle values numbered from 24 are
// read by bottleValueOfCsvField instead.
std::optional<Field> fieldOf(int number)
{
    if (number < 0 || number >= FieldCount)
        return std::nullopt;
    return Field(number);
}

std::optional<Field> fieldNamed(QStringView name)
{
    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo &info = Fields[std::size_t(f)];
        // For each field the display name is checked before the XML element, and fields are taken
        // in number order. The two computed fields have no XML element, so only their display
        // names match.
        if (name.compare(QLatin1StringView(info.displayName), Qt::CaseInsensitive) == 0 ||
            (info.xmlElement &&
             name.compare(QLatin1StringView(info.xmlElement), Qt::CaseInsensitive) == 0))
            return Field(f);
    }
    return std::nullopt;
}

const FieldInfo &recordValueInfo(int position)
{
    // Positions 22..24 map to RecordExtras 0..2; position 23, for example, gives Wish.
    if (position >= BookmarkValue && position < RecordValueCount)
        return RecordExtras[std::size_t(position - BookmarkValue)];
    // Positions 0..21 share Field's numbering. Fields entries 22 and 23 (Bfyb, PricePerLiter) are
    // never reached here, because those positions went to RecordExtras above. A negative position
    // gives Name.
    return Fields[std::size_t(position >= 0 && position < BookmarkValue ? position : 0)];
}

const BottleValueInfo &bottleValueInfo(BottleValue value)
{
    const int n = int(value);
    // Out of range gives Owned's entry.
    return BottleValues[std::size_t(n >= 0 && n < BottleValueCount ? n : 0)];
}

std::optional<BottleValue> bottleValueOfCsvField(int number)
{
    // CSV number 26 gives 26 - 24 = 2, Opened. Number 29 gives 5 and number 3 gives -21, and both
    // return nothing.
    const int n = number - FirstBottleCsvField;
    if (n < 0 || n >= BottleValueCount)
        return std::nullopt;
    return BottleValue(n);
}

std::optional<BottleValue> bottleValueNamed(QStringView name)
{
    // Only display names are compared; bottle values are not looked up by XML element here.
    for (int v = 0; v < BottleValueCount; ++v)
        if (name.compare(QLatin1StringView(BottleValues[std::size_t(v)].displayName),
                         Qt::CaseInsensitive) == 0)
            return BottleValue(v);
    return std::nullopt;
}

} // namespace db
