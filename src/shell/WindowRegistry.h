#pragma once

#include "shell/WindowHost.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace qm::shell {

// How an opener treats its window.
enum class WindowScope {
    Object,   // one per object: found again by database and object, brought forward
    Database, // one per database and kind: found again, then told what to show
    Creation, // always a new window with a fixed button text
    Tool,     // always a new window, captioned for the node's database
    Dialog,   // a modal dialog: create() runs it and returns no window
};

// One command of the program that opens a window: "Open:<category>" (double-click on an object),
// "New:<category>" (creation items), "Edit:<category>", or a tool command ("SQLEditor", "Backup", ...).
// Every window registers its commands once, in the program's list of windows.
struct WindowEntry {
    QString command;
    WindowScope scope = WindowScope::Tool;
    QString title;       // the Portuguese title ("Tabela")
    QString formSection; // the form's section in the language files ("frmBaseTableWnd")
    int imageIndex = -1; // the window-bar picture (widgets::icons::node); -1: the object kind's picture
    QString buttonText;  // creation windows: the fixed button text; tools: empty for the title
    // Creation windows whose button text depends on the language in use when they open: it replaces
    // buttonText.
    std::function<QString()> buttonTextNow;

    // Which node the command needs: one (none selected: nothing opens), an object node, or none at all.
    enum class Needs { Record, Object, Nothing, FirstWhenNoneSelected };
    Needs needs = Needs::Record;

    // Builds the window for the request; null when it cannot (the reason has been shown). Dialogs run
    // here and return null.
    std::function<QWidget*(const OpenRequest&)> create;
    // Per-database windows: what to show in the target once found or made.
    std::function<void(QWidget*, const OpenRequest&)> present;
    // Whether the target comes to the front (per-database windows).
    bool bringToFront = true;
    // A check before anything opens (e.g. the grant manager needs a server version); false: nothing.
    std::function<bool(const OpenRequest&)> allowed;

    // Per-database windows: a caption of its own for a window this command makes, which the searches
    // of the kind's commands then do not find (the "Índices : " window of "Novo Índice").
    std::function<QString(const core::TItemKind&)> ownCaption;
    // Reuse the most recently opened window of the same form section, whatever its database (the
    // generators' "Editar Gerador"); a window it makes has no button.
    bool reuseMostRecent = false;
};

// The program's list of window commands. Filled once at start (src/app), read by the main window's
// menus and the explorer.
class WindowRegistry {
public:
    static void add(WindowEntry entry);
    static void add(std::vector<WindowEntry> entries);
    static const WindowEntry* find(const QString& command);
    static bool has(const QString& command);
    // Runs a command on a host; false when the command is unknown.
    static bool open(WindowHost& host, const QString& command, const OpenRequest& request);
    // Drops every entry (tests register their own windows).
    static void clear();
};

} // namespace qm::shell
