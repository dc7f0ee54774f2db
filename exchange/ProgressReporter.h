#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;
class QWidget;

namespace exchange {

// What a long export or import tells the user while it runs. The format code knows only this
// interface, so it stays free of widgets; commands hand in a dialog, tests and benchmarks nothing.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    // total is 0 when the amount of work is not known in advance.
    virtual void begin(const QString &label, qint64 total, bool cancellable) = 0;
    // Returns false once the user has asked to stop.
    virtual bool advance(qint64 done) = 0;
    virtual void end() = 0;
};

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
