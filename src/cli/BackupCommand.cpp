/*
 * Implements the backup subcommand. ServiceCommand parses the words against the backup window's
 * option boxes and gathers the credentials, options and verbosity. That result fills a
 * BackupRequest, which runBackup carries out under the hooks that ServiceCommand's run supplies.
 */
#include "cli/BackupCommand.h"

#include "cli/ServiceCommand.h"

namespace qm::cli {

const char* const BackupUsage =
    "  quillmarsh-cli backup DATABASE FILE [--user U] [--password P] [--client LIB] [--verbose]\n"
    "      [--ignore-checksums] [--ignore-limbo] [--metadata-only] [--no-garbage-collection]\n"
    "      [--old-descriptions] [--non-transportable] [--convert]\n"
    "      Writes a backup of DATABASE to FILE through the service manager that handles it: the\n"
    "      server's for \"server:path\" (FILE is then a file of the server's machine), the embedded\n"
    "      engine's for a path. The options are the backup window's check boxes: \"Ignore checksums\",\n"
    "      \"Ignore limbo\", \"Metadata only\", \"Garbage collection\" unticked, \"Old metadata\n"
    "      descriptions\", \"Transportable file\" unticked, \"Convert external tables\". --verbose writes\n"
    "      the server's report to standard error. Exit code 0: written, 1: an error (the server's\n"
    "      message on standard error), 2: wrong arguments.\n";

int runBackupCommand(const QStringList& words) {
    int exitCode = 0;
    // On wrong arguments parse gives nothing and leaves the exit code in exitCode, which is passed
    // back unchanged.
    const auto command =
        ServiceCommand::parse(words, services::backupOptionBoxes(), {}, {}, BackupUsage, exitCode);
    if (!command)
        return exitCode;
    services::BackupRequest request;
    request.database = command->args.positional[0];
    request.backupFile = command->args.positional[1];
    request.credentials = command->credentials;
    request.options = command->options;
    request.verbose = command->verbose;
    // The lambda captures request by reference; run calls it with its hooks, and its result is the
    // command's exit code.
    return command->run([&request](const services::RunHooks& hooks) { services::runBackup(request, hooks); });
}

} // namespace qm::cli
