#pragma once

#include "fb/Attachment.h"

#include <QStringList>

namespace qm::sqltools {

// The names the SQL tools highlight and complete: tables and views (system ones too), procedures, user
// triggers and generators, trimmed and sorted; read over an attachment in a read-only transaction.
QStringList readObjectNames(const fb::Attachment& attachment);

} // namespace qm::sqltools
