#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli exec DATABASE SCRIPT [--user U] [--password-file F | --password P] [--client LIB]
//     [--charset CS] [--break-on-error]
// Loads the script file (standard input for "-") and executes it statement by statement, each committed
// on its own. Log lines go to standard output, each error to standard error. Returns 0 when every
// statement succeeded, 1 when any failed or the script could not be read whole, 2 for wrong arguments,
// 128 + the signal when SIGINT or SIGTERM stopped it.
int runExec(const QStringList& words);
extern const char* const ExecUsage;

} // namespace qm::cli
