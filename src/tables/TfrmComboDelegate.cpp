/*
 * Edits a grid cell through a QComboBox filled from the delegate's item list. The editor starts on
 * the entry that matches the cell's edit value, and the chosen text is written back to the model.
 * Picking an entry commits at once through commitData.
 */
#include "tables/TfrmComboDelegate.h"

#include <QComboBox>

namespace qm::tables {

TfrmComboDelegate::TfrmComboDelegate(QStringList items, QObject* parent)
    : QStyledItemDelegate(parent), m_items(std::move(items)) {}

QWidget* TfrmComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->addItems(m_items);
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // commitData is a signal and needs a non-const object, but createEditor is const, so the
        // const is cast away in order to emit it.
        auto* self = const_cast<TfrmComboDelegate*>(this);
        emit self->commitData(combo);
    });
    return combo;
}

void TfrmComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // findText returns -1 when the cell's text is not among the items, so the combo then opens
    // with no entry selected.
    const int at = combo->findText(index.data(Qt::EditRole).toString());
    combo->setCurrentIndex(at);
}

void TfrmComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

} // namespace qm::tables
