/*
 * Runs GRANT and REVOKE statements one at a time in one transaction. It counts the accepted and
 * the refused ones and keeps the first refusal's message. An optional job gets progress and can
 * cancel between statements.
 */
#include "objects/GrantBatch.h"

#include "core/BackgroundRunner.h"
#include "fb/Attachment.h"
#include "fb/Error.h"

namespace qm::objects {

GrantBatchResult runGrantBatch(fb::Transaction& transaction, const QStringList& statements,
                               core::JobContext* job) {
    GrantBatchResult result;
    const qsizetype total = statements.size();
    int lastPercent = -1;
    for (qsizetype i = 0; i < total; ++i) {
        if (job && job->cancelled()) {
            result.cancelled = true;
            break;
        }
        try {
            transaction.executeImmediate(statements[i]);
            ++result.executed;
        } catch (const fb::Error& e) {
            // The post-increment compares the count from before this refusal, so only the first
            // refused statement's message is kept.
            if (result.refused++ == 0)
                result.firstError = e.message();
        }
        // An empty list never enters the loop, so total is never zero here; with 3 statements the
        // percents are 33, 66 and 100, each reported once.
        const int percent = int((i + 1) * 100 / total);
        if (job && percent != lastPercent) {
            lastPercent = percent;
            job->progress(percent, QString::number(i + 1) + u'/' + QString::number(total));
        }
    }
    return result;
}

} // namespace qm::objects
