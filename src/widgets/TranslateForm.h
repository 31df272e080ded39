#pragma once

#include <QString>

class QWidget;

namespace qm::widgets {

// Re-labels a window from a language file: the window caption from key "Caption" of the section named
// after the window's object name up to its first "_", every named control from the key of its object
// name, and its tool tip from the same key in the section followed by "_hints". Nothing happens when
// languageFile is "Portuguese". Kinds handled, first match wins: buttons, check boxes and radio buttons,
// labels, dock widgets, group boxes, tab pages (key = the page's object name), item views whose
// property "qmColumnNames" lists one key per column (the column captions), combo boxes (the item list,
// each item followed by ","), menus, and menu and tool-bar actions. Windows that are children of the
// window (dialogs, MDI children) are translated on their own, not here.
void TranslateForm(QWidget* window, const QString& languageFile);

// The section a window reads: its object name up to the first "_".
QString formSection(const QWidget* window);

// Gives every grid (table view) of a window the configured look: property "nativeLook" is true when
// the skin is exactly "Normal"; property "skinName" holds the skin.
void ApplyGridLook(QWidget* window, const QString& skinName);

} // namespace qm::widgets
