/*
 * Attaches to one database and prints the figures that DatabaseFigures reads from it, one "name:
 * value" line each, for the info command. --help prints the usage to standard output and exits 0.
 * An fb::Error from the attach or the read prints its message and gives 1. The password comes from
 * defaultPassword; --password-file is not among this command's options.
 */
#include "cli/InfoCommand.h"

#include "cli/CliArgs.h"
#include "fb/Error.h"
#include "services/DatabaseFigures.h"

#include <cstdio>

namespace qm::cli {

const char* const InfoUsage =
    "  quillmarsh-cli info DATABASE [--user U] [--password P] [--client LIB]\n"
    "      Writes what the server reports of DATABASE (server version, ODS, page size, SQL dialect,\n"
    "      forced writes, sweep interval, cache pages, default character set, attachments), one\n"
    "      \"name: value\" line each. Exit code 0, 1: an error, 2: wrong arguments.\n";

int runInfoCommand(const QStringList& words) {
    QString error;
    const auto args = CliArgs::parse(words, {"user", "password", "client"}, {"help"}, error);
    // --help is checked before the positional count, so "info --help" works without a database.
    if (args && args->has(QStringLiteral("help"))) {
        std::fprintf(stdout, "usage:\n%s", InfoUsage);
        return 0;
    }
    if (!args || args->positional.size() != 1) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), InfoUsage);
        return 2;
    }
    try {
        fb::ConnectParams params;
        params.database = args->positional[0];
        params.user = defaultUser(*args);
        params.password = defaultPassword(*args);
        params.clientLibrary = args->value(QStringLiteral("client"));
        fb::Attachment attachment = fb::Attachment::attach(params);
        const services::DatabaseFigures f = services::DatabaseFigures::read(attachment);
        // The nine placeholders are filled in order by a single arg call. Forced writes is shown
        // as yes or no, and the numeric figures are converted with QString::number.
        const QString text =
            QStringLiteral("Server version: %1\nODS: %2\nPage size: %3\nSQL dialect: %4\n"
                           "Forced writes: %5\nSweep interval: %6\nCache pages: %7\n"
                           "Default character set: %8\nAttachments: %9\n")
                .arg(f.serverVersion, f.ods, QString::number(f.pageSize), QString::number(f.dialect),
                     f.forcedWrites ? QStringLiteral("yes") : QStringLiteral("no"),
                     QString::number(f.sweepInterval), QString::number(f.cachePages), f.characterSet,
                     QString::number(f.attachments));
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

} // namespace qm::cli
