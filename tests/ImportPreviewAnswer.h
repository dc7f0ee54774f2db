#pragma once

#include <ImportPreviewDlg.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

// Presses "Import" in the next import preview as soon as it offers it (the whole file read).
// Gives up after `boundMs`; the test then fails on what the import did not do.
inline void ImportWhenPreviewed(qint64 boundMs = 60000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, boundMs] {
        auto *d = qobject_cast<exchange::TImportPreviewDlg *>(QApplication::activeModalWidget());
        const bool ready = d && d->ImportBtn->isEnabled();
        if (!ready && clock->elapsed() < boundMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (ready)
            d->ImportBtn->click();
        else
            qWarning("no import preview offered Import within %lld ms", boundMs);
    });
    timer->start(10);
}
