#pragma once

#include "fb/Attachment.h"
#include "fb/Column.h"
#include "fb/Value.h"

#include <QString>
#include <vector>

namespace qm::core {
class JobContext;
}

namespace qm::objects {

// The rows a run of a procedure gave: every row of a selectable procedure, the output row of an
// executable one (none when it has no outputs).
struct ProcedureResult {
    std::vector<fb::Column> columns;
    std::vector<std::vector<fb::Value>> rows;
};

// Runs the statement on the attachment in a transaction of its own that is rolled back afterwards
// (the window only shows what the procedure returns) and reads all of its rows. Meant for a background
// job: the job's cancel interrupts the server call under way, and reading stops at the next row.
// Throws fb::Error (also when cancelled).
ProcedureResult runProcedure(const fb::Attachment& attachment, const QString& sql, core::JobContext& job);

} // namespace qm::objects
