#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli backup DATABASE FILE [--user U] [--password P] [--client LIB] [--verbose] [options]
// Writes a backup of DATABASE to FILE through the service manager that handles it. Returns 0 when
// written, 1 on an error, 2 for wrong arguments.
int runBackupCommand(const QStringList& words);
extern const char* const BackupUsage;

} // namespace qm::cli
