/*
 * Runs one SQL statement for the query command and streams its result as CSV. The statement is
 * prepared in a concurrency transaction, and one without result columns is refused. The header
 * line of column aliases is built before execution. Rows are then appended field by field, with
 * the buffer handed to writeOut every 64 KiB. A failed write stops the row loop, and an fb::Error
 * gives exit code 1.
 */
#include "cli/QueryCommand.h"

#include "cli/CliArgs.h"
#include "core/ConnectionValues.h"
#include "cli/Output.h"
#include "core/Csv.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <cstdio>

namespace qm::cli {

const char* const QueryUsage =
    "  quillmarsh-cli query DATABASE SQL [--user U] [--password-file FILE | --password P] [--client LIB]\n"
    "      Runs one SELECT and writes its rows as CSV (with a header line) to standard output.\n";

namespace {

// False once standard output has failed: there is no point in reading more rows.
bool flush(std::string& out) {
    const bool ok = writeOut(out.data(), out.size());
    out.clear();
    return ok;
}

} // namespace

int runQuery(const QStringList& words) {
    QString error;
    const auto args = CliArgs::parse(words, {"user", "password", "password-file", "client"}, {}, error);
    QString password;
    if (args && args->positional.size() == 2 && !readPassword(*args, password, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (!args || args->positional.size() != 2) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), QueryUsage);
        return 2;
    }
    try {
        core::ConnectionValues where;
        where.databasePath = args->positional[0];
        where.userName = defaultUser(*args);
        where.password = password;
        where.clientLibrary = args->value("client");
        const auto attachment = fb::Attachment::attach(where.connectParams());
        fb::Transaction transaction(attachment, {fb::Isolation::Concurrency, true, 0, true});
        fb::Statement statement(transaction);
        statement.prepare(args->positional[1]);
        // A statement with result columns but no cursor gives at most one row, which the loop
        // below reads through hasRow.
        if (!statement.hasCursor() && statement.columns().empty()) {
            std::fprintf(stderr, "The statement returns no rows: query runs a SELECT.\n");
            return 1;
        }
        const auto& columns = statement.columns();
        std::string out;
        // Reserves 128 KiB, twice the flush threshold, so the buffer seldom has to grow before it
        // is flushed.
        out.reserve(1 << 17);
        std::string field;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                out.push_back(',');
            const QByteArray name = columns[i].alias.toUtf8();
            core::appendCsvField(out, std::string_view(name.constData(), size_t(name.size())));
        }
        out.append("\r\n");
        statement.execute();
        const int count = int(columns.size());
        while (statement.hasCursor() ? statement.fetch() : statement.hasRow()) {
            for (int i = 0; i < count; ++i) {
                if (i)
                    out.push_back(',');
                if (statement.isNull(i))
                    continue; // NULL is an empty field; an empty text is written as ""
                field.clear();
                statement.appendText(i, field);
                if (field.empty())
                    out.append("\"\"");
                else
                    core::appendCsvField(out, field);
            }
            out.append("\r\n");
            // Flushed once the buffer holds at least 65536 bytes. A failed write stops reading
            // further rows.
            if (out.size() >= (1 << 16) && !flush(out))
                return 1; // said by the caller when it finishes the output
            if (!statement.hasCursor())
                break;
        }
        // Writes the last part of the buffer. A result with no rows still outputs the header line.
        return flush(out) ? 0 : 1;
    } catch (const fb::Error& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

} // namespace qm::cli
