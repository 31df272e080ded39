#pragma once

#include <QString>

namespace qm::objects {

// "CREATE ROLE name;" with the name quoted when it must be (a reserved word, lower case, blanks).
QString createRoleStatement(const QString& name);

} // namespace qm::objects
