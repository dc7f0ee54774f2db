#pragma once

#include <QApplication>
#include <functional>

namespace db {
class DbError;
}

// The application object; also the one place where an error raised by a command, a timer or any
// other event handler is caught and shown, so no exception crosses the event loop.
class DrammeryApplication final : public QApplication {
public:
    static constexpr int HintDisplayMs = 7000;
    using ErrorPresenter = std::function<void(const QString &caption, const QString &message)>;
    // Sees an engine failure before the error box; true when it has dealt with it.
    using DbErrorHandler = std::function<bool(const db::DbError &error)>;

    DrammeryApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error box captioned with the application title (or hands the text to the presenter
    // set below). The full-stop rule is applied here.
    static void ShowError(const QString &message);
    // The box of a failed catalogue creation: caption "Error", the text as given ("4:...").
    static void ShowCreationError(const QString &message);
    // Runs `step`, showing any error it raises; false when it raised one.
    static bool Guarded(const std::function<void()> &step);
    // Replaces the error box, for runs without anyone to click it away.
    static void setErrorPresenter(ErrorPresenter presenter);
    static void setDbErrorHandler(DbErrorHandler handler);
    // How many events are being delivered one inside the other right now: 1 in a handler called
    // from the main loop, more while a handler runs a dialog or pumps events. 0 outside any.
    static int eventDepth();

private:
    int m_eventDepth = 0;
};
