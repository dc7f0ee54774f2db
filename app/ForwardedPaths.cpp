#include "ForwardedPaths.h"

#include "Application.h"

ForwardedPaths::ForwardedPaths(Opener open, QObject *parent)
    : QObject(parent), m_open(std::move(open))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ForwardedPaths::tryOpen);
}

void ForwardedPaths::add(const QString &path)
{
    m_paths << path;
    if (!m_timer.isActive())
        m_timer.start(0);
}

bool ForwardedPaths::WindowIsFree()
{
    // A command runs in an event handler; a timer that fires inside the nested loop of its dialog
    // or its progress is more than one event deep.
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
           DrammeryApplication::eventDepth() <= 1;
}

void ForwardedPaths::tryOpen()
{
    if (m_paths.isEmpty() || m_opening)
        return;
    if (!WindowIsFree()) {
        m_timer.start(RetryMs);
        return;
    }
    m_opening = true;
    const QString path = m_paths.takeFirst();
    // Opening may show an error box; paths that come meanwhile wait for it.
    m_open(path);
    m_opening = false;
    if (!m_paths.isEmpty())
        m_timer.start(0);
}
