/*
 * Builds a RestoreRequest from the restore command's words and runs it through ServiceCommand.
 * ServiceCommand::parse handles --help, the credentials, --verbose and the check-box flags. The
 * backup file, the database, --replace and --page-size are then copied into the request.
 * ServiceCommand::run calls runRestore and maps an fb::Error to exit code 1.
 */
#include "cli/RestoreCommand.h"

#include "cli/ServiceCommand.h"

#include <cstdio>

namespace qm::cli {

const char* const RestoreUsage =
    "  quillmarsh-cli restore FILE DATABASE [--replace] [--page-size N] [--user U] [--password P]\n"
    "      [--client LIB] [--verbose] [--deactivate-indexes] [--no-shadows] [--no-validity]\n"
    "      [--one-at-a-time] [--use-all-space]\n"
    "      Rebuilds DATABASE (\"server:path\" or a path) from the backup FILE, a file of the same\n"
    "      machine. Without --replace DATABASE must not exist; with it an existing database is\n"
    "      replaced. The restore goes to a temporary file beside DATABASE, which takes its place only\n"
    "      when the restore is whole: a failed restore leaves DATABASE as it was. --page-size: the new\n"
    "      database's page size (default: the backup's). The options are the restore window's check\n"
    "      boxes: \"Deactivate indexes\", \"No shadows\", \"No validity checks\", \"One table at a time\",\n"
    "      \"Use all space\". --verbose writes the server's report to standard error. Exit code 0:\n"
    "      restored, 1: an error (the server's message on standard error), 2: wrong arguments.\n";

int runRestoreCommand(const QStringList& words) {
    int exitCode = 0;
    // parse is given restore's option boxes, --page-size as an option taking a value, and
    // --replace as a flag. It returns no command, with exitCode set to 0 or 2, when the restore is
    // not to run.
    const auto command =
        ServiceCommand::parse(words, services::restoreOptionBoxes(), {QStringLiteral("page-size")},
                              {QStringLiteral("replace")}, RestoreUsage, exitCode);
    if (!command)
        return exitCode;
    services::RestoreRequest request;
    // parse guarantees exactly two positional words: the backup file first, then the database.
    request.backupFile = command->args.positional[0];
    request.database = command->args.positional[1];
    request.credentials = command->credentials;
    request.options = command->options;
    request.replace = command->args.has(QStringLiteral("replace"));
    request.verbose = command->verbose;
    if (command->args.has(QStringLiteral("page-size"))) {
        bool ok = false;
        // toInt must succeed and the result must be positive. For example, "8192" passes, while
        // "8k", "0" and "-1" give exit code 2.
        request.pageSize = command->args.value(QStringLiteral("page-size")).toInt(&ok);
        if (!ok || request.pageSize <= 0) {
            std::fprintf(stderr, "option --page-size needs a number of bytes\nusage:\n%s", RestoreUsage);
            return 2;
        }
    }
    // request is captured by reference and used only during this call. runRestore runs inside
    // run's try block, so a server error becomes exit code 1.
    return command->run(
        [&request](const services::RunHooks& hooks) { services::runRestore(request, hooks); });
}

} // namespace qm::cli
