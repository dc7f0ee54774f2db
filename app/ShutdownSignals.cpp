#include "ShutdownSignals.h"

#include <Engine.h>

#include <QSocketNotifier>

#include <ibase.h>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

// The embedded engine answers SIGINT and SIGTERM by shutting itself down, which would leave the
// window's closing steps without a connection. It asks first; the answer is no, since the window
// closes and main() shuts the engine down after the last commit.
int declineSignalShutdown(const int reason, const int, void *)
{
    constexpr int Success = 0, Failure = 1;
    return reason == fb_shutrsn_signal ? Failure : Success;
}

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> callback, QObject *parent)
    : QObject(parent), m_onSignal(std::move(callback))
{
    ISC_STATUS_ARRAY status{};
    db::engine::master(); // the engine's environment is prepared before its library starts
    fb_shutdown_callback(status, declineSignalShutdown, fb_shut_confirmation, nullptr);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(pipeEnds[1], buffer, sizeof buffer) > 0) {
        }
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : pipeEnds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
