#pragma once

#include <Services.h>

#include <QObject>
#include <QThreadPool>
#include <functional>

class QWidget;

// Runs backups, restores and checks one after another on a thread of their own, so the window
// keeps painting; reports their progress and their end back on the window's thread.
class BackupRunner final : public QObject {
    Q_OBJECT
public:
    // A job reports the rows it expects with `total` and hands the engine's lines to `lines`.
    using Job = std::function<void(const std::function<void(qint64 total)> &total,
                                   const db::ServiceLines &lines)>;
    // Called on the window's thread; `error` is empty when the job succeeded.
    using Done = std::function<void(const QString &error)>;

    explicit BackupRunner(QObject *parent = nullptr);
    // Waits for the jobs that are still running: a backup is never cut off by the end of the
    // process.
    ~BackupRunner() override;

    void start(Job job, Done done = {});
    bool busy() const { return m_pending > 0; }
    // Keeps the window's events flowing until every job has ended, showing `label` with the
    // progress once that takes more than a moment.
    void waitShowingProgress(QWidget *parent, const QString &label);
    // Waits without an event loop (for the window's destruction).
    void waitQuietly();

signals:
    void progress(qint64 rows, qint64 total);
    void idle();

private:
    QThreadPool m_pool;
    int m_pending = 0;
};
