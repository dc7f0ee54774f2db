#pragma once

#include <QColor>

// The colours of the rows, as #RRGGBB.
namespace RowColors {
constexpr QRgb SelectedBookmark = 0xFFF7CD;
constexpr QRgb SelectedWish = 0xE1D3FF;
constexpr QRgb Selected = 0xA8CDF1;
constexpr QRgb Bookmark = 0xFFE332;
constexpr QRgb Wish = 0xFFEDFD;
constexpr QRgb Plain = 0xFFFFFF;
constexpr QRgb BandSelected = 0xA4A4A9;
constexpr QRgb Band = 0xFABF8F;
constexpr QRgb Link = 0x000080;
} // namespace RowColors

// The bookmark colour wins over the wish colour; group rows carry neither flag.
inline QColor RowBackground(bool selected, bool bookmark, bool wish)
{
    if (bookmark)
        return QColor(selected ? RowColors::SelectedBookmark : RowColors::Bookmark);
    if (wish)
        return QColor(selected ? RowColors::SelectedWish : RowColors::Wish);
    return QColor(selected ? RowColors::Selected : RowColors::Plain);
}

inline QColor HeaderBandColor(bool selected)
{
    return QColor(selected ? RowColors::BandSelected : RowColors::Band);
}
