/*
 * Routes termination signals through a socket pair into the Qt event loop. The handler only writes
 * one byte. A socket notifier reads that byte, sets the requested flag, emits the notifier's
 * signal and runs the callback.
 */
#include "core/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::core {

namespace {

int signalPipe[2] = {-1, -1};
bool requestedFlag = false;

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

bool terminationRequested() {
    return requestedFlag;
}

TerminationNotifier& terminationNotifier() {
    static TerminationNotifier notifier;
    return notifier;
}

void installTerminationHandler(QObject* context, std::function<void()> callback) {
    // A second call reuses the existing pair. If the pair cannot be created, no handler is
    // installed and the signals keep their earlier handling.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [callback = std::move(callback)] {
        char byte;
        // Draining the byte keeps the notifier from firing again for the same signal.
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        requestedFlag = true;
        emit terminationNotifier().requested();
        if (callback)
            callback();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace qm::core
