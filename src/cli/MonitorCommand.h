#pragma once

#include <QStringList>

namespace qm::cli {

// quillmarsh-cli monitor DATABASE [--statements] [--plans] [--user U] [--password P] [--client LIB]
// Writes the database's attachments (and statements) from one monitoring snapshot as CSV. Returns 0,
// 1 on an error, 2 for wrong arguments.
int runMonitorCommand(const QStringList& words);
extern const char* const MonitorUsage;

} // namespace qm::cli
