#pragma once

#include "fb/Attachment.h"

#include <QString>

namespace qm::services {

// What the server reports of a database it has open.
struct DatabaseFigures {
    QString serverVersion;
    QString ods; // "12.0"
    int pageSize = 0;
    int dialect = 0;
    bool forcedWrites = false;
    int sweepInterval = 0;
    int cachePages = 0;
    QString characterSet; // the database's default
    int attachments = 0;  // user attachments, this one included

    // Reads them through the attachment, in a read-only transaction of its own; throws fb::Error.
    static DatabaseFigures read(const fb::Attachment& attachment);
};

} // namespace qm::services
