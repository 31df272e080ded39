#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace qm::tables {

// Edits a grid cell with a drop-down of fixed choices; a choice is taken at once (no Enter needed).
class TfrmComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TfrmComboDelegate(QStringList items, QObject* parent = nullptr);
    void setItems(const QStringList& items) { m_items = items; }
    const QStringList& items() const { return m_items; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_items;
};

} // namespace qm::tables
