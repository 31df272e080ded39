/*
 * Reads from Firebird's system tables what the grant manager shows: the names of each kind of
 * grantee, the objects privileges can be given on, and one grantee's whole-object privileges.
 * objects() and privileges() run separately and meet in applyPrivileges, which matches rows to map
 * entries through privilegeKey; matrix() chains the two. Every query runs in the transaction the
 * reader was built with. readUserNames chooses between the server's user list and the names the
 * database itself holds, depending on whether the location is served.
 */
#include "objects/GrantReader.h"

#include "core/ConnectionValues.h"
#include "fb/Statement.h"

#include <QSet>
#include <algorithm>

namespace qm::objects {

namespace {

// Indexed by GranteeKind, so the seven queries must stay in the enum's order; each returns one
// name column, sorted by name.
const char* const GranteeQueries[GranteeKindCount] = {
    "SELECT SEC$USER_NAME FROM SEC$USERS ORDER BY SEC$USER_NAME",
    "SELECT RDB$ROLE_NAME FROM RDB$ROLES ORDER BY RDB$ROLE_NAME",
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL"
    " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME",
    "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY RDB$TRIGGER_NAME",
    "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NULL"
    " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PROCEDURE_NAME",
    "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NULL"
    " AND COALESCE(RDB$LEGACY_FLAG, 0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FUNCTION_NAME",
    "SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
    " ORDER BY RDB$PACKAGE_NAME",
};

// The second column is the ObjectGroup value itself (1 table, 3 view, 2 procedure, 4 function, 5
// package), which objects() casts directly. Sorting happens after the rows are read.
const QString ObjectsQuery = QStringLiteral(
    "SELECT RDB$RELATION_NAME, IIF(RDB$VIEW_BLR IS NULL, 1, 3) FROM RDB$RELATIONS"
    " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
    "UNION ALL SELECT RDB$PROCEDURE_NAME, 2 FROM RDB$PROCEDURES"
    " WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
    "UNION ALL SELECT RDB$FUNCTION_NAME, 4 FROM RDB$FUNCTIONS"
    " WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$LEGACY_FLAG, 0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = "
    "0\n"
    "UNION ALL SELECT RDB$PACKAGE_NAME, 5 FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");

// Any relation with a privilege row that names a column, whatever the grantee.
const QString ColumnPrivilegesQuery = QStringLiteral(
    "SELECT DISTINCT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$FIELD_NAME IS NOT NULL");

// Whole-object privileges of one grantee; RDB$OBJECT_TYPE 0 relation, 5 procedure, 15 function,
// 18 package.
const QString PrivilegesQuery = QStringLiteral(
    "SELECT RDB$RELATION_NAME, RDB$OBJECT_TYPE, RDB$PRIVILEGE, MAX(COALESCE(RDB$GRANT_OPTION, 0))"
    " FROM RDB$USER_PRIVILEGES"
    " WHERE RDB$USER = ? AND RDB$USER_TYPE = ? AND RDB$FIELD_NAME IS NULL"
    " AND RDB$OBJECT_TYPE IN (0, 5, 15, 18)"
    " GROUP BY RDB$RELATION_NAME, RDB$OBJECT_TYPE, RDB$PRIVILEGE");

// Tables and views both map to R because the privileges table records them under one object type.
// The final return only covers values outside the enum.
QChar keyLetter(ObjectGroup group) {
    switch (group) {
    case ObjectGroup::Table:
    case ObjectGroup::View:
        return u'R';
    case ObjectGroup::Procedure:
        return u'P';
    case ObjectGroup::Function:
        return u'F';
    case ObjectGroup::Package:
        return u'K';
    }
    return u'R';
}

// The group whose key letter an RDB$OBJECT_TYPE stands for; false for other types.
bool groupOfObjectType(int64_t type, ObjectGroup& group) {
    switch (type) {
    case 0:
        group = ObjectGroup::Table;
        return true;
    case 5:
        group = ObjectGroup::Procedure;
        return true;
    case 15:
        group = ObjectGroup::Function;
        return true;
    case 18:
        group = ObjectGroup::Package;
        return true;
    default:
        return false;
    }
}

// Letters of privileges the matrix has no column for give -1, and privileges() skips their rows.
int privilegeOfLetter(QChar letter) {
    for (Privilege p : AllPrivileges)
        if (letter == QLatin1Char(privilegeLetter(p)))
            return int(p);
    return -1;
}

// Firebird keeps system-table names as blank-padded CHAR, so they are trimmed before use as names
// or keys.
QString text(const fb::Statement& statement, int column) {
    return statement.value(column).toString().trimmed();
}

} // namespace

bool GrantRow::hasPrivilege() const {
    return std::any_of(values.begin(), values.end(), [](int8_t v) { return v != NotGranted; });
}

QString privilegeKey(ObjectGroup group, const QString& object) {
    return QString(keyLetter(group)) + u'|' + object;
}

// Rows missing from the map are reset to nothing granted, so a fresh map also clears privileges
// that were revoked.
void applyPrivileges(std::vector<GrantRow>& rows, const PrivilegeMap& privileges) {
    for (GrantRow& row : rows) {
        auto it = privileges.constFind(privilegeKey(row.group, row.object));
        if (it == privileges.constEnd())
            row.values.fill(NotGranted);
        else
            row.values = *it;
    }
}

QStringList GrantReader::granteeNames(GranteeKind kind) {
    return fb::queryStrings(m_transaction, QString::fromLatin1(GranteeQueries[int(kind)]));
}

std::vector<GrantRow> GrantReader::objects() {
    std::vector<GrantRow> rows;
    fb::Statement statement(m_transaction);
    statement.prepare(ObjectsQuery);
    statement.execute();
    while (statement.fetch()) {
        GrantRow row;
        row.object = text(statement, 0);
        row.group = ObjectGroup(statement.value(1).as<int64_t>());
        rows.push_back(std::move(row));
    }
    // Sorted by name, then by group, so a table and a procedure with the same name sit together,
    // the table first (Table 1 before Procedure 2).
    std::sort(rows.begin(), rows.end(), [](const GrantRow& a, const GrantRow& b) {
        return a.object != b.object ? a.object < b.object : a.group < b.group;
    });
    // Only tables and views are marked, so a procedure or package sharing a relation's name is
    // not.
    const QStringList withColumns = fb::queryStrings(m_transaction, ColumnPrivilegesQuery);
    if (!withColumns.isEmpty()) {
        const QSet<QString> names(withColumns.begin(), withColumns.end());
        for (GrantRow& row : rows)
            row.columnPrivileges = (row.group == ObjectGroup::Table || row.group == ObjectGroup::View) &&
                                   names.contains(row.object);
    }
    return rows;
}

PrivilegeMap GrantReader::privileges(GranteeKind kind, const QString& grantee) {
    PrivilegeMap map;
    fb::Statement statement(m_transaction);
    statement.prepare(PrivilegesQuery);
    statement.execute({fb::Value(grantee), fb::Value(granteeUserType(kind))});
    while (statement.fetch()) {
        ObjectGroup group;
        const QString letter = text(statement, 2);
        // A privilege text that is not a single known letter, or an object type other than 0, 5,
        // 15 or 18, drops the row.
        const int privilege = letter.size() == 1 ? privilegeOfLetter(letter.front()) : -1;
        if (privilege < 0 || !groupOfObjectType(statement.value(1).as<int64_t>(), group))
            continue;
        // For example, table CLIENTES with letter S and grant option 1 stores 2 at values[0] under
        // key R|CLIENTES. A later value replaces it only when higher.
        const int8_t value = statement.value(3).as<int64_t>() > 0 ? GrantedWithOption : Granted;
        auto& values = map[privilegeKey(group, text(statement, 0))];
        values[size_t(privilege)] = std::max(values[size_t(privilege)], value);
    }
    return map;
}

std::vector<GrantRow> GrantReader::matrix(GranteeKind kind, const QString& grantee) {
    std::vector<GrantRow> rows = objects();
    applyPrivileges(rows, privileges(kind, grantee));
    return rows;
}

// Traces: /data/a.fdb and a.fdb are local (a leading slash, no colon). C:\data\a.fdb is local
// (colon at 1 with a backslash after it). db1:/data/a.fdb is served (colon at 3).
bool servedLocation(const QString& location) {
    if (location.startsWith(u'/'))
        return false;
    const qsizetype colon = location.indexOf(u':');
    if (colon <= 0)
        return false;
    // A drive letter ("C:\\data\\a.fdb") is a local path.
    return !(colon == 1 && location.size() > 2 && (location[2] == u'\\' || location[2] == u'/'));
}

// User type 8 marks user grantees, as granteeUserType gives. TRIM with DISTINCT merges padded
// copies of a name, and ORDER BY 1 sorts the merged list.
QStringList readUserNames(fb::Transaction& transaction, const core::ConnectionValues& target) {
    if (servedLocation(target.location()))
        return GrantReader(transaction).granteeNames(GranteeKind::User);
    // The embedded engine would open the server's security database itself and keep it locked while
    // it is attached (and for a while after): no one could log in to the local server meanwhile. A
    // local file's users are therefore the ones the database itself names: its grantees, the owners
    // of its objects and the current user.
    return fb::queryStrings(
        transaction,
        QStringLiteral("SELECT DISTINCT TRIM(N) FROM ("
                       " SELECT RDB$USER AS N FROM RDB$USER_PRIVILEGES WHERE RDB$USER_TYPE = 8"
                       " UNION SELECT RDB$OWNER_NAME FROM RDB$RELATIONS WHERE RDB$OWNER_NAME IS NOT NULL"
                       " UNION SELECT CURRENT_USER FROM RDB$DATABASE) ORDER BY 1"));
}

} // namespace qm::objects
