/*
 * Builds a location string and connection parameters from stored values; the SQL dialect is always
 * 3, whatever the registration holds.
 */
#include "core/ConnectionValues.h"

namespace qm::core {

QString locationOf(const QString& serverName, const QString& databasePath) {
    return serverName.isEmpty() ? databasePath : serverName + u':' + databasePath;
}

fb::ConnectParams ConnectionValues::connectParams() const {
    fb::ConnectParams params;
    params.database = location();
    params.user = userName;
    params.password = password;
    params.role = role;
    params.clientLibrary = clientLibrary;
    params.dialect = 3;
    return params;
}

} // namespace qm::core
