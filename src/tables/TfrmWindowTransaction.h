#pragma once

#include "core/TItemKind.h"

#include <memory>

class QWidget;

namespace fb {
class Transaction;
}

namespace qm::tables {

// A window's read transaction on the explorer's shared connection of the record's database, connected
// and started at the first call and kept in `held`. Null when the database cannot be reached; the error
// has then been shown over the window.
fb::Transaction* windowTransaction(std::unique_ptr<fb::Transaction>& held, const core::TItemKind& record,
                                   QWidget* window);

} // namespace qm::tables
