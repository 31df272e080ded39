#pragma once

#include <QString>

namespace fb {
class Transaction;
}

namespace qm::objects {

// A statement that carries a password: the text the server runs and the text anyone is shown, where
// the password is replaced by asterisks.
struct SecretStatement {
    QString text;
    QString shown;
};

// The server's users, managed with SQL (CREATE/ALTER/DROP USER), and roles given to users.
namespace UserAdmin {

// The name a new user gets from what was typed: trimmed; a plain identifier is stored in upper case,
// as the server does with unquoted names; anything else is kept as typed (and then quoted).
QString newUserName(const QString& typed);

// Why a name and password cannot be used (None when they can). The password is taken as typed: blanks
// count.
enum class Problem { None, NoName, NoPassword, Mismatch };
Problem problem(const QString& user, const QString& password, const QString& confirmation);

// "CREATE USER name PASSWORD 'secret';", names as the server stores them (quoted when needed).
SecretStatement createUser(const QString& user, const QString& password);
// "ALTER USER name PASSWORD 'secret';".
SecretStatement changePassword(const QString& user, const QString& password);
// "DROP USER name;".
QString dropUser(const QString& user);
// "GRANT role TO name;" (" WITH ADMIN OPTION;" with the option).
QString grantRole(const QString& role, const QString& user, bool withAdminOption);

// What the connected user may do with the server's users.
struct Rights {
    QString currentUser;
    bool administrator = false; // SYSDBA, or an administrator of the users acting in role RDB$ADMIN
    // Creating and dropping users takes an administrator; anybody may change his own password.
    bool mayManage() const { return administrator; }
    bool mayChangePassword(const QString& user) const { return administrator || user == currentUser; }
};
// Reads them in the transaction; a server that does not let the users be read leaves only SYSDBA and
// the RDB$ADMIN role as administrators. Throws fb::Error when even the current user cannot be read.
Rights readRights(fb::Transaction& transaction);

} // namespace UserAdmin
} // namespace qm::objects
