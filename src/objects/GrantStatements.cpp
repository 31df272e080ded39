/*
 * Turns privileges, grantees and objects into the words and letters Firebird uses and joins them
 * into single GRANT and REVOKE statements. Its lookup tables are indexed by enum order and must
 * follow it.
 */
#include "objects/GrantStatements.h"

#include "core/Identifiers.h"

namespace qm::objects {

// EXECUTE applies exactly when the group is executable. SELECT on a procedure compares false with
// true and gives false; EXECUTE on a table compares true with false and gives false.
bool applies(ObjectGroup group, Privilege privilege) {
    const bool executable =
        group == ObjectGroup::Procedure || group == ObjectGroup::Function || group == ObjectGroup::Package;
    return (privilege == Privilege::Execute) == executable;
}

QString privilegeWord(Privilege privilege) {
    switch (privilege) {
    case Privilege::Select:
        return QStringLiteral("SELECT");
    case Privilege::Insert:
        return QStringLiteral("INSERT");
    case Privilege::Update:
        return QStringLiteral("UPDATE");
    case Privilege::Delete:
        return QStringLiteral("DELETE");
    case Privilege::Execute:
        return QStringLiteral("EXECUTE");
    case Privilege::References:
        return QStringLiteral("REFERENCES");
    }
    return {};
}

// Indexed by Privilege, so the letters follow Select, Insert, Update, Delete, Execute, References.
char privilegeLetter(Privilege privilege) {
    static constexpr char letters[] = {'S', 'I', 'U', 'D', 'X', 'R'};
    return letters[int(privilege)];
}

// Indexed by GranteeKind, so the values follow User, Role, View, Trigger, Procedure, Function,
// Package.
int granteeUserType(GranteeKind kind) {
    static constexpr int types[] = {8, 13, 1, 2, 5, 15, 18};
    return types[int(kind)];
}

QString granteeText(GranteeKind kind, const QString& name) {
    const QString quoted = core::quoteIdentifier(name);
    switch (kind) {
    case GranteeKind::User:
        // A role of the same name would take the privilege otherwise.
        return QStringLiteral("USER ") + quoted;
    case GranteeKind::Role:
        return quoted;
    case GranteeKind::View:
        return QStringLiteral("VIEW ") + quoted;
    case GranteeKind::Trigger:
        return QStringLiteral("TRIGGER ") + quoted;
    case GranteeKind::Procedure:
        return QStringLiteral("PROCEDURE ") + quoted;
    case GranteeKind::Function:
        return QStringLiteral("FUNCTION ") + quoted;
    case GranteeKind::Package:
        return QStringLiteral("PACKAGE ") + quoted;
    }
    return quoted;
}

// For EXECUTE, any group other than function and package, procedures included, is named PROCEDURE.
QString objectText(ObjectGroup group, const QString& name, Privilege privilege) {
    const QString quoted = core::quoteIdentifier(name);
    if (privilege != Privilege::Execute)
        return quoted;
    switch (group) {
    case ObjectGroup::Function:
        return QStringLiteral("FUNCTION ") + quoted;
    case ObjectGroup::Package:
        return QStringLiteral("PACKAGE ") + quoted;
    default:
        return QStringLiteral("PROCEDURE ") + quoted;
    }
}

// For example, EXECUTE on package PK to user JOE with the option gives "GRANT EXECUTE ON PACKAGE
// PK TO USER JOE WITH GRANT OPTION;" for names that need no quotes.
QString grantStatement(GranteeKind kind, const QString& grantee, ObjectGroup group, const QString& object,
                       Privilege privilege, bool withGrantOption) {
    return QStringLiteral("GRANT ") + privilegeWord(privilege) + QStringLiteral(" ON ") +
           objectText(group, object, privilege) + QStringLiteral(" TO ") + granteeText(kind, grantee) +
           (withGrantOption ? QStringLiteral(" WITH GRANT OPTION;") : QStringLiteral(";"));
}

// Built like grantStatement, with FROM in place of TO and no grant-option clause.
QString revokeStatement(GranteeKind kind, const QString& grantee, ObjectGroup group, const QString& object,
                        Privilege privilege) {
    return QStringLiteral("REVOKE ") + privilegeWord(privilege) + QStringLiteral(" ON ") +
           objectText(group, object, privilege) + QStringLiteral(" FROM ") + granteeText(kind, grantee) +
           QStringLiteral(";");
}

} // namespace qm::objects
