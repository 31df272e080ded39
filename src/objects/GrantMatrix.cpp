/*
 * Table model over one grantee's privilege rows, with one column for the object name and one per
 * privilege. setGrantee loads the rows, and a group filter decides which are shown through a list
 * of indexes into them. The plan methods turn a double-click or a tool-bar operation into GRANT
 * and REVOKE text through plan(). While the guard is on, plan() also withholds package grants on
 * tables and views that have column privileges. Cells are never edited in place: the owner runs a
 * plan and hands back the new map through setPrivileges.
 */
#include "objects/GrantMatrix.h"

namespace qm::objects {

// Seven headers, the name column and then one per privilege in Privilege order, so column c > 0
// shows Privilege(c - 1).
GrantMatrix::GrantMatrix(QObject* parent)
    : QAbstractTableModel(parent), m_headers{QStringLiteral("Nome do Objeto"), QStringLiteral("Selecionar"),
                                             QStringLiteral("Inserir"),        QStringLiteral("Atualizar"),
                                             QStringLiteral("Deletar"),        QStringLiteral("Executar"),
                                             QStringLiteral("Referenciar")} {}

void GrantMatrix::setGrantee(GranteeKind kind, const QString& grantee, std::vector<GrantRow> rows) {
    beginResetModel();
    m_kind = kind;
    m_grantee = grantee;
    m_rows = std::move(rows);
    rebuildShown();
    endResetModel();
}

// Hidden rows are updated too, since the values live in the full row list. Only shown cells are
// announced, as one rectangle from column 1 to the last privilege column, without a model reset.
void GrantMatrix::setPrivileges(const PrivilegeMap& privileges) {
    applyPrivileges(m_rows, privileges);
    if (!m_shown.empty())
        emit dataChanged(index(0, 1), index(int(m_shown.size()) - 1, PrivilegeCount), {ValueRole});
}

// Keeps the grantee kind. The empty grantee makes every plan method return an empty plan.
void GrantMatrix::clear() {
    setGrantee(m_kind, {}, {});
}

void GrantMatrix::setGroupFilter(std::optional<ObjectGroup> group) {
    if (group == m_filter)
        return;
    beginResetModel();
    m_filter = group;
    rebuildShown();
    endResetModel();
}

// m_shown holds indexes into m_rows in their own order; with no filter every index is kept.
void GrantMatrix::rebuildShown() {
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_filter || m_rows[i].group == *m_filter)
            m_shown.push_back(int(i));
}

// The result is a position among the shown rows, not an index into m_rows, so it can go straight
// to rowAt and the plan methods.
int GrantMatrix::shownRowOf(const QString& object, ObjectGroup group) const {
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const GrantRow& row = m_rows[size_t(m_shown[i])];
        if (row.object == object && row.group == group)
            return int(i);
    }
    return -1;
}

// Revokes are never withheld, so the guard cannot stop a privilege being taken away. A withheld
// object is named once per plan, however many of its privileges were asked for.
void GrantMatrix::plan(GrantPlan& plan, const GrantRow& row, Privilege privilege, GrantAction action) const {
    if (action == GrantAction::Revoke) {
        plan.statements << revokeStatement(m_kind, m_grantee, row.group, row.object, privilege);
        return;
    }
    if (m_packageColumnGuard && m_kind == GranteeKind::Package && row.columnPrivileges) {
        if (!plan.withheld.contains(row.object))
            plan.withheld << row.object;
        return;
    }
    plan.statements << grantStatement(m_kind, m_grantee, row.group, row.object, privilege,
                                      action == GrantAction::GrantWithOption);
}

// A cell at 1 or 2 gives a revoke, and a cell at 0 gives a grant without the option.
GrantPlan GrantMatrix::togglePlan(int shownRow, Privilege privilege) const {
    GrantPlan result;
    if (shownRow < 0 || shownRow >= rowCount() || m_grantee.isEmpty())
        return result;
    const GrantRow& row = rowAt(shownRow);
    if (applies(row.group, privilege))
        plan(result, row, privilege,
             row.value(privilege) >= Granted ? GrantAction::Revoke : GrantAction::Grant);
    return result;
}

// Rows the privilege does not apply to, such as EXECUTE on a table, are skipped rather than sent
// to the server.
GrantPlan GrantMatrix::columnPlan(Privilege privilege, GrantAction action) const {
    GrantPlan result;
    if (m_grantee.isEmpty())
        return result;
    for (int i : m_shown)
        if (applies(m_rows[size_t(i)].group, privilege))
            plan(result, m_rows[size_t(i)], privilege, action);
    return result;
}

GrantPlan GrantMatrix::rowPlan(int shownRow, GrantAction action) const {
    GrantPlan result;
    if (shownRow < 0 || shownRow >= rowCount() || m_grantee.isEmpty())
        return result;
    const GrantRow& row = rowAt(shownRow);
    for (Privilege p : AllPrivileges)
        if (applies(row.group, p))
            plan(result, row, p, action);
    return result;
}

// Built from rowPlan for each shown row, so the grantee check and the filter act as they do for
// one row.
GrantPlan GrantMatrix::allPlan(GrantAction action) const {
    GrantPlan result;
    for (int i = 0; i < rowCount(); ++i) {
        const GrantPlan one = rowPlan(i, action);
        result.statements << one.statements;
        result.withheld << one.withheld;
    }
    return result;
}

int GrantMatrix::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int GrantMatrix::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + PrivilegeCount;
}

QVariant GrantMatrix::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GrantRow& row = rowAt(index.row());
    if (index.column() == 0)
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(row.object) : QVariant();
    // Column 1 is Select, column 5 Execute and column 6 References. DisplayRole falls to the
    // default, so privilege cells carry no text.
    const auto privilege = Privilege(index.column() - 1);
    switch (role) {
    case ValueRole:
        return int(row.value(privilege));
    case AppliesRole:
        return applies(row.group, privilege);
    case Qt::AccessibleTextRole:
        return QString::number(row.value(privilege));
    default:
        return {};
    }
}

QVariant GrantMatrix::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only horizontal headers under the edit or display role are replaced, and only within the seven
// existing sections.
bool GrantMatrix::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// No cell is editable: changes go through the plan methods and setPrivileges.
Qt::ItemFlags GrantMatrix::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace qm::objects
