/*
 * Rebuilds a web search menu from the list of names, one action per entry. When exclusive is set,
 * the actions are put in one group so that only one can be checked.
 */
#include "WebMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace options {

namespace {

const char GroupName[] = "webSearchGroup";

} // namespace

int BuildWebSearchMenu(QMenu &menu, const QStringList &webNames, bool exclusive,
                       const std::function<void(int index)> &onChosen)
{
    menu.clear();
    // clear() removes the actions but not the old group. Finding the group by name and deleting it
    // here keeps repeated rebuilds from piling up groups on the menu.
    delete menu.findChild<QActionGroup *>(QLatin1String(GroupName), Qt::FindDirectChildrenOnly);
    QActionGroup *group = nullptr;
    if (exclusive) {
        group = new QActionGroup(&menu);
        group->setObjectName(QLatin1String(GroupName));
    }
    for (int i = 0; i < webNames.size(); ++i) {
        QAction *item = nullptr;
        if (webNames[i] == QLatin1String("-")) {
            item = menu.addSeparator();
        } else {
            // Names are shown as written: an "&" is not an accelerator marker here.
            QString caption = webNames[i];
            item = menu.addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
            // The lambda captures i by value, so each action reports its own index after the loop
            // ends. The connection lasts as long as the menu.
            QObject::connect(item, &QAction::triggered, &menu, [onChosen, i] { onChosen(i); });
        }
        // Separators get their index too, so an action's data always equals its position in
        // webNames.
        item->setData(i);
        if (group && !item->isSeparator()) {
            item->setCheckable(true);
            group->addAction(item);
        }
    }
    if (webNames.isEmpty())
        return -1;
    if (group)
        menu.actions().constFirst()->setChecked(true);
    return 0;
}

} // namespace options
