/*
 * Derives the connection values and child records of explorer nodes, and draws the random serials
 * that tie windows to their database.
 */
#include "core/TItemKind.h"

#include <QRandomGenerator>

namespace qm::core {

ConnectionValues TItemKind::connection() const {
    return {DatabaseName,  ServerName, UserName, Password, Database ? Database->LibraryName() : ClientLibrary,
            ConnectionName};
}

TItemKind TItemKind::child(const QString& kindText, const QString& objectName) const {
    TItemKind r = *this;
    r.Kind = kindText;
    r.ObjectName = objectName;
    // With its own serial cleared, the child's databaseId() equals its database node's id.
    r.DatabaseSerial = 0;
    r.OwnerSerial = databaseId();
    r.ClientLibrary.clear();
    return r;
}

int32_t newDatabaseSerial() {
    return int32_t(QRandomGenerator::global()->bounded(999999999));
}

} // namespace qm::core
