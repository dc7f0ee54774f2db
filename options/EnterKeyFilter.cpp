/*
 * The filter is a child of the watched object, so it is deleted with it; Enter and Return presses
 * run the action and are consumed, all other events pass on unchanged.
 */
#include "EnterKeyFilter.h"

#include <QKeyEvent>

namespace options {

EnterKeyFilter::EnterKeyFilter(QObject *watched, std::function<void()> action)
    : QObject(watched), m_action(std::move(action))
{
    watched->installEventFilter(this);
}

bool EnterKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_action();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace options
