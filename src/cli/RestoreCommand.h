#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli restore FILE DATABASE [--replace] [--page-size N] [--user U] [--password P]
//     [--client LIB] [--verbose] [options]
// Rebuilds DATABASE from the backup FILE; the target is written only once the restore is known to be
// whole. Returns 0 when restored, 1 on an error, 2 for wrong arguments.
int runRestoreCommand(const QStringList& words);
extern const char* const RestoreUsage;

} // namespace qm::cli
