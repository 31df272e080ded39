#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace qm::objects {

// Who receives privileges, in the order of the grant manager's "Privilégios Para" list.
enum class GranteeKind { User, Role, View, Trigger, Procedure, Function, Package };
constexpr int GranteeKindCount = 7;

// What privileges are given on (the matrix rows' "DATAGROUP").
enum class ObjectGroup { Table = 1, Procedure = 2, View = 3, Function = 4, Package = 5 };

// The privileges in the matrix's column order, which is also the order bulk operations follow.
enum class Privilege { Select, Insert, Update, Delete, Execute, References };
constexpr int PrivilegeCount = 6;
constexpr std::array<Privilege, PrivilegeCount> AllPrivileges = {Privilege::Select,  Privilege::Insert,
                                                                 Privilege::Update,  Privilege::Delete,
                                                                 Privilege::Execute, Privilege::References};

// A cell of the matrix: not granted, granted, granted with grant option.
enum PrivilegeValue : int8_t { NotGranted = 0, Granted = 1, GrantedWithOption = 2 };

// EXECUTE applies to procedures, functions and packages; the other privileges to tables and views.
bool applies(ObjectGroup group, Privilege privilege);

// The SQL word of a privilege ("SELECT", ..., "REFERENCES").
QString privilegeWord(Privilege privilege);
// The letter RDB$USER_PRIVILEGES keeps for it ('S', 'I', 'U', 'D', 'X', 'R').
char privilegeLetter(Privilege privilege);

// RDB$USER_TYPE of a grantee kind (8 user, 13 role, 1 view, 2 trigger, 5 procedure, 15 function,
// 18 package).
int granteeUserType(GranteeKind kind);

// The grantee as a GRANT names it: roles by name alone, the others after their kind ("PROCEDURE CALC",
// "USER JOE": a role of the user's name would take the privilege of a user named alone); the name
// quoted when it needs quotes.
QString granteeText(GranteeKind kind, const QString& name);
// The object of a privilege: tables and views by name; EXECUTE names the kind ("FUNCTION F").
QString objectText(ObjectGroup group, const QString& name, Privilege privilege);

// "GRANT SELECT ON CLIENTES TO PROCEDURE CALC;" (" WITH GRANT OPTION;" with the option).
QString grantStatement(GranteeKind kind, const QString& grantee, ObjectGroup group, const QString& object,
                       Privilege privilege, bool withGrantOption);
// "REVOKE SELECT ON CLIENTES FROM PROCEDURE CALC;".
QString revokeStatement(GranteeKind kind, const QString& grantee, ObjectGroup group, const QString& object,
                        Privilege privilege);

} // namespace qm::objects
