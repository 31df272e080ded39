#pragma once

#include "core/GridDataset.h"

#include <QMap>
#include <QSortFilterProxyModel>

namespace qm::core {

// Whether a value passes one cell of the filter row. The text may begin with an operator (=, <>, <, <=,
// >, >=) compared by value; without one, the value's displayed text must contain it (any case).
bool gridFilterMatches(const QString& filter, const fb::Value& value, const fb::Column& column,
                       const QLocale& locale = QLocale());

// The rows of a grid dataset that pass the filter row; sorting is done by the dataset itself, on all of
// its rows. The row being edited or inserted always passes, so it never vanishes under the cursor.
class GridFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridFilterModel(QObject* parent = nullptr);

    void setDataset(GridDataset* dataset);
    GridDataset* dataset() const { return m_dataset; }

    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const { return m_filters.value(column); }
    void clearFilters();
    // The filter box's switch: the filter exists but does not apply while it is off.
    void setFilterActive(bool active);
    bool isFilterActive() const { return m_active; }
    bool hasFilter() const { return !m_filters.isEmpty(); }
    // The filter as the filter box shows it, e.g. "NOME contém 'ab' e VALOR > 10".
    QString filterText() const;

    // Dataset rows in the order shown.
    std::vector<int> datasetRows() const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void filterChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QPointer<GridDataset> m_dataset;
    QMap<int, QString> m_filters;
    bool m_active = true;
};

} // namespace qm::core
