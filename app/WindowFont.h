#pragma once

#include <QFont>

// The window font: Tahoma 8 where installed, else DejaVu Sans Condensed (or DejaVu Sans).
QFont WindowFont();
