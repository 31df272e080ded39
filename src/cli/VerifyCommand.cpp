/*
 * Proves a difference script for the verify command. The master and target connections and the
 * script's character set are checked, and the script file is read and decoded to text.
 * ScriptVerify runs with a stop callback that also puts the signal handlers back. Each report line
 * goes to standard error. The exit code is 128 plus the signal when stopped, 1 when a failure was
 * reported, and otherwise 0 or 4, depending on whether the report passed.
 */
#include "cli/VerifyCommand.h"

#include "cli/CliArgs.h"
#include "cli/StopSignal.h"
#include "comparer/ScriptText.h"
#include "comparer/ScriptVerify.h"

#include <cstdio>

namespace qm::cli {

const char* const VerifyUsage =
    "  quillmarsh-cli verify MASTER TARGET SCRIPT [--user U] [--password-file FILE | --password P]\n"
    "                 [--client LIB] [--target-user U] [--target-password-file FILE | --target-password P]\n"
    "                 [--charset CS]\n"
    "      Proves a difference script (\"-\" for standard input) on a copy of TARGET, which is only read:\n"
    "      a file copy of a database of this machine that nobody has open, otherwise a backup and a\n"
    "      restore through the service manager. The script is applied to the copy (its CONNECT lines go\n"
    "      to the copy), MASTER is compared with the copy again, and isql-fb -x of both must match. The\n"
    "      tables the script changes are counted before and after (data it would lose is reported). The\n"
    "      report goes to standard error. Exit code 0: the script applies cleanly and nothing remains;\n"
    "      4: it does not; 1: the verification could not be carried out; 130/143: stopped by\n"
    "      SIGINT/SIGTERM (the copy is removed).\n";

// Copies every connection value, the role included, into the comparer's option type.
comparer::TConnectionOptions comparerOptions(const core::ConnectionValues& values) {
    comparer::TConnectionOptions options;
    options.DatabaseName = values.databasePath;
    options.UserName = values.userName;
    options.Password = values.password;
    options.ClientLibrary = values.clientLibrary;
    options.RoleName = values.role;
    return options;
}

int verifyScript(const comparer::TConnectionOptions& master, const comparer::TConnectionOptions& target,
                 const QString& script, const comparer::TCompareObjects& kinds) {
    comparer::ScriptVerify verify;
    verify.master = master;
    verify.target = target;
    verify.script = script;
    verify.kinds = kinds;
    // A signal stops the verification at its next step, and the copy is removed before the program ends.
    installStopHandlers();
    // The handlers are put back each time the callback is asked, because the verification's steps
    // may attach and take the signals over.
    verify.stopRequested = [] {
        installStopHandlers();
        return stopSignal() != 0;
    };
    const comparer::VerifyReport report = verify.run();
    // A cancellation caused by a signal exits with 128 plus the signal and prints no report lines.
    // A cancellation without a signal falls through to the report.
    if (report.cancelled && stopSignal() != 0) {
        std::fprintf(stderr, "Verification stopped; the copy was removed.\n");
        return 128 + stopSignal();
    }
    for (const QString& line : report.lines())
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    // A non-empty failure means the verification could not be carried out, and it takes precedence
    // over the passed result.
    if (!report.failure.isEmpty())
        return 1;
    return report.passed() ? 0 : 4;
}

int runVerify(const QStringList& words) {
    QString error;
    // Three positional words are needed: MASTER, TARGET and SCRIPT.
    const auto args = CliArgs::parse(words, TwoDatabaseOptions + QStringList{"charset"}, {}, error);
    if (!args || args->positional.size() != 3) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), VerifyUsage);
        return 2;
    }
    TwoDatabases databases;
    if (!readTwoDatabases(*args, args->positional[0], args->positional[1], databases, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const QString charset = args->value(QStringLiteral("charset")).toUpper();
    if (!charset.isEmpty() && !comparer::isKnownScriptCharset(charset)) {
        std::fprintf(stderr, "unknown character set \"%s\"\n", qPrintable(charset));
        return 2;
    }
    QByteArray bytes;
    if (!readScriptFile(args->positional[2], bytes, error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    QString script;
    QString readIn;
    comparer::ScriptDecodeError decodeError;
    // Decodes the bytes with the --charset value, which is empty when the option was not given. A
    // decoding error is reported with the script's name and gives exit code 2.
    if (!comparer::readScriptText(bytes, charset, {}, script, readIn, decodeError)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args->positional[2]),
                     decodeError.text().toUtf8().constData());
        return 2;
    }
    return verifyScript(comparerOptions(databases.master), comparerOptions(databases.target), script);
}

} // namespace qm::cli
