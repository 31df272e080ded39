#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace qm::services {

struct OptionBox;

// The pieces the create, backup, restore and information windows are built of.

// A label named for its key in the language file.
QLabel* namedLabel(QWidget* parent, const char* name, const char* text);
// edit with a "..." button at its right, in a row of their own; *button receives the button.
QWidget* withBrowseButton(QWidget* parent, QLineEdit* edit, const char* buttonName, QToolButton** button);
// The group " Geral ": one check box per option, two a row, in their opening states; entered in
// checkBoxes by object name.
QGroupBox* optionGroup(QWidget* parent, const std::vector<OptionBox>& boxes,
                       std::map<QString, QCheckBox*>& checkBoxes);
// The option word the check boxes give.
uint32_t optionsOf(const std::vector<OptionBox>& boxes, const std::map<QString, QCheckBox*>& checkBoxes);
// Keeps what is typed into edit in upper case (user names).
void keepUpperCase(QLineEdit* edit);

} // namespace qm::services
