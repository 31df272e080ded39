#pragma once

#include "tables/TableMetadata.h"

#include <QDialog>

class QTreeWidget;
class QPushButton;

namespace qm::tables {

// The field order dialog: the table's columns in position order, moved with the arrow buttons or by
// dragging one row onto another (the two swap). Each row keeps its first "#".
class TfrmFieldsPosition : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFieldsPosition(QWidget* parent = nullptr);

    void setFields(const std::vector<tables::TableField>& fields);
    // The column names in their new order.
    QStringList fieldNames() const;

    void moveUp();
    void moveDown();
    void swapRows(int a, int b);

    QTreeWidget* lvFields = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qm::tables
