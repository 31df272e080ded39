#pragma once

#include <QStringList>

namespace qm::core {

// The metadata changes a DDL trigger fires on, from its RDB$TRIGGER_TYPE: each bit above the first
// (the moment) stands for one event, in the order Firebird numbers them. Bits no event is defined for
// (the trigger's kind among them) give nothing.
QStringList ddlTriggerEventNames(qint64 type);

} // namespace qm::core
