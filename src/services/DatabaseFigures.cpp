/*
 * Gathers a database's figures: most come from the attachment's info block, and the count of user
 * attachments comes from the monitoring tables in a read-only transaction.
 */
#include "services/DatabaseFigures.h"

#include "fb/Statement.h"

namespace qm::services {

DatabaseFigures DatabaseFigures::read(const fb::Attachment& attachment) {
    const fb::DatabaseInfo info = attachment.info();
    DatabaseFigures f;
    f.serverVersion = info.serverVersion;
    f.ods = QStringLiteral("%1.%2").arg(info.odsMajor).arg(info.odsMinor);
    f.pageSize = info.pageSize;
    f.dialect = info.dialect;
    f.forcedWrites = info.forcedWrites;
    f.sweepInterval = info.sweepInterval;
    f.cachePages = info.cachePages;
    f.characterSet = info.defaultCharset;
    fb::Transaction tr(attachment, {fb::Isolation::ReadCommitted, true, 0, true});
    // MON$SYSTEM_FLAG = 0 leaves system attachments out; should no row come, value(0) gives an
    // empty string and toInt turns it into 0.
    f.attachments =
        fb::queryStrings(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"))
            .value(0)
            .toInt();
    return f;
}

} // namespace qm::services
