/*
 * Implements the dataset-like editing that every work list shares. At most one row is active, in
 * Edit or Insert state, and the rest are browsed. append and edit post the previous active row
 * first. cancel restores that row from its backup or removes a row that was inserted and never
 * posted. Removing rows keeps m_activeRow pointing at the same row. Storage and the meaning of
 * each row live in the subclass hooks, which are called between the model's begin/end
 * notifications. data, setData and flags translate Qt roles, and typing in a row starts its edit.
 */
#include "objects/WorkListModel.h"

namespace qm::objects {

WorkListModel::WorkListModel(QObject* parent) : QAbstractTableModel(parent) {}

int WorkListModel::append() {
    // Posting first keeps a single active row and drops the earlier backup, since only one backup
    // is held.
    post();
    const int at = storedRows();
    // The new row goes at the end: with 3 rows it gets index 3.
    beginInsertRows({}, at, at);
    insertStored(at);
    endInsertRows();
    // The state is set only once the row exists, so afterInsert sees it as the row being inserted.
    m_state = State::Insert;
    m_activeRow = at;
    afterInsert(at);
    rowChanged(at);
    emit stateChanged();
    return at;
}

void WorkListModel::edit(int row) {
    // Editing the active row again is ignored, because taking a new backup would overwrite the
    // saved values with the edited ones.
    if (row < 0 || row >= storedRows() || (m_state != State::Browse && m_activeRow == row))
        return;
    post();
    backupRow(row);
    m_state = State::Edit;
    m_activeRow = row;
    enteredEdit(row);
    rowChanged(row);
    emit stateChanged();
}

void WorkListModel::post() {
    if (m_state == State::Browse)
        return;
    // The values stay as edited; only the backup goes.
    dropBackup();
    m_state = State::Browse;
    m_activeRow = -1;
    emit stateChanged();
}

void WorkListModel::cancel() {
    if (m_state == State::Browse)
        return;
    // The row and the old state are kept here because both are reset before the storage changes.
    const int row = m_activeRow;
    const State was = m_state;
    m_state = State::Browse;
    m_activeRow = -1;
    // An inserted row has nothing to restore, so it is removed instead.
    if (was == State::Insert) {
        dropBackup();
        beginRemoveRows({}, row, row);
        eraseStored(row);
        endRemoveRows();
    } else {
        restoreRow(row);
        rowChanged(row);
    }
    emit stateChanged();
}

void WorkListModel::removeRowAt(int row) {
    if (row < 0 || row >= storedRows())
        return;
    // Removing the active row ends its edit without restoring anything. Removing a row above it
    // shifts it up: with active row 4, removing row 2 makes it 3.
    if (m_state != State::Browse && m_activeRow == row) {
        dropBackup();
        m_state = State::Browse;
        m_activeRow = -1;
    } else if (m_state != State::Browse && m_activeRow > row) {
        --m_activeRow;
    }
    beginRemoveRows({}, row, row);
    eraseStored(row);
    endRemoveRows();
    emit stateChanged();
}

bool WorkListModel::hasPendingWork() const {
    // A row in edit or insert state counts as pending even if none of its values changed.
    if (m_state != State::Browse)
        return true;
    for (int row = 0; row < storedRows(); ++row)
        if (isRowPending(row))
            return true;
    return false;
}

int WorkListModel::rowOf(const QString& storedName) const {
    for (int row = 0; row < storedRows(); ++row)
        if (!isNewRow(row) && this->storedName(row) == storedName)
            return row;
    return -1;
}

QSet<QString> WorkListModel::storedNames() const {
    QSet<QString> names;
    for (int row = 0; row < storedRows(); ++row)
        if (!isNewRow(row))
            names.insert(storedName(row));
    return names;
}

void WorkListModel::rowChanged(int row) {
    // With no columns there is no valid index to report.
    if (columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int WorkListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : storedRows();
}

int WorkListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant WorkListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= storedRows())
        return {};
    // Only check columns answer CheckStateRole, and they give no text, so just the box shows.
    if (role == Qt::CheckStateRole && !isCheckColumn(index.column()))
        return {};
    if (isCheckColumn(index.column()) && (role == Qt::DisplayRole || role == Qt::EditRole))
        return {};
    return cellData(index.row(), index.column(), role);
}

bool WorkListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= storedRows() || !isCellEditable(index.row(), index.column()))
        return false;
    // Check columns accept only CheckStateRole; other columns then pass only for EditRole.
    if ((role == Qt::CheckStateRole) != isCheckColumn(index.column()))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    // Typing in a row puts it in edit state, as a data-aware grid does.
    if (m_state == State::Browse || m_activeRow != index.row())
        edit(index.row());
    // If the value is refused, the row stays in the edit state that was just entered.
    if (!setCellData(index.row(), index.column(), value, role))
        return false;
    // The subclass reacts first, then views repaint the row, and finally the window checks its
    // save button again.
    cellChanged(index.row(), index.column());
    rowChanged(index.row());
    emit stateChanged();
    return true;
}

QVariant WorkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= m_titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // An override takes precedence over the title.
    if (auto it = m_headerOverrides.find(section); it != m_headerOverrides.end())
        return it->second;
    return m_titles[section];
}

bool WorkListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // Overrides are kept apart from the titles, so columnTitles still returns the original
    // captions.
    m_headerOverrides[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags WorkListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool editable = isCellEditable(index.row(), index.column());
    // Check columns get UserCheckable in place of Editable.
    if (isCheckColumn(index.column()))
        return editable ? f | Qt::ItemIsUserCheckable : f;
    return editable ? f | Qt::ItemIsEditable : f;
}

bool WorkListModel::isCheckColumn(int) const {
    // By default there are no check columns, every cell is editable and cell changes trigger
    // nothing.
    return false;
}

bool WorkListModel::isCellEditable(int, int) const {
    return true;
}

void WorkListModel::cellChanged(int, int) {}

} // namespace qm::objects
