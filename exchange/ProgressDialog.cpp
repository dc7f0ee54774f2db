#include "ProgressDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressDialog>

namespace exchange {

namespace {
// Progress counts can exceed int; the dialog gets a scaled value.
constexpr qint64 DialogSteps = 1000;
constexpr qint64 RepaintIntervalMs = 50;
} // namespace

ProgressDialogReporter::ProgressDialogReporter(QWidget *parent) : m_parent(parent) {}

ProgressDialogReporter::~ProgressDialogReporter() = default;

void ProgressDialogReporter::begin(const QString &label, qint64 total, bool cancellable)
{
    m_label = label;
    m_total = total;
    m_lastUpdate = -1;
    m_dialog = std::make_unique<QProgressDialog>(m_parent);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setWindowTitle(QCoreApplication::applicationName());
    m_dialog->setLabelText(label);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setRange(0, total > 0 ? int(DialogSteps) : 0);
    if (cancellable)
        m_dialog->setCancelButtonText(QCoreApplication::translate("ProgressReporter", "Cancel"));
    else
        m_dialog->setCancelButton(nullptr);
    m_dialog->setValue(0);
}

bool ProgressDialogReporter::advance(qint64 done)
{
    if (!m_dialog)
        return true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastUpdate >= 0 && now - m_lastUpdate < RepaintIntervalMs)
        return !m_dialog->wasCanceled();
    m_lastUpdate = now;
    if (m_total > 0) {
        m_dialog->setValue(int(qMin(DialogSteps - 1, done * DialogSteps / m_total)));
    } else {
        m_dialog->setLabelText(QStringLiteral("%1 %2").arg(m_label, QString::number(done)));
        m_dialog->setValue(0);
    }
    // setValue processes events only while the dialog is visible; before that, keep the window
    // alive but let no click or key start another command in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !m_dialog->wasCanceled();
}

void ProgressDialogReporter::end() { m_dialog.reset(); }

} // namespace exchange
