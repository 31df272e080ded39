/*
 * Builds a one-line CREATE ROLE statement that ends with a semicolon.
 */
#include "objects/RoleDdl.h"

#include "core/Identifiers.h"

namespace qm::objects {

QString createRoleStatement(const QString& name) {
    return QStringLiteral("CREATE ROLE ") + core::quoteIdentifier(name) + u';';
}

} // namespace qm::objects
