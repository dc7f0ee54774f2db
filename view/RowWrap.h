#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

#include <vector>

class QPainter;

// Text word-wrapped as the row layout measures and draws it: lines broken where the text may
// break (between words; a word longer than `width` stands alone), line breaks (LF, CR LF or CR)
// honoured, and every line exactly as high as the font. Returns the height; with a painter the
// text is also drawn, its first line's top at `topLeft`. Measuring and drawing place the same
// pieces at the same offsets, so they cannot disagree about where a line ends.
int WrapRowText(const QString &text, const QFont &font, int width, QPainter *painter = nullptr,
                QPoint topLeft = QPoint());

// A text kept as its pieces' widths alone (a few bytes a word): wrapped again at any width by
// adding up numbers, with the same lines WrapRowText gives, without the text or a layout.
// Several texts go one after the other into one array.
namespace RowWrapUnits {

// Appends `text` (not empty) in `font`.
void append(std::vector<quint16> &units, const QString &text, const QFont &font);
// The height of the text starting at `at`, wrapped within `width`; `at` moves past it. False at
// the end of the array.
bool next(const std::vector<quint16> &units, std::size_t &at, int width, int lineHeight,
          int &height);
// A tag of `font`, to tell units made with another font.
quint16 fontTag(const QFont &font);

} // namespace RowWrapUnits
