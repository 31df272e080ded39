/*
 * Filters the rows of a GridDataset by per-column filter texts, and tests one value against one
 * text in gridFilterMatches. GridFilterModel keeps the texts in a map from column to text; each
 * change reapplies the filter and emits filterChanged. A row must match every filtered column,
 * while sorting is handed to the dataset instead of the proxy.
 */
#include "core/GridFilterModel.h"

#include <cstring>

namespace qm::core {

namespace {

// Two-character operators come first, so ">=5" is read as >= and not as > with operand "=5".
const char* const Operators[] = {">=", "<=", "<>", "=", ">", "<"};

} // namespace

bool gridFilterMatches(const QString& filter, const fb::Value& value, const fb::Column& column,
                       const QLocale& locale) {
    const QString text = filter.trimmed();
    if (text.isEmpty())
        return true;
    for (const char* op : Operators) {
        const QLatin1String o(op);
        if (!text.startsWith(o))
            continue;
        const QString operand = text.mid(o.size()).trimmed();
        fb::Value wanted;
        int c = 0;
        // NULL as operand compares nullness: c is 0 for a null value and 1 otherwise, so "= NULL"
        // passes nulls and "<> NULL" passes every other value.
        if (operand.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
            c = value.isNull() ? 0 : 1;
        } else {
            // A null value against a real operand passes only "<>"; an operand the column's editor
            // cannot parse fails the row.
            if (value.isNull())
                return o == QLatin1String("<>");
            if (!valueFromEditor(operand, column, wanted))
                return false;
            // Text compares ignoring case, so "= abc" matches ABC; other kinds use compareValues,
            // e.g. "> 10" on 12 gives c > 0 and passes.
            if (value.is<QString>() && wanted.is<QString>())
                c = QString::compare(value.as<QString>(), wanted.as<QString>(), Qt::CaseInsensitive);
            else
                c = compareValues(value, wanted);
        }
        if (o == QLatin1String(">="))
            return c >= 0;
        if (o == QLatin1String("<="))
            return c <= 0;
        if (o == QLatin1String("<>"))
            return c != 0;
        if (o == QLatin1String("="))
            return c == 0;
        if (o == QLatin1String(">"))
            return c > 0;
        return c < 0;
    }
    // Without an operator the text is searched, ignoring case, in both the displayed and the
    // export form of the value; nulls never match.
    if (value.isNull())
        return false;
    return displayText(value, locale).contains(text, Qt::CaseInsensitive) ||
           exportText(value).contains(text, Qt::CaseInsensitive);
}

GridFilterModel::GridFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // Source changes do not re-filter by themselves; each filter change calls invalidateFilter
    // instead.
    setDynamicSortFilter(false);
}

void GridFilterModel::setDataset(GridDataset* dataset) {
    m_dataset = dataset;
    m_filters.clear();
    setSourceModel(dataset);
}

// A blank text removes the column's entry, so hasFilter stays false for it.
void GridFilterModel::setColumnFilter(int column, const QString& text) {
    if (text.trimmed().isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    invalidateFilter();
    emit filterChanged();
}

void GridFilterModel::clearFilters() {
    m_filters.clear();
    invalidateFilter();
    emit filterChanged();
}

void GridFilterModel::setFilterActive(bool active) {
    m_active = active;
    invalidateFilter();
    emit filterChanged();
}

// A filter starting with an operator is shown as name, operator and operand, e.g. ">=5" on VALOR
// gives "VALOR >= 5"; any other as the contains form. A column beyond the dataset is named by its
// number.
QString GridFilterModel::filterText() const {
    QStringList parts;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString name = m_dataset && it.key() < m_dataset->columnCount()
                                 ? m_dataset->columns()[size_t(it.key())].alias
                                 : QString::number(it.key());
        const QString text = it.value().trimmed();
        QString part = name + QStringLiteral(" contém '") + text + u'\'';
        for (const char* o : Operators) {
            if (text.startsWith(QLatin1String(o))) {
                part = name + u' ' + QLatin1String(o) + u' ' + text.mid(qsizetype(strlen(o))).trimmed();
                break;
            }
        }
        parts << part;
    }
    return parts.join(QStringLiteral(" e "));
}

std::vector<int> GridFilterModel::datasetRows() const {
    std::vector<int> rows;
    const int n = rowCount();
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(mapToSource(index(i, 0)).row());
    return rows;
}

void GridFilterModel::sort(int column, Qt::SortOrder order) {
    if (m_dataset)
        m_dataset->sort(column, order);
}

// Rows pass unfiltered with no dataset, the filter off or empty, or a non-top-level parent. The
// row under edit passes whatever its values, and filters on columns past the dataset are ignored.
bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!m_dataset || !m_active || m_filters.isEmpty() || sourceParent.isValid())
        return true;
    if (m_dataset->state() != GridDataset::State::Browse && m_dataset->editRow() == sourceRow)
        return true;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() >= m_dataset->columnCount())
            continue;
        if (!gridFilterMatches(it.value(), m_dataset->value(sourceRow, it.key()),
                               m_dataset->columns()[size_t(it.key())], m_dataset->locale()))
            return false;
    }
    return true;
}

} // namespace qm::core
