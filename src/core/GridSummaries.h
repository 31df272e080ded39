#pragma once

#include "core/GridDataset.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm::core {

// The footer summaries, numbered as the grid toolkit numbers them.
enum class SummaryKind { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Avg = 5 };

// Adds up one column's values: exactly for integers and decimals, in double for floating values.
class SummaryAccumulator {
public:
    void add(const fb::Value& value);
    // SUM, MIN, MAX, COUNT or AVG of what was added (NULLs are skipped; empty: NULL, COUNT 0).
    fb::Value result(SummaryKind kind) const;

private:
    __extension__ typedef __int128 Int128;
    Int128 m_units = 0; // exact sum at m_scale
    int m_scale = 0;
    bool m_exact = true;
    double m_double = 0;
    qint64 m_count = 0;
    fb::Value m_min, m_max;
};

// The footer text of a summary: SUM with "#,##0.00", the other kinds without a display format.
QString summaryText(SummaryKind kind, const fb::Value& value, const QLocale& locale = QLocale());

// The summary of one column over the given dataset rows.
fb::Value summarize(const GridDataset& dataset, const std::vector<int>& rows, int column, SummaryKind kind);

// Chart of grouped rows: categories are the values of the grouping column at the level shown (after the
// levels above were fixed to drillPath), one series per floating or decimal column, summed per category.
struct GridChartData {
    QStringList categories;
    std::vector<fb::Value> keys;              // the value of each category
    QStringList seriesNames;                  // "DA_" + field name
    std::vector<std::vector<double>> values;  // [series][category]
    std::vector<std::vector<QString>> labels; // the exact sums, "#,##0.00"
};
constexpr int ChartCategoryLevels = 20;
GridChartData buildChartData(const GridDataset& dataset, const std::vector<int>& rows,
                             const std::vector<int>& levelColumns,
                             const std::vector<fb::Value>& drillPath = {}, const QLocale& locale = QLocale());

} // namespace qm::core
