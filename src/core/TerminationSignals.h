#pragma once

#include <QObject>
#include <functional>

namespace qm::core {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so that the program ends as when its
// window is closed (registrations saved) instead of never: the Firebird client library takes these
// signals over for its own shutdown and would otherwise swallow them. Install it before the library
// attaches anything: the library then passes the signals on to this handler.
void installTerminationHandler(QObject* context, std::function<void()> onSignal);

} // namespace qm::core
