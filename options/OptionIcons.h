#pragma once

#include <QIcon>

namespace options {

// Drawn at run time, so the dialog needs no image files.
QIcon ListsTabIcon();     // 32 x 32: a list with bullets
QIcon WebTabIcon();       // 32 x 32: a globe
QIcon ArrowIcon(bool up); // 16 x 16: a filled triangle
} // namespace options
