#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli extract DATABASE [--output FILE] [--user U] [--password P] [--client LIB]
// Writes the whole structure of DATABASE as one script that builds it, in dependency order, to standard
// output or FILE. Returns 0 on success, 1 on an error, 2 for wrong arguments.
int runExtract(const QStringList& words);
extern const char* const ExtractUsage;

} // namespace qm::cli
