#pragma once

#include "fb/Attachment.h"

#include <QString>

namespace qm::core {

// "server:path" over TCP, or the path alone for a local database (the embedded engine).
QString locationOf(const QString& serverName, const QString& databasePath);

// Where and as whom to connect to one database: what every window, dialog and engine that opens a
// connection of its own is handed. A registered database gives it through TItemKind::connection().
struct ConnectionValues {
    QString databasePath; // the path as the server sees it, or a whole "server:path" location
    QString serverName;   // empty: a local database, or a location that names its server already
    QString userName;
    QString password;
    QString clientLibrary;  // empty: the default client library
    QString connectionName; // the registration's name, for captions
    QString role;           // empty: none

    QString location() const { return locationOf(serverName, databasePath); }
    // The location with these credentials and role, SQL dialect 3.
    fb::ConnectParams connectParams() const;
};

} // namespace qm::core
