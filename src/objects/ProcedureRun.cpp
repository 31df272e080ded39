/*
 * Runs a procedure call inside a background job and collects its columns and rows. It always rolls
 * back its own transaction, so any change the call made is discarded. A cancel from the job
 * interrupts the server and ends reading.
 */
#include "objects/ProcedureRun.h"

#include "core/BackgroundRunner.h"
#include "fb/Error.h"
#include "fb/Statement.h"

namespace qm::objects {

ProcedureResult runProcedure(const fb::Attachment& attachment, const QString& sql, core::JobContext& job) {
    // The lambda holds its own copy of the attachment and swallows fb::Error, so a failed cancel
    // never throws out of the handler.
    job.setCancelHandler([attachment] {
        try {
            attachment.cancelOperation();
        } catch (const fb::Error&) {
        }
    });
    ProcedureResult result;
    fb::Transaction transaction(attachment);
    {
        fb::Statement st(transaction);
        st.prepare(sql);
        result.columns = st.columns();
        st.execute();
        // A cursor yields rows until it runs out or the job is cancelled. Otherwise the single
        // output row is kept only when there are output columns.
        if (st.hasCursor()) {
            while (!job.cancelled() && st.fetch())
                result.rows.push_back(st.row());
        } else if (st.hasRow() && !result.columns.empty()) {
            result.rows.push_back(st.row());
        }
    }
    // The rollback runs before the cancel check, so a cancelled run still ends its transaction
    // before the error is thrown.
    transaction.rollback();
    if (job.cancelled())
        throw fb::Error(QStringLiteral("Execução interrompida."));
    return result;
}

} // namespace qm::objects
