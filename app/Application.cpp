/*
 * Sends every event through notify, which shows widget tooltips for longer and catches any
 * exception a handler throws, so it never reaches the event loop. report offers a db::DbError to
 * the installable handler first; otherwise, and for any other exception, present shows a text.
 * present uses the installable presenter when one is set, else a modal message box. Both hooks
 * live in function-local statics, so they can be set before the application object exists. A
 * counter kept inside notify tracks how deeply event deliveries are nested.
 */
#include "Application.h"

#include "AppInfo.h"
#include "ShellTexts.h"

#include <DbError.h>

#include <QHelpEvent>
#include <QMessageBox>
#include <QToolTip>
#include <exception>

namespace {

DrammeryApplication::ErrorPresenter &presenter()
{
    // Created on first use and shared by every caller; it stays an empty function until
    // setErrorPresenter stores one.
    static DrammeryApplication::ErrorPresenter p;
    return p;
}

DrammeryApplication::DbErrorHandler &dbErrorHandler()
{
    static DrammeryApplication::DbErrorHandler h;
    return h;
}

// Shows the error, unless the handler of engine failures takes it.
void report(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e)) {
        // A copy: the handler may replace itself while it runs.
        const DrammeryApplication::DbErrorHandler handler = dbErrorHandler();
        // An empty handler, or one that returns false, leads to the ordinary error box with the
        // error's own message.
        if (!handler || !handler(*dbError))
            DrammeryApplication::ShowError(dbError->message());
        return;
    }
    // Any other standard exception is shown with its what() text, read as UTF-8.
    DrammeryApplication::ShowError(QString::fromUtf8(e.what()));
}

} // namespace

DrammeryApplication::DrammeryApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool DrammeryApplication::notify(QObject *receiver, QEvent *event)
{
    // Hints stay up for seven seconds, long enough to read a web search's name.
    if (event->type() == QEvent::ToolTip && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        // Only widgets with a non-empty tooltip are handled here; every other tooltip event goes
        // on to normal delivery below.
        if (!widget->toolTip().isEmpty()) {
            // Returning true marks the event as handled, so the toolkit does not show its own tip
            // with its default timeout on top of this one.
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), widget->toolTip(),
                               widget, QRect(), HintDisplayMs);
            return true;
        }
    }
    // The counter is lowered in the destructor, so it drops back on every exit from notify,
    // including after a caught exception. Tooltips handled above return before it and are not
    // counted.
    struct Depth {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_eventDepth);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(e);
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    // An event whose handler threw counts as not handled.
    return false;
}

namespace {

void present(const QString &caption, const QString &text, QWidget *owner)
{
    if (presenter()) {
        presenter()(caption, text);
        return;
    }
    // exec runs a nested event loop, so notify is entered again and eventDepth rises while the box
    // is open.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

void DrammeryApplication::ShowError(const QString &message)
{
    // The caption is the program title, and the text passes through ErrorBoxText. The owner is the
    // active window, which may be null.
    present(appinfo::Title, ErrorBoxText(message), QApplication::activeWindow());
}

void DrammeryApplication::ShowCreationError(const QString &message)
{
    // No owner window, and the message goes out unchanged.
    present(QStringLiteral("Error"), message, nullptr);
}

bool DrammeryApplication::Guarded(const std::function<void()> &step)
{
    try {
        // The same catch pattern as notify, for work that runs outside event delivery.
        step();
        return true;
    } catch (const std::exception &e) {
        report(e);
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

int DrammeryApplication::eventDepth()
{
    // The cast yields null when no application object exists or when it is of another class, and
    // that case reports 0.
    const auto *app = dynamic_cast<const DrammeryApplication *>(QCoreApplication::instance());
    return app ? app->m_eventDepth : 0;
}

// Storing an empty function removes the hook and brings back the message box.
void DrammeryApplication::setErrorPresenter(ErrorPresenter p) { presenter() = std::move(p); }

void DrammeryApplication::setDbErrorHandler(DbErrorHandler h) { dbErrorHandler() = std::move(h); }
