/*
 * Prints one monitoring snapshot of a database as CSV for the monitor command. After attaching,
 * MonitorSnapshot::read is asked for attachments and, with --statements, statements (with plans on
 * --plans). appendTable turns each table into a header line of column aliases followed by one line
 * per row. The whole text is built in memory and written with a single writeOut call. An fb::Error
 * from the attach or the snapshot gives exit code 1.
 */
#include "cli/MonitorCommand.h"

#include "cli/CliArgs.h"
#include "cli/Output.h"
#include "core/ConnectionValues.h"
#include "core/Csv.h"
#include "fb/Error.h"
#include "monitor/MonitorSnapshot.h"

#include <cstdio>

namespace qm::cli {

const char* const MonitorUsage =
    "  quillmarsh-cli monitor DATABASE [--statements] [--plans] [--user U]\n"
    "                   [--password-file FILE | --password P] [--client LIB]\n"
    "      Writes who is attached to DATABASE as CSV (with a header line), from one monitoring\n"
    "      snapshot; OWN is TRUE for this command's own attachment. With --statements an empty line\n"
    "      and the statements follow (with --plans, their plans too).\n";

namespace {

// Fields are separated by commas and each line ends in CRLF. For example, a row holding NULL, an
// empty text and "abc" becomes an empty field, then two double quotes, then "abc" as
// appendCsvField writes it.
void appendTable(std::string& out, const monitor::MonitorTable& table) {
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            out.push_back(',');
        core::appendCsvField(out, table.columns[i].alias.toStdString());
    }
    out.append("\r\n");
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                out.push_back(',');
            if (row[i].isNull())
                continue; // NULL is an empty field; an empty text is written as ""
            const std::string field = row[i].toString().toStdString();
            if (field.empty())
                out.append("\"\"");
            else
                core::appendCsvField(out, field);
        }
        out.append("\r\n");
    }
}

} // namespace

int runMonitorCommand(const QStringList& words) {
    QString error;
    const auto args = CliArgs::parse(words, {"user", "password", "password-file", "client"},
                                     {"statements", "plans"}, error);
    if (!args || args->positional.size() != 1) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), MonitorUsage);
        return 2;
    }
    QString password;
    if (!readPassword(*args, password, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    try {
        core::ConnectionValues where;
        where.databasePath = args->positional[0];
        where.userName = defaultUser(*args);
        where.password = password;
        where.clientLibrary = args->value(QStringLiteral("client"));
        const fb::Attachment attachment = fb::Attachment::attach(where.connectParams());
        monitor::SnapshotOptions options;
        // Transactions are not requested: only the attachments table, and optionally the
        // statements table, is printed.
        options.transactions = false;
        options.statements = args->has(QStringLiteral("statements"));
        // --plans given without --statements still sets the option, but the statements table is
        // not printed below.
        options.plans = args->has(QStringLiteral("plans"));
        const monitor::MonitorSnapshot snapshot = monitor::MonitorSnapshot::read(attachment, options);
        std::string out;
        appendTable(out, snapshot.attachments);
        // An empty CRLF line separates the two tables.
        if (options.statements) {
            out.append("\r\n");
            appendTable(out, snapshot.statements);
        }
        // The exit code is 1 when standard output has failed, now or earlier.
        return writeOut(out.data(), out.size()) ? 0 : 1;
    } catch (const fb::Error& e) {
        // Flushed first so that the error comes after anything already written to standard output.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

} // namespace qm::cli
