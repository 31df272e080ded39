#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli compare-data MASTER TARGET [--table T ...] [--without-delete] [--output FILE] [--user U]
//     [--password P] [--client LIB] [--target-user U] [--target-password P]
// Writes the script that makes TARGET's rows equal to MASTER's to standard output (or FILE) and a
// summary per table to standard error. Returns 0 when the rows are equal, 3 when the script holds
// statements, 1 on an error, 2 for wrong arguments.
int runCompareData(const QStringList& words);
extern const char* const CompareDataUsage;

} // namespace qm::cli
