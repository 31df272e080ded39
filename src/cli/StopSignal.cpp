/*
 * Handles SIGINT and SIGTERM through one handler. The first signal is stored in received for
 * stopSignal to read. A second signal of either kind restores that signal's default action and
 * raises it again, which ends the program.
 */
#include "cli/StopSignal.h"

#include <csignal>
#include <initializer_list>

namespace qm::cli {

namespace {

volatile std::sig_atomic_t received = 0;

void onStopSignal(int sig) {
    if (received != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    received = sig;
}

} // namespace

void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM})
        ::sigaction(sig, &action, nullptr);
}

int stopSignal() {
    return int(received);
}

} // namespace qm::cli
