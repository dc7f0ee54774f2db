#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

// Catalogue paths handed over by later starts wait here until the window is free: no modal dialog
// or menu up and no command running. Then they open one at a time, in the order they came.
class ForwardedPaths final : public QObject {
public:
    using Opener = std::function<void(const QString &path)>;
    static constexpr int RetryMs = 100;

    explicit ForwardedPaths(Opener open, QObject *parent = nullptr);
    void add(const QString &path);
    qsizetype pending() const { return m_paths.size(); }
    // Opens the next path now when the window is free; otherwise tries again shortly.
    void tryOpen();

    // True when nothing would be cut short by switching catalogues now.
    static bool WindowIsFree();

private:
    Opener m_open;
    QStringList m_paths;
    QTimer m_timer;
    bool m_opening = false;
};
