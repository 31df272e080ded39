#pragma once

#include <QString>
#include <QStringList>

namespace qm::test {

// The rows of a query as "a|b|c" lines (NULL as "<null>"), read as SYSDBA over an attachment of their
// own that is gone when the call returns, so another process may open the database next.
QStringList queryRows(const QString& database, const QString& sql);

} // namespace qm::test
