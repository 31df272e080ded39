#pragma once

#include <QString>
#include <vector>

namespace qm::core {

// What the program knows of one kind of database object: the category text its nodes carry, the
// explorer's caption key, icon and listing query, the category's context menu, the creation items of
// the main menu and tool bar, the DROP statement, and the commands that open its windows. The explorer,
// the main window's menus and the object actions all read this one table; what differs per kind is a
// row here, not a branch in the shell.
struct ObjectKind {
    QString text;       // the Portuguese category text ("Tabelas"), also TItemKind::Kind of its nodes
    QString nodesKey;   // key of its caption in section NODES of a language file
    int imageIndex = 0; // index in the explorer's icon list (0 is the database)

    // The query that lists the objects (sent exactly as written) and the column holding the names.
    QString query;
    QString column;

    // The category's context menu: its object name, the object names and Portuguese texts of its four
    // items, the prefixes the edit and delete items take before the menu opens, and the key of the
    // kind's singular in section NODES.
    QString menu;
    QString newItem, newText;
    QString editItem, editText;
    QString deleteItem, deleteText;
    QString refreshItem;
    QString deletePrefix, editPrefix;
    QString singularKey;

    // The creation items of the "Base de Dados" menu and of the "Ferramentas" tool bar.
    QString creationMenuItem, creationMenuText;
    QString creationToolItem, creationToolText;

    // The DROP statement's keywords and the caption suffix of its DDL dialog (both before the name).
    QString dropKeywords, dropCaption;

    // The command of the category menu's edit item: "Open:" + text, another command, or none.
    QString editCommand;
    // Whether Enter on an object node opens its window as the double-click does.
    bool openOnEnter = false;

    // Rows the listing query returns that are not objects of this kind (on servers that keep several
    // kinds in one table), one name per row to drop; empty when the listing needs no filter. Servers
    // without the columns it reads hold no such objects: an error there drops nothing.
    QString excludeQuery;
    // The kind exists from Firebird 3 on: on an older server its listing fails and the category is empty.
    bool sinceFirebird3 = false;

    // The window of an object node (double-click), and the window that starts a new object.
    QString openCommand() const { return QStringLiteral("Open:") + text; }
    QString newCommand() const { return QStringLiteral("New:") + text; }
};

// The kinds in category order.
const std::vector<ObjectKind>& objectKinds();
// Null for an unknown category text.
const ObjectKind* findObjectKind(const QString& text);

} // namespace qm::core
