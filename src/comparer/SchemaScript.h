#pragma once

#include "comparer/TObjs.h"

#include <QString>
#include <QStringList>

namespace qm::comparer {

// The whole structure of one database as one script that builds it from nothing, in dependency order:
// what a comparison writes against an empty database of the same kind, without a CONNECT line (and so
// without a password). Returns false when the read failed; the errors are in errors.
bool writeSchemaScript(const TConnectionOptions& connection, QString& script, QStringList& errors);

} // namespace qm::comparer
