#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}
namespace qm::core {
class JobContext;
}

namespace qm::objects {

// How a batch of GRANT and REVOKE statements went.
struct GrantBatchResult {
    int executed = 0; // accepted by the server
    int refused = 0;
    QString firstError; // the server's whole message for the first refused statement
    bool cancelled = false;
};

// Runs the statements one by one in the transaction, in order. A statement the server refuses is
// counted and the batch goes on (each statement is atomic on the server, so the transaction holds what
// was accepted and nothing of what was refused). With a job context: progress as statements go, and a
// cancellation stops before the next statement.
GrantBatchResult runGrantBatch(fb::Transaction& transaction, const QStringList& statements,
                               core::JobContext* job = nullptr);

} // namespace qm::objects
