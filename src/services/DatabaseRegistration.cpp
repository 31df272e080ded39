#include "services/DatabaseRegistration.h"

namespace qm::services {

RegistrationValues RegistrationValues::of(const core::TItemKind& r) {
    return {r.ServerName, r.DatabaseName,  r.ConnectionName, r.UserName,
            r.Password,   r.ClientLibrary, r.ServerVersion};
}

core::TItemKind RegistrationValues::applyTo(const core::TItemKind& old) const {
    core::TItemKind r = old;
    r.DatabaseName = databaseName;
    r.ServerName = serverName;
    r.ConnectionName = connectionName;
    r.UserName = userName;
    r.Password = password;
    r.ClientLibrary = clientLibrary;
    r.ServerVersion = serverVersion;
    // The connection values come from the record's own fields, not from the old connection object.
    r.Database.reset();
    r.Database = std::make_shared<core::DatabaseConnection>(r.connection());
    return r;
}

} // namespace qm::services
