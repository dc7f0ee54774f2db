#pragma once

#include <QFont>

// The window font: Tahoma 8 where installed, else the close sans-serif DejaVu Sans.
QFont WindowFont();
