#pragma once

#include "LookupKind.h"

#include <QStringView>
#include <optional>

namespace db {

// The 24 catalogue fields. Their numbers are stored in settings files (search, sort and group
// field, the CSV field list): never renumber.
enum class Field : int {
    Name = 0,
    Age = 1,
    Strength = 2,
    Volume = 3,
    Price = 4,
    Rating = 5,
    DateAdded = 6,
    DateTasted = 7,
    Distilled = 8,
    Bottled = 9,
    Nose = 10,
    Taste = 11,
    Finish = 12,
    Comment = 13,
    Url = 14,
    Location = 15,
    Distillery = 16,
    Category = 17,
    Type = 18,
    Group = 19,
    Bottler = 20,
    Color = 21,
    Bfyb = 22,
    PricePerLiter = 23,
};
inline constexpr int FieldCount = 24;

// What a value is: a short text, a note (a text blob), a whole number, a decimal, a date, a flag,
// a lookup value (with its LookupKind), a picture, or a value the database computes.
enum class FieldKind { Text, Note, Number, Decimal, Date, Flag, Lookup, Picture, Computed };

struct FieldInfo {
    const char *displayName;  // menus, field buttons, CSV header, import lists
    const char *recordColumn; // column of WHISKY that holds it
    const char
        *filterExpression;    // SQL placed verbatim in WHERE and ORDER BY of the catalogue query
    const char *resultColumn; // name of the value in the catalogue query's result
    FieldKind kind;
    std::optional<LookupKind> lookup; // for FieldKind::Lookup
    const char *xmlElement; // element of the exchange file; nullptr when the file has none
    bool csvImport;         // offered by the CSV import
};

const FieldInfo &fieldInfo(Field field);
// A number read from outside (settings, command line): the field, or nothing when out of range.
std::optional<Field> fieldOf(int number);
// The field whose display name or XML element is `name` (letter case ignored).
std::optional<Field> fieldNamed(QStringView name);
inline constexpr int fieldNumber(Field field) { return int(field); }

// Searched with CONTAINING rather than compared as a number.
inline constexpr bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::Note || kind == FieldKind::Lookup;
}

// A record's stored values in the order the record readers and the XML import list keep them:
// fields 0 ("Name") to 21 ("Color"), then the bookmark and wish flags and the picture.
inline constexpr int RecordValueCount = 25;
inline constexpr int BookmarkValue = 22;
inline constexpr int WishValue = 23;
inline constexpr int ImageValue = 24;
// Entry `position` (0..24) of that order; out of range gives the first.
const FieldInfo &recordValueInfo(int position);

// The bottle state's values as the exchange files carry them, after everything a record had
// before. In a CSV field list they are numbered on from the last catalogue field (24 to 28), so a
// list stored earlier keeps its meaning; the numbers are stored in settings files.
enum class BottleValue : int { Owned = 0, Stage = 1, Opened = 2, Fill = 3, Finished = 4 };
inline constexpr int BottleValueCount = 5;
inline constexpr int FirstBottleCsvField = FieldCount;

struct BottleValueInfo {
    const char *displayName; // CSV header, import lists; the field a refusal names
    const char *xmlElement;
    FieldKind kind; // Number, Text (the stage's name), Date
};
const BottleValueInfo &bottleValueInfo(BottleValue value);
// A CSV field number (24..28) as a bottle value; nothing for any other number.
std::optional<BottleValue> bottleValueOfCsvField(int number);
inline constexpr int csvFieldNumber(BottleValue value) { return FirstBottleCsvField + int(value); }
// The bottle value whose display name (letter case ignored) is `name`.
std::optional<BottleValue> bottleValueNamed(QStringView name);

} // namespace db
