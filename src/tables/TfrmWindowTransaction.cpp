/*
 * Connects the record's database on first use and starts one transaction kept in the caller's
 * `held` pointer; later calls hand back that same transaction, and a failed connect or start
 * leaves `held` empty and shows the error over the window.
 */
#include "tables/TfrmWindowTransaction.h"

#include "fb/Attachment.h"
#include "fb/Error.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"

namespace qm::tables {

fb::Transaction* windowTransaction(std::unique_ptr<fb::Transaction>& held, const core::TItemKind& record,
                                   QWidget* window) {
    if (held)
        return held.get();
    if (!record.Database)
        return nullptr;
    try {
        widgets::BusyCursor busy;
        record.Database->connect();
        held = std::make_unique<fb::Transaction>(record.Database->attachment());
        held->start();
    } catch (const fb::Error& e) {
        // A transaction that failed to start is dropped, so the next call tries to connect again.
        held.reset();
        widgets::Ask::error(window, e.message());
    }
    return held.get();
}

} // namespace qm::tables
