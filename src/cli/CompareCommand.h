#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli compare MASTER TARGET [--user U] [--password P] [--client LIB] [--target-user U]
//     [--target-password P] [--without KIND ...] [--commit]
// Writes the script that turns TARGET's structure into MASTER's to standard output. Returns 0 when the
// script holds nothing but its header, 3 when something differs (statements, or comments on what the
// script cannot change), 1 on an error, 2 for wrong arguments.
int runCompare(const QStringList& words);
extern const char* const CompareUsage;

} // namespace qm::cli
