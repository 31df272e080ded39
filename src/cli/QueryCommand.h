#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli query DATABASE SQL [--user U] [--password P] [--client LIB]
// Writes the rows of one SELECT as CSV to standard output, row by row. Returns the exit code.
int runQuery(const QStringList& words);
extern const char* const QueryUsage;

} // namespace qm::cli
