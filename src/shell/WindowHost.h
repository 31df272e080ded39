#pragma once

#include "core/ConnectionValues.h"
#include "core/TItemKind.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace qm::shell {

// How a new child window is shown: its window-bar button and the database it belongs to.
struct ChildWindow {
    QString buttonText;
    int imageIndex = -1;    // the picture (widgets::icons::node); -1: the generic window picture
    int32_t databaseId = 0; // closing the database closes the window
    bool withButton = true;
};

// What an opener is handed: the explorer node's record and, from another window, a text and a
// connection to work with.
struct OpenRequest {
    const core::TItemKind* record = nullptr;      // null: no node (e.g. nothing selected)
    QString text;                                 // a script or a statement handed over
    std::optional<core::ConnectionValues> target; // a database handed over (the comparer's target)
    bool run = false;                             // run the handed text at once
    QString warning; // shown above the handed text (a script that failed its verification)
};

// What windows reach of the program: the main window implements it. A window opens others through
// the registry (WindowRegistry::open), tells the explorer that a category changed, and reads the
// selected node; it never includes the main window.
class WindowHost : public QObject {
    Q_OBJECT
public:
    explicit WindowHost(QObject* parent = nullptr);
    ~WindowHost() override;

    // The program's host; null while there is none (some tests).
    static WindowHost* instance();

    // Shows a new child window in the work area (freed when closed) with its window-bar button.
    virtual void addChild(QWidget* form, const ChildWindow& child) = 0;
    // The open child windows, oldest first.
    virtual QList<QWidget*> childWindows() const = 0;
    // Brings a child window to the front.
    virtual void activate(QWidget* form) = 0;
    // The selected explorer node's record, null when none.
    virtual const core::TItemKind* selectedRecord() const = 0;
    // Selects the first database node when nothing is selected; false when the tree is empty.
    virtual bool selectFirstWhenNoneSelected() = 0;
    // The parent of modal dialogs.
    virtual QWidget* dialogParent() const = 0;
    // Gives the database node of record.databaseId() the record (values and connection object), the
    // caption record.ConnectionName, and writes the registered databases at once. False, with the
    // reason, when another registration has that connection name, the database is connected or not
    // registered, or the file cannot be written; nothing changes then.
    virtual bool updateRegistration(const core::TItemKind& record, QString* reason);
    // The register-database dialog, modal, with the server and database file preset (after a database
    // was created).
    virtual void registerDatabase(const QString& serverName, const QString& databasePath);

    // Runs a registered opener for the request (the selected node when the request names none).
    bool open(const QString& command, OpenRequest request = {});

    // Tells the explorer that the objects of a category of a database changed (see categoryChanged).
    static void notifyCategoryChanged(const QString& kind, int32_t databaseId);

signals:
    // The explorer answers with a refresh of that category of that database.
    void categoryChanged(const QString& kind, int32_t databaseId);
};

} // namespace qm::shell
