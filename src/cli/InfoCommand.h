#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli info DATABASE [--user U] [--password P] [--client LIB]
// Writes what the server reports of DATABASE, one "name: value" line each. Returns 0, 1 on an error,
// 2 for wrong arguments.
int runInfoCommand(const QStringList& words);
extern const char* const InfoUsage;

} // namespace qm::cli
