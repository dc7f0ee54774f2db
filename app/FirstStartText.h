#pragma once

#include <QLabel>

class QAbstractScrollArea;

// The friendly text an empty catalogue shows in the middle of the list area, naming the two ways
// to fill it. It lets the mouse through to the list and follows the list's size.
class FirstStartText final : public QLabel {
    Q_OBJECT
public:
    static const QString AddLine;
    static const QString ImportLine;

    explicit FirstStartText(QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
