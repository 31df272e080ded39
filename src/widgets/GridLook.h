#pragma once

#include <QString>

class QAbstractItemView;
class QWidget;

namespace qm::widgets {

// Paints one grid with a look of the options' list: its colours for the cells, alternate rows, text,
// selection and the header; "Normal" (and a name no look answers to) gives back the native look.
void paintGridLook(QAbstractItemView* grid, const QString& look);

// Gives every grid of a window (table views and the data grid's rows) the configured look. Property
// "nativeLook" is true when the skin is exactly "Normal"; property "skinName" holds the skin.
void ApplyGridLook(QWidget* window, const QString& skinName);

} // namespace qm::widgets
