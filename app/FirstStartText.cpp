/*
 * A label placed on a scroll area's viewport that shows the two hint lines. An event filter on the
 * viewport keeps it inset by a fixed margin whenever the viewport resizes. It starts hidden, so
 * showing it is left to the caller.
 */
#include "FirstStartText.h"

#include <QAbstractScrollArea>
#include <QEvent>

const QString FirstStartText::AddLine = QStringLiteral("Add your first bottle with + or Ctrl+A");
const QString FirstStartText::ImportLine =
    QStringLiteral("Import a list with File \u2192 Import from CSV file / XML file");

FirstStartText::FirstStartText(QAbstractScrollArea *area) : QLabel(area->viewport())
{
    setObjectName(QStringLiteral("FirstStartText"));
    setText(AddLine + u'\n' + ImportLine);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The list's own text colour on the list's own background, whatever the palette.
    setForegroundRole(QPalette::Text);
    QFont larger = font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    setFont(larger);
    // The filter is installed before the first place() call, so every later viewport resize keeps
    // the label in step.
    area->viewport()->installEventFilter(this);
    place();
    hide();
}

bool FirstStartText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void FirstStartText::place()
{
    const QRect area = parentWidget()->rect();
    const int margin = 16;
    // For a 400×300 viewport the label sits at (16,16) and spans 368×268.
    setGeometry(area.adjusted(margin, margin, -margin, -margin));
}
