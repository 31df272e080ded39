#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli exec DATABASE SCRIPT [--user U] [--password P] [--client LIB] [--break-on-error]
// Loads the script file and executes it statement by statement, each committed on its own. Log lines go
// to standard output, each error to standard error. Returns 0 when every statement succeeded, 1 when
// any failed, 2 for wrong arguments.
int runExec(const QStringList& words);
extern const char* const ExecUsage;

} // namespace qm::cli
