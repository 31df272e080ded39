#pragma once

#include "objects/GrantReader.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <optional>
#include <vector>

namespace qm::objects {

// What a tool-bar operation of the grant manager does to the cells it reaches.
enum class GrantAction { Grant, GrantWithOption, Revoke };

// The statements of an operation, in order, and the objects whose grant was left out (see
// GrantMatrix::setPackageColumnGuard).
struct GrantPlan {
    QStringList statements;
    QStringList withheld;
};

// The privilege matrix of one grantee: one row per object, the object's name and one column per
// privilege (column 1 + Privilege). A filter by object group hides rows; the operations act on the rows
// shown. It builds the statements of every operation; the owner runs them and hands back what the
// database then holds (setPrivileges).
class GrantMatrix : public QAbstractTableModel {
    Q_OBJECT
public:
    // The privilege value of a cell (0, 1 or 2); the cell's display text is empty.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // Whether the cell's privilege applies to the row's object.
    static constexpr int AppliesRole = Qt::UserRole + 2;

    explicit GrantMatrix(QObject* parent = nullptr);

    // Shows the rows of a grantee (in the order given).
    void setGrantee(GranteeKind kind, const QString& grantee, std::vector<GrantRow> rows);
    // Replaces every value with what the map holds, keeping rows and filter.
    void setPrivileges(const PrivilegeMap& privileges);
    void clear();
    GranteeKind granteeKind() const { return m_kind; }
    const QString& grantee() const { return m_grantee; }

    // Shows only the rows of one group; none shows every row.
    void setGroupFilter(std::optional<ObjectGroup> group);
    std::optional<ObjectGroup> groupFilter() const { return m_filter; }

    // The row shown at a position, and every row.
    const GrantRow& rowAt(int shownRow) const { return m_rows[size_t(m_shown[size_t(shownRow)])]; }
    const std::vector<GrantRow>& rows() const { return m_rows; }
    // The position of an object among the rows shown, -1 when hidden or absent.
    int shownRowOf(const QString& object, ObjectGroup group) const;

    // The statement a double-click on a cell sends: a revoke when the privilege is held, else a grant;
    // nothing for the name column and for a privilege that does not apply to the row.
    GrantPlan togglePlan(int shownRow, Privilege privilege) const;
    // One privilege on every row shown that it applies to, in row order.
    GrantPlan columnPlan(Privilege privilege, GrantAction action) const;
    // Every privilege of one row that applies to it, in column order.
    GrantPlan rowPlan(int shownRow, GrantAction action) const;
    // Every applicable privilege of every row shown, row by row.
    GrantPlan allPlan(GrantAction action) const;

    // Whether the grant option can be given to the grantee: only users and roles take it.
    bool takesGrantOption() const { return m_kind == GranteeKind::User || m_kind == GranteeKind::Role; }
    // Firebird 3 stops with an internal error ("bad ACL"), and takes the database down with it, when a
    // table or view that has column privileges would hold a privilege of a package. While the guard is
    // on (the default) such grants are left out of every plan and named in it.
    void setPackageColumnGuard(bool on) { m_packageColumnGuard = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Adds the statement of one cell to the plan, or the object to what is withheld.
    void plan(GrantPlan& plan, const GrantRow& row, Privilege privilege, GrantAction action) const;
    void rebuildShown();

    GranteeKind m_kind = GranteeKind::User;
    QString m_grantee;
    std::vector<GrantRow> m_rows;
    std::vector<int> m_shown;
    std::optional<ObjectGroup> m_filter;
    QStringList m_headers;
    bool m_packageColumnGuard = true;
};

} // namespace qm::objects
