#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;

// Text word-wrapped as the row layout measures and draws it: lines broken between words within
// `width` (a word longer than that stands alone), line breaks (LF, CR LF or CR) honoured, and
// every line exactly as high as the font, without the leading Qt's own wrapping adds. Returns
// the height; with a painter the text is also drawn, its first line's top at `topLeft`.
int WrapRowText(const QString &text, const QFont &font, int width, QPainter *painter = nullptr,
                QPoint topLeft = QPoint());
