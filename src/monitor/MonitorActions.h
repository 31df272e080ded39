#pragma once

#include "fb/Attachment.h"

namespace qm::monitor {

// How a cancel or disconnect request ended.
enum class ActionOutcome {
    Done,          // the server was told; the statement ends with a cancel error, the attachment goes
    OwnAttachment, // refused: it is the attachment the request would go through
    NotFound,      // no such statement or attachment is visible: it ended, or belongs to another user
                   // and the requesting user lacks the right to see it
};

// Stopping other people's work through the monitoring tables: deleting a MON$STATEMENTS row cancels
// the statement running there, deleting a MON$ATTACHMENTS row ends the attachment. Each runs in a
// transaction of its own and is committed; a refusal of the server is thrown as fb::Error.
class MonitorActions {
public:
    static ActionOutcome cancelStatement(const fb::Attachment& attachment, qint64 statementId);
    static ActionOutcome disconnect(const fb::Attachment& attachment, qint64 attachmentId);
};

} // namespace qm::monitor
