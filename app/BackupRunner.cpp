/*
 * Runs backup jobs on a private pool with a single worker thread and brings their progress and
 * their ends back to the runner's own thread through queued calls. m_pending counts jobs that have
 * been started but whose end has not yet run on that thread. It changes only there, so busy and
 * both wait methods read it without locking. Each end runs the job's done callback and emits idle
 * when the count reaches zero, and waitShowingProgress leaves its local loop on that signal.
 */
#include "BackupRunner.h"

#include <CatalogueBackup.h>
#include <DbError.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <atomic>
#include <climits>
#include <memory>

BackupRunner::BackupRunner(QObject *parent) : QObject(parent)
{
    // One at a time: two backups of one file would only compete for the disk.
    m_pool.setMaxThreadCount(1);
    // -1 keeps the worker thread alive between jobs instead of letting it expire.
    m_pool.setExpiryTimeout(-1);
}

BackupRunner::~BackupRunner() { m_pool.waitForDone(); }

void BackupRunner::start(Job job, Done done)
{
    // Raised before the job is queued, so busy() is true at once.
    ++m_pending;
    // The worker checks this guard before it posts anything, so nothing is queued to a destroyed
    // runner.
    QPointer<BackupRunner> self(this);
    m_pool.start([this, self, job = std::move(job), done = std::move(done)] {
        // Shared ownership lets each queued progress call read the latest total after the job's
        // own frame is gone.
        auto total = std::make_shared<std::atomic<qint64>>(0);
        db::RowProgress rows;
        qint64 shown = -1;
        QString error;
        try {
            job([&](qint64 t) { total->store(t); },
                [&](const QString &line) {
                    rows.take(line);
                    // A post happens only when the row count changes: a run of lines that leaves
                    // it at 120 posts once.
                    if (rows.rows() != shown && self) {
                        shown = rows.rows();
                        QMetaObject::invokeMethod(
                            this, [this, n = shown, total] { emit progress(n, total->load()); },
                            Qt::QueuedConnection);
                    }
                });
        } catch (const db::DbError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, done, error] {
                // Runs on the runner's thread, like every other change to the count.
                --m_pending;
                if (done)
                    done(error);
                if (m_pending == 0)
                    emit idle();
            },
            Qt::QueuedConnection);
    });
}

void BackupRunner::waitShowingProgress(QWidget *parent, const QString &label)
{
    if (m_pending == 0)
        return;
    // A 0..0 range shows a busy indicator until a progress report with a total sets the maximum.
    // The empty cancel text means no cancel button.
    QProgressDialog dialog(label, QString(), 0, 0, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The dialog appears only when the wait lasts longer than 400 ms.
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QEventLoop loop;
    connect(this, &BackupRunner::progress, &dialog, [&dialog](qint64 rows, qint64 total) {
        if (total > 0) {
            // The range and value are clamped to int because the dialog takes int values.
            dialog.setMaximum(int(qMin<qint64>(total, INT_MAX)));
            dialog.setValue(int(qMin(rows, total)));
        }
    });
    connect(this, &BackupRunner::idle, &loop, &QEventLoop::quit);
    // The loop runs until the last job's end emits idle.
    if (m_pending > 0)
        loop.exec();
}

void BackupRunner::waitQuietly()
{
    // Blocks until the worker has finished; each job's end is still a queued meta-call event at
    // that point.
    m_pool.waitForDone();
    // The ends of the jobs are queued for this thread; let them run.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
