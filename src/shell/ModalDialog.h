#pragma once

#include "shell/WindowHost.h"

#include <QWidget>
#include <utility>

namespace qm::shell {

// Runs the modal dialog a command opens, over the host's dialog parent (none without a host), and leaves
// nothing open: the `create` of a dialog's window entry. The dialog's constructor takes its own arguments
// followed by the parent widget.
template <class Dialog, class... Args> QWidget* runModalDialog(Args&&... args) {
    WindowHost* host = WindowHost::instance();
    Dialog window(std::forward<Args>(args)..., host ? host->dialogParent() : nullptr);
    window.exec();
    return nullptr;
}

} // namespace qm::shell
