/*
 * Runs the command-line program. The first argument names a command, and the remaining arguments
 * go as words to that command's run function, whose result becomes the exit code unless output
 * could not be written. A help request prints the usage to standard output and returns 0. A
 * missing or unknown command prints it to standard error and returns 2.
 */
#include "cli/BackupCommand.h"
#include "cli/CliArgs.h"
#include "cli/CompareCommand.h"
#include "cli/CompareDataCommand.h"
#include "cli/ExecCommand.h"
#include "cli/ExtractCommand.h"
#include "cli/InfoCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/Output.h"
#include "cli/QueryCommand.h"
#include "cli/RestoreCommand.h"
#include "cli/VerifyCommand.h"

#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

// Joins every command's usage text in the listed order, then a blank line and the environment
// text.
QByteArray usageText() {
    return QByteArray("usage:\n") + qm::cli::QueryUsage + qm::cli::ExecUsage + qm::cli::CompareUsage +
           qm::cli::VerifyUsage + qm::cli::CompareDataUsage + qm::cli::ExtractUsage + qm::cli::BackupUsage +
           qm::cli::RestoreUsage + qm::cli::InfoUsage + qm::cli::MonitorUsage + "\n" +
           qm::cli::EnvironmentUsage;
}

// "--help" anywhere; "-h" and "help" as the command.
bool asksForHelp(int argc, char** argv) {
    // argv[1] exists here because run calls this only after it has checked that argc is at least
    // 2.
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0)
        return true;
    // Starts at 1, so "--help" after a command, as in "query --help", also gives the usage.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0)
            return true;
    return false;
}

int run(int argc, char** argv) {
    // With no command word there is nothing to dispatch, so the usage goes to standard error as an
    // error.
    if (argc < 2) {
        std::fputs(usageText().constData(), stderr);
        return 2;
    }
    // Help is checked before dispatch, so no command ever receives "--help" among its words.
    if (asksForHelp(argc, argv)) {
        qm::cli::writeOut(usageText());
        return 0;
    }
    QStringList words;
    // The command name itself is left out; each word is converted from the local 8-bit encoding.
    for (int i = 2; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // Names match exactly and case-sensitively, so "Query" falls through to the unknown-command
    // branch.
    if (std::strcmp(argv[1], "query") == 0)
        return qm::cli::runQuery(words);
    if (std::strcmp(argv[1], "exec") == 0)
        return qm::cli::runExec(words);
    if (std::strcmp(argv[1], "compare") == 0)
        return qm::cli::runCompare(words);
    if (std::strcmp(argv[1], "verify") == 0)
        return qm::cli::runVerify(words);
    if (std::strcmp(argv[1], "compare-data") == 0)
        return qm::cli::runCompareData(words);
    if (std::strcmp(argv[1], "extract") == 0)
        return qm::cli::runExtract(words);
    if (std::strcmp(argv[1], "backup") == 0)
        return qm::cli::runBackupCommand(words);
    if (std::strcmp(argv[1], "restore") == 0)
        return qm::cli::runRestoreCommand(words);
    if (std::strcmp(argv[1], "info") == 0)
        return qm::cli::runInfoCommand(words);
    if (std::strcmp(argv[1], "monitor") == 0)
        return qm::cli::runMonitorCommand(words);
    std::fprintf(stderr, "unknown command \"%s\"\n", argv[1]);
    std::fputs(usageText().constData(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const int code = run(argc, argv);
    // Output that could not be written is no success, whatever the command found.
    return qm::cli::finishOutput() ? code : 1;
}
