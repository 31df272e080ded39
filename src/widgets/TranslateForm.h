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

// The same for a part that several windows share (the data grid): its named controls read their keys
// from the given section (and its "_hints" section); the caption of the window holding it is not
// touched. A window's own TranslateForm leaves these controls alone unless its section names them.
void TranslateControls(QWidget* part, const QString& section, const QString& languageFile);

// The section a window reads: its object name up to the first "_".
QString formSection(const QWidget* window);

} // namespace qm::widgets
