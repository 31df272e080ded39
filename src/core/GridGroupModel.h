#pragma once

#include "core/GridFilterModel.h"
#include "core/GridSummaries.h"

#include <QAbstractItemModel>
#include <memory>

namespace qm::core {

// The filtered rows of the grid grouped by one or more columns: a group row per distinct value (in value
// order) holding the deeper groups or the rows themselves, in the order the filter model shows them.
// A group row shows "caption : value" in the first column and, when a summary is chosen, its group
// footer in the numeric columns.
class GridGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int IsGroupRole = Qt::UserRole + 2;

    explicit GridGroupModel(QObject* parent = nullptr);
    ~GridGroupModel() override;

    void setFilterModel(GridFilterModel* model);
    void setGroupColumns(const std::vector<int>& columns);
    const std::vector<int>& groupColumns() const { return m_groupColumns; }
    void setSummaryKind(SummaryKind kind);
    SummaryKind summaryKind() const { return m_summary; }

    // Dataset rows in the order shown, groups flattened (none is expanded or left out).
    std::vector<int> datasetRows() const;
    // The dataset row of a data row; -1 for a group row.
    int datasetRow(const QModelIndex& index) const;
    QModelIndex indexOfDatasetRow(int row, int column = 0) const;
    int groupCount() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Node;
    void rebuild();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    Node* nodeOf(const QModelIndex& index) const;

    GridFilterModel* m_filter = nullptr;
    std::vector<int> m_groupColumns;
    SummaryKind m_summary = SummaryKind::None;
    std::unique_ptr<Node> m_root;
    std::vector<Node*> m_leafOfProxyRow;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace qm::core
