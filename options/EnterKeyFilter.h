#pragma once

#include <QObject>
#include <functional>

namespace options {

// Runs an action on Enter or Return in the watched widget and swallows the key, so a dialog's
// default button does not also close the dialog.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject *watched, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_action;
};

} // namespace options
