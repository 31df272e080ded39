#pragma once

#include "tables/CaptionedTableModel.h"
#include "tables/NewTableDdl.h"

#include <vector>

namespace qm::tables {

// The column list of the new-table window: one row per column, cells editable as the row's type
// allows, check boxes for the key, NOT NULL and auto-increment. Ticking "AutoIncremento" only asks
// for a scheme (autoIncrementRequested); the window answers with setAutoIncrement. One column of the
// table is fed automatically: a new scheme takes the mark from any other column.
class NewTableColumns : public CaptionedTableModel {
    Q_OBJECT
public:
    enum Column {
        PrimaryKey,
        FieldName,
        FieldType,
        Size,
        Scale,
        SubType,
        Charset,
        NotNull,
        AutoIncrement,
        ComputedBy,
        ColumnCount
    };

    explicit NewTableColumns(QObject* parent = nullptr);

    const std::vector<NewTableColumn>& columns() const { return m_columns; }
    const NewTableColumn& column(int row) const { return m_columns[size_t(row)]; }
    // Appends a row "NOVO_CAMPO" + the next running number (from 1), type INTEGER; returns its row.
    int appendColumn();
    void removeColumn(int row);
    // The scheme of a row (none: the row is not fed automatically).
    void setAutoIncrement(int row, std::optional<ColumnAutoIncrement> scheme);
    // Whether the user has put anything in the list.
    bool isModified() const { return m_modified; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool isEditable(int row, int column) const;

signals:
    // "AutoIncremento" was ticked on the row: the window asks for the scheme.
    void autoIncrementRequested(int row);

private:
    void rowChanged(int row);

    std::vector<NewTableColumn> m_columns;
    int m_counter = 0;
    bool m_modified = false;
};

} // namespace qm::tables
