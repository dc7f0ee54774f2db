#pragma once

#include <QString>

// The areas of a drawn record row. The index is also the hot-area value that hit testing, hints
// and copy use, so the values are fixed.
enum class RowArea : int {
    Name = 0,
    Distillery = 1,
    Bottler = 2,
    Category = 3,
    Type = 4,
    Group = 5,
    Location = 6,
    Age = 7,
    Strength = 8,
    Color = 9,
    Nose = 10,
    Taste = 11,
    Finish = 12,
    Comments = 13,
    URL = 14,
    Price = 15,
    Rating = 16,
    Volume = 17,
    BFYBRating = 18,
    PricePerLitre = 19,
    Image = 20,
};

constexpr int RowAreaCount = 21;
// The detail lines run from the first to the last of these, in this order.
constexpr int FirstDetailArea = int(RowArea::Distillery);
constexpr int LastSingleLineArea = int(RowArea::Color);
constexpr int LastDetailArea = int(RowArea::URL);

// The label drawn in front of a detail line, by area.
inline constexpr const char *RowAreaLabels[RowAreaCount] = {
    "Name", "Distillery", "Bottler", "Category", "Type",        "Group",           "Location",
    "Age",  "Strength",   "Color",   "Nose",     "Taste",       "Finish",          "Comments",
    "URL",  "Price",      "Rating",  "Volume",   "BFYB Rating", "Price per Litre", "Image",
};

inline QString RowAreaLabel(int area)
{
    return area >= 0 && area < RowAreaCount ? QString::fromLatin1(RowAreaLabels[area]) : QString();
}
