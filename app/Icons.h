#pragma once

#include <QIcon>

// The tool-bar pictures, drawn rather than shipped.
namespace icons {
QIcon Open();
QIcon Add();
QIcon Edit();
QIcon Delete();
QIcon Web();
QPixmap Donate();
QIcon DropDown();
// The program's own picture: a tumbler with a dram in it.
QIcon Application();
} // namespace icons
