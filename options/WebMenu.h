#pragma once

#include <QStringList>
#include <functional>

class QMenu;

namespace options {

// Empties the menu and gives it one item per web search, its text the name and its data the index
// in webNames; a name "-" gives a separator line. With exclusive set the items form one radio
// group and the first is checked (the main window's menu); the record dialog's menu is plain.
// onChosen runs with the index of a clicked item. Returns the index of the current search: 0 when
// the menu has items, -1 when it has none.
int BuildWebSearchMenu(QMenu &menu, const QStringList &webNames, bool exclusive,
                       const std::function<void(int index)> &onChosen);

} // namespace options
