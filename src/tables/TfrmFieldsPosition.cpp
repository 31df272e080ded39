/*
 * Shows a table's fields as "#" and name rows and lets the user reorder them. swapRows exchanges
 * the texts of two rows. It is reached from the arrow buttons and from drops, which eventFilter
 * takes over from the view's own drag-and-drop handling. fieldNames reads the names back in their
 * current order.
 */
#include "tables/TfrmFieldsPosition.h"

#include "core/Language.h"
#include "widgets/TranslateForm.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::tables {

TfrmFieldsPosition::TfrmFieldsPosition(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFieldsPosition"));
    setWindowTitle(QStringLiteral("Posição dos Campos"));
    auto* layout = new QHBoxLayout(this);
    lvFields = new QTreeWidget;
    lvFields->setObjectName(QStringLiteral("lvFields"));
    lvFields->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Nome do Campo")});
    lvFields->setProperty("qmColumnNames",
                          QStringList{QStringLiteral("lvFields_0"), QStringLiteral("lvFields_1")});
    lvFields->setRootIsDecorated(false);
    // Dragging is allowed, but the drop itself is handled by the filter on the viewport, which is
    // where the view receives drop events.
    lvFields->setDragDropMode(QAbstractItemView::DragDrop);
    lvFields->viewport()->installEventFilter(this);
    layout->addWidget(lvFields);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(btnMoveUp, "btnMoveUp", QStringLiteral("▲"));
    button(btnMoveDown, "btnMoveDown", QStringLiteral("▼"));
    buttons->addStretch();
    button(btnOk, "btnOk", QStringLiteral("Ok"));
    button(btnCancelar, "btnCancelar", QStringLiteral("Cancelar"));
    layout->addLayout(buttons);
    connect(btnMoveUp, &QPushButton::clicked, this, &TfrmFieldsPosition::moveUp);
    connect(btnMoveDown, &QPushButton::clicked, this, &TfrmFieldsPosition::moveDown);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

void TfrmFieldsPosition::setFields(const std::vector<tables::TableField>& fields) {
    lvFields->clear();
    for (const tables::TableField& f : fields)
        lvFields->addTopLevelItem(new QTreeWidgetItem({QString::number(f.position), f.name}));
    // The first row is made current so that the arrow buttons have a row to move.
    if (lvFields->topLevelItemCount() > 0)
        lvFields->setCurrentItem(lvFields->topLevelItem(0));
}

QStringList TfrmFieldsPosition::fieldNames() const {
    QStringList names;
    for (int i = 0; i < lvFields->topLevelItemCount(); ++i)
        names << lvFields->topLevelItem(i)->text(1);
    return names;
}

// Swaps both columns, so each "#" moves with its name. The current item follows the moved field.
// For example, swapRows(2, 1) puts row 2's field at row 1 and selects row 1. Equal or out-of-range
// rows do nothing.
void TfrmFieldsPosition::swapRows(int a, int b) {
    const int count = lvFields->topLevelItemCount();
    if (a == b || a < 0 || b < 0 || a >= count || b >= count)
        return;
    QTreeWidgetItem* first = lvFields->topLevelItem(a);
    QTreeWidgetItem* second = lvFields->topLevelItem(b);
    for (int column = 0; column < 2; ++column) {
        const QString text = first->text(column);
        first->setText(column, second->text(column));
        second->setText(column, text);
    }
    lvFields->setCurrentItem(second);
}

void TfrmFieldsPosition::moveUp() {
    const int row = lvFields->indexOfTopLevelItem(lvFields->currentItem());
    // On the first row, row - 1 is -1, and swapRows ignores it.
    swapRows(row, row - 1);
}

void TfrmFieldsPosition::moveDown() {
    const int row = lvFields->indexOfTopLevelItem(lvFields->currentItem());
    // On the last row, row + 1 equals the row count, and swapRows ignores it.
    if (row >= 0)
        swapRows(row, row + 1);
}

bool TfrmFieldsPosition::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvFields->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const int from = lvFields->indexOfTopLevelItem(lvFields->currentItem());
        // A drop on empty space gives -1, and no swap takes place.
        const int to = lvFields->indexOfTopLevelItem(lvFields->itemAt(drop->position().toPoint()));
        swapRows(from, to);
        // Setting IgnoreAction and returning true keeps the view from moving or copying items
        // itself, so the swap is the only change.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm::tables
