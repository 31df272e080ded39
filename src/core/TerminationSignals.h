#pragma once

#include <QObject>
#include <functional>

namespace qm::core {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so that the program ends as when its
// window is closed (registrations saved) instead of never: the Firebird client library takes these
// signals over for its own shutdown (closing every attachment) and would otherwise swallow them.
// Installed after the library's first attachment it replaces the library's handler; installed before,
// the library passes the signals on to it after its shutdown.
void installTerminationHandler(QObject* context, std::function<void()> onSignal);

} // namespace qm::core
