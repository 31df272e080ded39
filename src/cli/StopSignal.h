#pragma once

namespace qm::cli {

// SIGINT and SIGTERM for a command that stops cleanly: the first one is noted (the command asks
// stopSignal() and stops at its next step), a second one ends the program.
//
// The Firebird client library takes both signals over when it first attaches (to shut every attachment
// down, which would leave the command running on a dead connection): a command puts ours back after each
// step that may have attached.
void installStopHandlers();
// The signal that asked to stop; 0 while none did.
int stopSignal();

} // namespace qm::cli
