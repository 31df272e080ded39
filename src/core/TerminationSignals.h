#pragma once

#include <QObject>
#include <functional>

namespace qm::core {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so that the program ends as when its
// window is closed (registrations saved) instead of never: the Firebird client library takes these
// signals over for its own shutdown (closing every attachment) and would otherwise swallow them.
// Installed after the library's first attachment it replaces the library's handler; installed before,
// the library passes the signals on to it after its shutdown.
// On a signal, terminationRequested() becomes true, terminationNotifier() emits requested(), then
// onSignal (if any) is called.
void installTerminationHandler(QObject* context, std::function<void()> onSignal = {});

// True once a termination signal has reached the event loop: the program is ending and asks nothing.
bool terminationRequested();

// Tells whoever waits for the user (a box, a dialog) that the program is ending.
class TerminationNotifier : public QObject {
    Q_OBJECT
signals:
    void requested();
};
TerminationNotifier& terminationNotifier();

} // namespace qm::core
