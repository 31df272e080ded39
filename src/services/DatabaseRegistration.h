#pragma once

#include "core/TItemKind.h"

#include <QString>

namespace qm::services {

// The values of a registration the database information dialog shows and edits.
struct RegistrationValues {
    QString serverName;
    QString databaseName;
    QString connectionName;
    QString userName;
    QString password;
    QString clientLibrary;
    QString serverVersion;

    static RegistrationValues of(const core::TItemKind& record);
    // A new record for the node: the values given, everything else (kind, object name, serials) of
    // the old record, and a new database connection object, not connected, made from them.
    core::TItemKind applyTo(const core::TItemKind& record) const;
};

} // namespace qm::services
