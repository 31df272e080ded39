/*
 * Builds the statements of user administration and decides whether the connected user may
 * administer users. Statements that carry a password come in pairs from one head: one with the
 * quoted password and one with a mask in its place. readRights reads the current user and role,
 * and only in role RDB$ADMIN asks the users table whether that user is an administrator.
 */
#include "objects/UserAdmin.h"

#include "core/Identifiers.h"
#include "fb/Error.h"
#include "fb/Statement.h"

namespace qm::objects::UserAdmin {

namespace {

const QString Mask = QStringLiteral("'********'");

SecretStatement withPassword(const QString& head, const QString& password) {
    // Both texts share the head and the closing semicolon. Only the password part differs.
    return {head + core::quoteString(password) + u';', head + Mask + u';'};
}

} // namespace

QString newUserName(const QString& typed) {
    const QString name = typed.trimmed();
    const QString upper = name.toUpper();
    // The name is upper-cased unless the upper form needs quotes, in which case the trimmed name
    // keeps its case. For example, "  joao " becomes "JOAO".
    return core::needsQuotes(upper) ? name : upper;
}

Problem problem(const QString& user, const QString& password, const QString& confirmation) {
    // The checks run in this order, so an empty name is reported before any password problem. The
    // password is not trimmed, so blanks count and must match the confirmation.
    if (user.trimmed().isEmpty())
        return Problem::NoName;
    if (password.isEmpty())
        return Problem::NoPassword;
    if (password != confirmation)
        return Problem::Mismatch;
    return Problem::None;
}

SecretStatement createUser(const QString& user, const QString& password) {
    return withPassword(QStringLiteral("CREATE USER ") + core::quoteIdentifier(user) +
                            QStringLiteral(" PASSWORD "),
                        password);
}

SecretStatement changePassword(const QString& user, const QString& password) {
    return withPassword(
        QStringLiteral("ALTER USER ") + core::quoteIdentifier(user) + QStringLiteral(" PASSWORD "), password);
}

QString dropUser(const QString& user) {
    return QStringLiteral("DROP USER ") + core::quoteIdentifier(user) + u';';
}

QString grantRole(const QString& role, const QString& user, bool withAdminOption) {
    return QStringLiteral("GRANT ") + core::quoteIdentifier(role) + QStringLiteral(" TO ") +
           core::quoteIdentifier(user) +
           (withAdminOption ? QStringLiteral(" WITH ADMIN OPTION;") : QStringLiteral(";"));
}

Rights readRights(fb::Transaction& transaction) {
    Rights rights;
    QString role;
    {
        // This statement lives in its own block and is gone before the second one is prepared. If
        // no row comes back, the user and role stay empty.
        fb::Statement statement(transaction);
        statement.prepare(QStringLiteral("SELECT CURRENT_USER, CURRENT_ROLE FROM RDB$DATABASE"));
        statement.execute();
        if (statement.fetch()) {
            rights.currentUser = statement.value(0).toString().trimmed();
            role = statement.value(1).toString().trimmed();
        }
    }
    // An administrator of the users may act as one only in role RDB$ADMIN; whether he is one is in the
    // users' table, which the server may not let be read (then the server decides).
    bool userAdmin = true;
    if (role == QStringLiteral("RDB$ADMIN")) {
        try {
            fb::Statement statement(transaction);
            statement.prepare(
                QStringLiteral("SELECT SEC$ADMIN FROM SEC$USERS WHERE SEC$USER_NAME = CURRENT_USER"));
            statement.execute();
            // A missing row or a NULL flag means the user is not an administrator.
            userAdmin = statement.fetch() && !statement.isNull(0) && statement.value(0).as<bool>();
        } catch (const fb::Error&) {
            userAdmin = true;
        }
    }
    // SYSDBA counts as administrator in any role. Anyone else needs role RDB$ADMIN and a SEC$ADMIN
    // flag that is set or could not be read.
    rights.administrator =
        rights.currentUser == QStringLiteral("SYSDBA") || (role == QStringLiteral("RDB$ADMIN") && userAdmin);
    return rights;
}

} // namespace qm::objects::UserAdmin
