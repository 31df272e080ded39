/*
 * Builders the service windows assemble their settings pages from, each widget named by its object
 * name. optionGroup and optionsOf work as a pair over the same OptionBox list: the first creates
 * the check boxes and records them by name, the second reads them back into an option word.
 */
#include "services/WindowParts.h"

#include "services/ServiceOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qm::services {

QLabel* namedLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// edit is reparented into box, so the caller places box in its layout instead of edit. The zero
// margins keep the row in line with plain edits.
QWidget* withBrowseButton(QWidget* parent, QLineEdit* edit, const char* buttonName, QToolButton** button) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    edit->setParent(box);
    row->addWidget(edit);
    *button = new QToolButton(box);
    (*button)->setObjectName(QLatin1String(buttonName));
    (*button)->setText(QStringLiteral("..."));
    row->addWidget(*button);
    return box;
}

QGroupBox* optionGroup(QWidget* parent, const std::vector<OptionBox>& boxes,
                       std::map<QString, QCheckBox*>& checkBoxes) {
    auto* group = new QGroupBox(QStringLiteral(" Geral "), parent);
    group->setObjectName(QStringLiteral("gbGeral"));
    auto* grid = new QGridLayout(group);
    int i = 0;
    for (const OptionBox& box : boxes) {
        auto* check = new QCheckBox(box.caption, group);
        check->setObjectName(box.name);
        check->setChecked(box.ticked);
        // The boxes go two per row: i = 0 and 1 fill row 0, and i = 2 starts row 1 at column 0. A
        // repeated name overwrites the earlier map entry.
        grid->addWidget(check, i / 2, i % 2);
        checkBoxes[box.name] = check;
        ++i;
    }
    return group;
}

// checkBoxes.at throws std::out_of_range for any box that optionGroup did not enter from the same
// list.
uint32_t optionsOf(const std::vector<OptionBox>& boxes, const std::map<QString, QCheckBox*>& checkBoxes) {
    return optionsFromBoxes(
        boxes, [&checkBoxes](const OptionBox& box) { return checkBoxes.at(box.name)->isChecked(); });
}

void keepUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        // setText would move the cursor to the end, and restoring pos keeps mid-text typing in
        // place. textEdited fires only for user edits, so this setText does not trigger it again.
        const int pos = edit->cursorPosition();
        edit->setText(typed.toUpper());
        edit->setCursorPosition(pos);
    });
}

} // namespace qm::services
