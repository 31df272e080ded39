#pragma once

#include "comparer/TObjs.h"
#include "core/ConnectionValues.h"

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli verify MASTER TARGET SCRIPT [--user U] [--password-file F | --password P] [--client LIB]
//     [--target-user U] [--target-password-file F | --target-password P] [--charset CS]
// Proves a difference script (a file, "-" for standard input) on a copy of TARGET: applies it there,
// compares MASTER with the copy again and holds the copy's isql-fb extract against MASTER's; TARGET is
// only read. The report goes to standard error. Returns 0 when the script applies cleanly and nothing
// remains different, 4 when it does not, 1 when the verification could not be carried out, 2 for wrong
// arguments.
int runVerify(const QStringList& words);
extern const char* const VerifyUsage;

// Verifies the script (the compare command's --verify), writes the report to standard error and returns
// the exit code described above.
int verifyScript(const comparer::TConnectionOptions& master, const comparer::TConnectionOptions& target,
                 const QString& script,
                 const comparer::TCompareObjects& kinds = comparer::allCompareObjects());

// The comparer's connection options of a database named on the command line.
comparer::TConnectionOptions comparerOptions(const core::ConnectionValues& values);

} // namespace qm::cli
