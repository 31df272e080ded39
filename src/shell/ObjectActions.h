#pragma once

#include "shell/TItemKind.h"

#include <QString>
#include <QStringList>

namespace qm::actions {

// The context menu of one explorer category: its object name, the object names and Portuguese texts
// of its four items, the prefixes the edit and delete items take before the menu opens, and the key of
// the category's singular in section NODES of the language file.
struct CategoryMenu {
    QString kind; // the category text ("Tabelas")
    QString menu;
    QString newItem, newText;
    QString editItem, editText;
    QString deleteItem, deleteText;
    QString refreshItem;
    QString deletePrefix, editPrefix;
    QString singularKey;
    // The DROP statement's keywords and the caption suffix of its DDL dialog (without the name).
    QString dropKeywords, dropCaption;
};

// The ten category menus in category order; findCategoryMenu returns null for an unknown text.
const QList<CategoryMenu>& categoryMenus();
const CategoryMenu* findCategoryMenu(const QString& kindText);

// The edit and delete prefixes in the current language: the Portuguese ones, or in another language
// DEFAULTSTRINGS "Editar"/"Apagar", a blank, NODES <singular>, a blank.
QString editPrefix(const CategoryMenu& menu);
QString deletePrefix(const CategoryMenu& menu);

// The statement that drops an object of a category and the caption suffix of its DDL dialog; the name
// is quoted when it needs quotes. Empty for an unknown category.
struct DropCommand {
    QString statement;
    QString captionSuffix;
};
DropCommand dropCommand(const QString& kindText, const QString& objectName);

// The title of a window kind in the current language: the Portuguese title, or key "Caption" of its
// form section.
QString windowTitle(const QString& portugueseTitle, const QString& formSection);

// title ": [" object "] : " connection " (" location ")".
QString objectWindowCaption(const QString& title, const TItemKind& record);
// title ": " connection " (" location ")".
QString databaseWindowCaption(const QString& title, const TItemKind& record);
// The Portuguese tool caption with everything before its first ":" replaced by the translated title.
QString toolWindowCaption(const QString& portugueseTitle, const QString& formSection,
                          const TItemKind& record);
// "Índices : " connection " (" location ")", whatever the language: a window for new indexes.
QString newIndexesCaption(const TItemKind& record);
// "Geradores : " connection " (" database path ")": the generators window of "Editar Gerador".
QString editGeneratorCaption(const TItemKind& record);

// The texts a new view or procedure starts with, one entry per line.
QStringList newViewTemplate();
QStringList newProcedureTemplate();

} // namespace qm::actions
