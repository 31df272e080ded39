/*
 * Writes the structure of one database as a single script for the extract command. The arguments
 * are parsed and turned into connection options. writeSchemaScript then fills the script text and
 * a list of error messages, and each message is printed with the database name on standard error.
 * The script goes as UTF-8 either to standard output through writeOut or to a file through
 * QSaveFile.
 */
#include "cli/ExtractCommand.h"

#include "cli/CliArgs.h"
#include "cli/Output.h"
#include "comparer/SchemaScript.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace qm::cli {

const char* const ExtractUsage =
    "  quillmarsh-cli extract DATABASE [--output FILE] [--user U] [--password-file FILE | --password P]\n"
    "                         [--client LIB]\n"
    "      Writes the whole structure of DATABASE as one script that builds it on an empty database\n"
    "      (run it with exec), in dependency order, to standard output or FILE. Exit code 0: written,\n"
    "      1: an error.\n";

int runExtract(const QStringList& words) {
    QString error;
    const auto args =
        CliArgs::parse(words, {"output", "user", "password", "password-file", "client"}, {}, error);
    QString password;
    // The password is read only when the positional count is right, so wrong arguments still reach
    // the usage message below. A bad password source returns 2 first.
    if (args && args->positional.size() == 1 && !readPassword(*args, password, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (!args || args->positional.size() != 1) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), ExtractUsage);
        return 2;
    }
    comparer::TConnectionOptions connection;
    connection.DatabaseName = args->positional[0];
    connection.UserName = defaultUser(*args);
    connection.Password = password;
    connection.ClientLibrary = args->value(QStringLiteral("client"));
    QString script;
    QStringList errors;
    const bool ok = comparer::writeSchemaScript(connection, script, errors);
    // The errors are printed whether or not writeSchemaScript succeeded, each prefixed with the
    // database name.
    for (const QString& e : errors)
        std::fprintf(stderr, "%s: %s\n", qPrintable(connection.DatabaseName), e.toUtf8().constData());
    if (!ok)
        return 1;
    const QByteArray bytes = script.toUtf8();
    const QString output = args->value(QStringLiteral("output"));
    if (output.isEmpty()) {
        // A write that fails is reported when the program ends (exit 1).
        writeOut(bytes);
        return 0;
    }
    // Written whole or not at all: a failed run leaves an earlier file as it was.
    QSaveFile file(output);
    // Any of the three steps can fail: opening, a short write (fewer bytes than the script holds),
    // or the commit. Each of them gives exit 1 with QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(output), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

} // namespace qm::cli
