/*
 * Runs a script file against a database for the exec command. Arguments, the password and
 * --charset are checked, the file is read as bytes, and a TIBSQLExec engine is given a
 * TDBCConnectionFIB, the connect options, and callbacks for log lines, errors and stop requests.
 * The script is loaded whole before anything runs. When the script does not open a database
 * itself, the command's own connection is opened first. After execution the connection is closed,
 * and the exit code is worked out from the stop signal, the execution result and whether the load
 * succeeded.
 */
#include "cli/ExecCommand.h"

#include "cli/CliArgs.h"
#include "cli/Output.h"
#include "cli/StopSignal.h"
#include "comparer/ScriptText.h"
#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TIBSQLExec.h"
#include "fb/Error.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace qm::cli {

const char* const ExecUsage =
    "  quillmarsh-cli exec DATABASE SCRIPT [--user U] [--password-file FILE | --password P] [--client LIB]\n"
    "                 [--charset CS] [--break-on-error]\n"
    "      Executes a script file (\"-\" for standard input) statement by statement, committing each one;\n"
    "      log lines go to standard output, errors to standard error. A script that starts with CREATE\n"
    "      DATABASE or CONNECT uses that database instead of DATABASE. The script is read in UTF-8 unless\n"
    "      its SET NAMES, or --charset, names the character set it is written in. isql commands: display\n"
    "      settings, SHOW and OUTPUT are ignored, SET BAIL ON stops at an error, INPUT runs a file (beside\n"
    "      the script), a SELECT logs its row count. SIGINT or SIGTERM stops the script before its next\n"
    "      statement. Exit code 0: every statement succeeded; 1: errors; 2: wrong arguments or an\n"
    "      unreadable script; 130/143: stopped by SIGINT/SIGTERM.\n";

namespace {

// True when the first statement that does something is a CONNECT or a CREATE DATABASE.
bool scriptConnectsItself(const comparer::TIBSQLExec& engine) {
    using namespace comparer;
    // Walks the statements in order and skips those that only set session state, comments, commits
    // and client commands, so the first statement of any other type decides. An empty script, or
    // one holding only skipped statements, gives false, and the command's own connection is used.
    for (int i = 0; i < engine.Count(); ++i) {
        switch (engine.Statement(i).type) {
        case StmtType::Connect:
        case StmtType::CreateDatabase:
            return true;
        case StmtType::SetAutoDdl:
        case StmtType::Comment:
        case StmtType::SetNames:
        case StmtType::SetNamesAfterCharsetChange:
        case StmtType::SetSqlDialect:
        case StmtType::Commit:
        case StmtType::ClientCommand:
        case StmtType::SetBail:
        case StmtType::SetPlanOnly:
            continue;
        default:
            return false;
        }
    }
    return false;
}

// Log lines go through writeOut, so a failed standard output is remembered and later lines are
// skipped.
void logLine(const QString& line) {
    writeOut(line.toUtf8() + '\n');
}

void errorLine(const QString& text) {
    std::fflush(stdout); // log lines are buffered: the error comes after the lines before it
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

} // namespace

int runExec(const QStringList& words) {
    QString error;
    const auto args = CliArgs::parse(words, {"user", "password", "password-file", "client", "charset"},
                                     {"break-on-error"}, error);
    // Exactly two positional words are needed: DATABASE and SCRIPT. When the parse succeeded but
    // the count is wrong, error is empty and the generic message is printed.
    if (!args || args->positional.size() != 2) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), ExecUsage);
        return 2;
    }
    QString password;
    if (!readPassword(*args, password, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // Upper-cased so that "utf8" and "UTF8" are checked alike. An empty value means no --charset
    // was given, and the script's own SET NAMES decides.
    const QString charset = args->value("charset").toUpper();
    if (!charset.isEmpty() && !comparer::isKnownScriptCharset(charset)) {
        std::fprintf(stderr, "unknown character set \"%s\"\n", qPrintable(charset));
        return 2;
    }
    const QString script = args->positional[1];
    QByteArray bytes;
    if (!readScriptFile(script, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }

    // Installed before any attach. They are installed again after connecting and after each
    // statement, because the client library may take both signals over when it attaches.
    installStopHandlers();
    comparer::TDBCConnectionFIB connection;
    comparer::TIBSQLExec engine;
    engine.DBCConnection = &connection;
    engine.BreakOnError = args->has("break-on-error");
    engine.ScriptCharset = charset;
    // Standard input has no folder: files it names are found in the current one.
    engine.ScriptFileName = script == QLatin1String("-") ? QStringLiteral("(stdin)") : script;
    // Gives the engine a way to ask whether SIGINT or SIGTERM has arrived.
    engine.StopRequested = [] { return stopSignal() != 0; };
    engine.OnAfterStatementExecute = [](int) { installStopHandlers(); };
    comparer::TDBCConnectOptions options;
    options.DatabaseName = args->positional[0];
    options.UserName = defaultUser(*args);
    options.Password = password;
    options.ClientLibrary = args->value("client");
    engine.ConnectOptions = options;
    engine.OnLogNextLine = logLine;
    engine.OnErrorMessage = errorLine;

    // When the load fails without --break-on-error, whatever was loaded still runs. loaded is kept
    // so that the exit code becomes 1 afterwards.
    const bool loaded = engine.LoadScriptFromBytes(bytes);
    if (!loaded && engine.BreakOnError) {
        // Nothing runs when the script cannot be read whole.
        logLine(QStringLiteral("< Script not executed: %1 errors... >").arg(engine.LoadErrors().size()));
        return 1;
    }
    const bool ownConnection = !scriptConnectsItself(engine);
    if (ownConnection && engine.HasExecutable()) {
        try {
            // The script's own CONNECT (later on) must not replace the database given on the command line.
            engine.ApplyOptionsToConnection();
            connection.ConnectOptions = options;
            connection.Connect();
            installStopHandlers();
        } catch (const fb::Error& e) {
            // The message comes from the client library. No statement has run at this point.
            errorLine(e.message());
            logLine(QStringLiteral("< Script not executed: the database could not be opened >"));
            return 1;
        }
    }
    bool ok = engine.Execute();
    // Disconnect runs even when execution failed. An error while closing turns ok false, so the
    // exit code becomes 1.
    try {
        connection.Disconnect();
    } catch (const fb::Error& e) {
        errorLine(e.message());
        ok = false;
    }
    // A stop takes precedence over the other results: SIGINT (2) gives 130 and SIGTERM (15) gives
    // 143.
    if (engine.InterruptedAtLine() > 0)
        return 128 + stopSignal();
    // Exit code 1 if any statement failed, the disconnect failed, or the load was not whole.
    return ok && loaded ? 0 : 1;
}

} // namespace qm::cli
