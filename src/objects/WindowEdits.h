#pragma once

#include <functional>

class QWidget;

namespace qm::objects {

// How the object windows treat unsaved edits: they read the object again when activated only while
// nothing is unsaved, and ask before a window with unsaved edits closes.

// Calls onActivate each time the window becomes the active one: as a window of its own, or as the
// active subwindow of the main window's work area (where the window itself is not told).
void watchActivation(QWidget* window, std::function<void()> onActivate);

// Asks whether the window may close and drop its unsaved edits (through Ask); true for yes.
bool confirmDiscardEdits(QWidget* window);

} // namespace qm::objects
