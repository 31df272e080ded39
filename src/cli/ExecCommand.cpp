#include "cli/ExecCommand.h"

#include "cli/CliArgs.h"
#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TIBSQLExec.h"
#include "fb/Error.h"

#include <QFileInfo>
#include <cstdio>

namespace qm::cli {

const char* const ExecUsage =
    "  quillmarsh-cli exec DATABASE SCRIPT [--user U] [--password P] [--client LIB] [--break-on-error]\n"
    "      Executes a script file statement by statement, committing each one; log lines go to standard\n"
    "      output, errors to standard error. A script that starts with CREATE DATABASE or CONNECT uses\n"
    "      that database instead of DATABASE.\n";

namespace {

// True when the first statement that does something is a CONNECT or a CREATE DATABASE.
bool scriptConnectsItself(const comparer::TIBSQLExec& engine) {
    using namespace comparer;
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
            continue;
        default:
            return false;
        }
    }
    return false;
}

} // namespace

int runExec(const QStringList& words) {
    QString error;
    const auto args = CliArgs::parse(words, {"user", "password", "client"}, {"break-on-error"}, error);
    if (!args || args->positional.size() != 2) {
        std::fprintf(stderr, "%s\nusage:\n%s",
                     qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), ExecUsage);
        return 2;
    }
    const QString script = args->positional[1];
    if (!QFileInfo(script).isFile()) {
        std::fprintf(stderr, "File not found: %s\n", script.toUtf8().constData());
        return 2;
    }

    comparer::TDBCConnectionFIB connection;
    comparer::TIBSQLExec engine;
    engine.DBCConnection = &connection;
    engine.BreakOnError = args->has("break-on-error");
    comparer::TDBCConnectOptions options;
    options.DatabaseName = args->positional[0];
    options.UserName = defaultUser(*args);
    options.Password = defaultPassword(*args);
    options.ClientLibrary = args->value("client");
    engine.ConnectOptions = options;
    // Log lines are buffered; an error flushes them first so both streams keep their order.
    engine.OnLogNextLine = [](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    };
    engine.OnErrorMessage = [](const QString& text) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };

    const bool loaded = engine.LoadScriptFromFile(script);
    if (!loaded && engine.BreakOnError) {
        std::fflush(stdout);
        return 1;
    }
    const bool ownConnection = !scriptConnectsItself(engine);
    if (ownConnection && engine.HasExecutable()) {
        try {
            // The script's own CONNECT (later on) must not replace the database given on the command line.
            engine.ApplyOptionsToConnection();
            connection.ConnectOptions = options;
            connection.Connect();
        } catch (const fb::Error& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
            return 1;
        }
    }
    bool ok = engine.Execute();
    try {
        connection.Disconnect();
    } catch (const fb::Error& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        ok = false;
    }
    std::fflush(stdout);
    return ok && loaded ? 0 : 1;
}

} // namespace qm::cli
