/*
 * Shares the argument parsing and the run step between service commands. parse adds --verbose,
 * --help and each option box's flag to the command's own options and flags. It then checks for
 * exactly two positional words and collects the credentials and the option bits. run installs a
 * line hook on standard error when verbose is set, calls the work, and maps an fb::Error to exit
 * code 1.
 */
#include "cli/ServiceCommand.h"

#include <cstdio>

namespace qm::cli {

std::optional<ServiceCommand> ServiceCommand::parse(const QStringList& words,
                                                    const std::vector<services::OptionBox>& boxes,
                                                    const QStringList& valueOptions, const QStringList& flags,
                                                    const char* usage, int& exitCode) {
    // --verbose and --help are accepted by every service command. Each check box adds its
    // cliOption as a flag.
    QStringList allFlags = flags + QStringList{QStringLiteral("verbose"), QStringLiteral("help")};
    for (const services::OptionBox& box : boxes)
        allFlags << box.cliOption;
    QString error;
    const auto args =
        CliArgs::parse(words,
                       valueOptions + QStringList{QStringLiteral("user"), QStringLiteral("password"),
                                                  QStringLiteral("client")},
                       allFlags, error);
    if (args && args->has(QStringLiteral("help"))) {
        std::fprintf(stdout, "usage:\n%s", usage);
        exitCode = 0;
        return std::nullopt;
    }
    if (!args || args->positional.size() != 2) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), usage);
        exitCode = 2;
        return std::nullopt;
    }
    ServiceCommand command;
    command.args = *args;
    command.credentials = {defaultUser(*args), defaultPassword(*args), args->value(QStringLiteral("client"))};
    QStringList given;
    // optionsFromCli receives every option name that was given, value options and flags alike,
    // together with the boxes.
    for (const auto& [name, value] : args->options)
        given << name;
    command.options = services::optionsFromCli(boxes, given);
    command.verbose = args->has(QStringLiteral("verbose"));
    return command;
}

int ServiceCommand::run(const std::function<void(const services::RunHooks&)>& work) const {
    services::RunHooks hooks;
    if (verbose)
        hooks.onLine = [](const QString& line) {
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            std::fflush(stderr);
        };
    try {
        work(hooks);
        // Only fb::Error is caught here; any other exception leaves run.
        return 0;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

} // namespace qm::cli
