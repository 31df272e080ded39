/*
 * Keeps the editor's run statements in a vector that serves both as the grid's table model and as
 * a cursor over it. add() appends through the model's insert-row calls and then makes the new
 * record current, so currentChanged fires for it. previous() and next() move through setCurrent(),
 * which emits only when the row really changes. clear() resets rows, numbering and the current row
 * together inside one model reset.
 */
#include "sqltools/SqlHistory.h"

namespace qm::sqltools {

const HistoryRecord& SqlHistory::add(const QString& sql, const QString& plan, const QDateTime& when) {
    // The new row's index equals count() before the push, so the first and last inserted rows are
    // both that index.
    beginInsertRows({}, count(), count());
    // Post-increment, so the first record after construction or clear() is numbered 0.
    m_records.push_back({m_counter++, sql, when, plan});
    endInsertRows();
    setCurrent(count() - 1);
    return m_records.back();
}

void SqlHistory::clear() {
    beginResetModel();
    m_records.clear();
    m_counter = 0;
    m_current = -1;
    endResetModel();
}

void SqlHistory::setCurrent(int row) {
    // Rows out of range and the row already current are ignored, so no signal is sent for them.
    if (row < 0 || row >= count() || row == m_current)
        return;
    m_current = row;
    emit currentChanged(row);
}

const HistoryRecord* SqlHistory::previous() {
    if (m_records.empty())
        return nullptr;
    // At the first record m_current stays 0 and no signal fires; next() likewise stays at the last
    // record.
    setCurrent(std::max(0, m_current - 1));
    return &m_records[size_t(m_current)];
}

const HistoryRecord* SqlHistory::next() {
    if (m_records.empty())
        return nullptr;
    setCurrent(std::min(count() - 1, m_current + 1));
    return &m_records[size_t(m_current)];
}

QString SqlHistory::detailText(const HistoryRecord& record) {
    return QStringList{record.SQL, QString(), QStringLiteral("Statement Plan"),
                       QStringLiteral("--------------"), record.PLAN}
        .join(u'\n');
}

int SqlHistory::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int SqlHistory::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant SqlHistory::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const HistoryRecord& r = record(index.row());
    switch (index.column()) {
    case 0:
        return r.IDHISTORICO;
    case 1:
        // Line breaks become spaces in the one-line cell, while the tooltip keeps the text as
        // typed.
        return role == Qt::DisplayRole ? QString(r.SQL).replace(u'\n', u' ') : r.SQL;
    default:
        return r.EXECUCAO.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
}

QVariant SqlHistory::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"#", "Consulta SQL", "Hora da Execução"};
    return section >= 0 && section < 3 ? QString::fromUtf8(titles[section]) : QVariant();
}

} // namespace qm::sqltools
