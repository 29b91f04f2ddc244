/*
 * Hands termination signals to the Qt event loop through a pipe. The handler keeps the first
 * signal and writes its number; a socket notifier drains the pipe and calls the stored function.
 * The pipe is made before the handlers are installed, so they find a valid write end.
 */
#include "ExitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace ExitSignals {

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_first = 0;

std::function<void(int)> &callback()
{
    static std::function<void(int)> f;
    return f;
}

// Only async-signal-safe calls here.
extern "C" void onSignalRaised(int sig)
{
    // A different signal counts too, such as SIGINT after SIGTERM. The raised one stays blocked
    // until this handler returns, then takes its default action.
    if (g_first != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_first = sig;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // The interrupted code may still need the errno that write() can change.
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void watch(std::function<void(int)> onSignal)
{
    callback() = std::move(onSignal);
    if (g_pipe[0] >= 0)
        return;
    // Non-blocking, so the drain loop ends on an empty pipe and a full one cannot stall the
    // handler.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) {
            if (callback())
                callback()(int(byte));
        }
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignalRaised;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

int received() { return int(g_first); }

} // namespace ExitSignals
