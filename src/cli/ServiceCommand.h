#pragma once

#include "cli/CliArgs.h"
#include "services/BackupRestore.h"
#include "services/ServiceOptions.h"

#include <optional>

namespace qm::cli {

// What the backup and restore commands share: their words (the options of the window's check boxes
// among them), the credentials, and the run with the server's report on standard error.
struct ServiceCommand {
    // Parses the words; prints the usage and sets exitCode (0 for --help, 2 for wrong words) when the
    // command is not to run.
    static std::optional<ServiceCommand> parse(const QStringList& words,
                                               const std::vector<services::OptionBox>& boxes,
                                               const QStringList& valueOptions, const QStringList& flags,
                                               const char* usage, int& exitCode);
    CliArgs args;
    services::Credentials credentials;
    uint32_t options = 0;
    bool verbose = false;

    // Runs work with the report on standard error (when verbose); returns the exit code.
    int run(const std::function<void(const services::RunHooks&)>& work) const;
};

} // namespace qm::cli
