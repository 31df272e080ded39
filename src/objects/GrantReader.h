#pragma once

#include "objects/GrantStatements.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace fb {
class Transaction;
}
namespace qm::core {
struct ConnectionValues;
}

namespace qm::objects {

// One row of the privilege matrix: an object and what the grantee holds on it.
struct GrantRow {
    QString object;
    ObjectGroup group = ObjectGroup::Table;
    std::array<int8_t, PrivilegeCount> values{};
    // A table or view with privileges on some of its columns (for any grantee).
    bool columnPrivileges = false;

    int8_t value(Privilege p) const { return values[size_t(p)]; }
    // Whether the grantee holds any privilege on the object (the row's "USERNAME" is then the grantee).
    bool hasPrivilege() const;
};

// The privileges of one grantee per object, keyed by privilegeKey().
using PrivilegeMap = QHash<QString, std::array<int8_t, PrivilegeCount>>;

// Tables and views share one name space in RDB$USER_PRIVILEGES (object type 0); procedures, functions
// and packages have their own.
QString privilegeKey(ObjectGroup group, const QString& object);

// Sets the values of every row from what the map holds (rows it does not name hold nothing).
void applyPrivileges(std::vector<GrantRow>& rows, const PrivilegeMap& privileges);

// Reads what the grant manager shows, in the caller's transaction (so it sees the statements the
// window has run and not yet committed). Every call throws fb::Error when the server refuses.
class GrantReader {
public:
    explicit GrantReader(fb::Transaction& transaction) : m_transaction(transaction) {}

    // The names of one kind of grantee, trimmed, in name order. Users come from the server's users
    // (SEC$USERS) through this same attachment.
    QStringList granteeNames(GranteeKind kind);
    // Every table, view, procedure, function and package privileges can be given on, in name order,
    // with nothing granted. Procedures and functions of packages go with their package; legacy UDFs
    // take no privileges. Tables and views with column privileges are marked.
    std::vector<GrantRow> objects();
    // What the grantee holds on whole objects. Only rows recorded for this kind of grantee count (a
    // user and a role of the same name are different grantees); column privileges are not the
    // object's; a privilege given by several grantors shows once, with the grant option when any of
    // them gave it.
    PrivilegeMap privileges(GranteeKind kind, const QString& grantee);
    // The objects with the grantee's privileges.
    std::vector<GrantRow> matrix(GranteeKind kind, const QString& grantee);

private:
    fb::Transaction& m_transaction;
};

// Whether a location is reached through a server ("host:path"), not opened by the embedded engine.
bool servedLocation(const QString& location);

// The users a database's grant manager lists. Through a server, the server's users, read in the given
// transaction. The embedded engine would open the server's security database itself and lock out every
// login to the local server while attached: a local file lists the users it names itself (grantees,
// owners of its objects, the current user).
QStringList readUserNames(fb::Transaction& transaction, const core::ConnectionValues& target);

} // namespace qm::objects
