#pragma once

namespace qm::app {

// Enters every window of the program in the window registry: the one list of what the menus, the
// explorer and the windows themselves can open. Called once at start (and by tests that open windows
// through the main window).
void registerProgramWindows();

} // namespace qm::app
