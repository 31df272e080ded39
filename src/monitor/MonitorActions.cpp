/*
 * Cancels a statement or ends an attachment by deleting its monitoring row. Both public calls
 * share one helper that reads the owning attachment first, refuses the reading attachment itself,
 * and only then deletes and commits.
 */
#include "monitor/MonitorActions.h"

#include "fb/Statement.h"

namespace qm::monitor {

namespace {

// Finds the attachment that owns the row (the query gives MON$ATTACHMENT_ID and CURRENT_CONNECTION),
// refuses our own, and deletes the row.
ActionOutcome deleteRow(const fb::Attachment& attachment, const QString& owner, const QString& remove,
                        qint64 id) {
    // A transaction of its own, not read-only, so the delete below can run and be committed apart
    // from any other work on the attachment.
    fb::Transaction tr(attachment, {fb::Isolation::Concurrency, false, 0, false});
    fb::Statement find(tr);
    find.prepare(owner);
    find.execute({fb::Value(int64_t(id))});
    if (!find.fetch())
        return ActionOutcome::NotFound;
    // Column 0 is the owner's attachment id and column 1 is CURRENT_CONNECTION, so equal values
    // mean the row belongs to the attachment making the request.
    if (find.value(0) == find.value(1))
        return ActionOutcome::OwnAttachment;
    // The cursor of the lookup is closed before the delete on the same transaction.
    find.closeCursor();
    fb::Statement del(tr);
    del.prepare(remove);
    del.execute({fb::Value(int64_t(id))});
    // A count of zero means the row was gone by the time of the delete, for example because the
    // statement ended just after the lookup; that is reported as NotFound.
    const qint64 deleted = del.affectedRows().deleted;
    tr.commit();
    return deleted > 0 ? ActionOutcome::Done : ActionOutcome::NotFound;
}

} // namespace

ActionOutcome MonitorActions::cancelStatement(const fb::Attachment& attachment, qint64 statementId) {
    return deleteRow(attachment,
                     QStringLiteral("SELECT MON$ATTACHMENT_ID, CURRENT_CONNECTION FROM MON$STATEMENTS "
                                    "WHERE MON$STATEMENT_ID = ?"),
                     QStringLiteral("DELETE FROM MON$STATEMENTS WHERE MON$STATEMENT_ID = ?"), statementId);
}

ActionOutcome MonitorActions::disconnect(const fb::Attachment& attachment, qint64 attachmentId) {
    // MON$SYSTEM_FLAG = 0 in the lookup makes any system attachment come back as NotFound, so it
    // is never deleted.
    return deleteRow(attachment,
                     QStringLiteral("SELECT MON$ATTACHMENT_ID, CURRENT_CONNECTION FROM MON$ATTACHMENTS "
                                    "WHERE MON$ATTACHMENT_ID = ? AND MON$SYSTEM_FLAG = 0"),
                     QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), attachmentId);
}

} // namespace qm::monitor
