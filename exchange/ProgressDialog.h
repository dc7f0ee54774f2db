#pragma once

#include "ProgressReporter.h"

#include <memory>

class QProgressDialog;
class QWidget;

namespace exchange {

// A modal progress dialog that appears only when the work takes longer than half a second, and
// lets the window repaint between steps so it does not look hung.
class ProgressDialogReporter final : public ProgressReporter {
public:
    explicit ProgressDialogReporter(QWidget *parent);
    ~ProgressDialogReporter() override;

    void begin(const QString &label, qint64 total, bool cancellable) override;
    bool advance(qint64 done) override;
    void end() override;

private:
    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    QString m_label;
    qint64 m_total = 0;
    qint64 m_lastUpdate = -1; // ms of the last repaint
};

} // namespace exchange
