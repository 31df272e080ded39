#include "cli/BackupCommand.h"
#include "cli/CompareCommand.h"
#include "cli/ExecCommand.h"
#include "cli/ExtractCommand.h"
#include "cli/InfoCommand.h"
#include "cli/QueryCommand.h"
#include "cli/RestoreCommand.h"

#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

void printUsage() {
    std::fprintf(stderr, "usage:\n%s%s%s%s", qm::cli::QueryUsage, qm::cli::ExecUsage, qm::cli::CompareUsage,
                 qm::cli::ExtractUsage);
    std::fprintf(stderr, "%s%s%s", qm::cli::BackupUsage, qm::cli::RestoreUsage, qm::cli::InfoUsage);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage();
        return 2;
    }
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (std::strcmp(argv[1], "query") == 0)
        return qm::cli::runQuery(words);
    if (std::strcmp(argv[1], "exec") == 0)
        return qm::cli::runExec(words);
    if (std::strcmp(argv[1], "compare") == 0)
        return qm::cli::runCompare(words);
    if (std::strcmp(argv[1], "extract") == 0)
        return qm::cli::runExtract(words);
    if (std::strcmp(argv[1], "backup") == 0)
        return qm::cli::runBackupCommand(words);
    if (std::strcmp(argv[1], "restore") == 0)
        return qm::cli::runRestoreCommand(words);
    if (std::strcmp(argv[1], "info") == 0)
        return qm::cli::runInfoCommand(words);
    std::fprintf(stderr, "unknown command \"%s\"\n", argv[1]);
    printUsage();
    return 2;
}
