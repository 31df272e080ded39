#include "sqltools/ScriptExecutor.h"

#include "fb/Error.h"
#include "fb/Statement.h"
#include "sqltools/ObjectNames.h"

#include <QRegularExpression>

namespace qm::sqltools {

ScriptExecutor::ScriptExecutor() {
    m_engine.DBCConnection = &m_connection;
    m_engine.IBServerOptions.SQLServerVersion = comparer::TSQLServerVersion::st_FireBird_2x;
    m_engine.IBServerOptions.CompareOptions.GenerateCOMMIT = true;
}

ScriptExecutor::~ScriptExecutor() = default;

void ScriptExecutor::connect(const QString& database, const QString& user, const QString& password) {
    disconnect();
    m_engine.ConnectOptions.DatabaseName = database;
    m_engine.ConnectOptions.UserName = user;
    m_engine.ConnectOptions.Password = password;
    m_engine.ApplyOptionsToConnection();
    m_connection.Connect();
    m_database = database;
}

void ScriptExecutor::disconnect() {
    m_connection.Disconnect();
    m_database.clear();
}

QStringList ScriptExecutor::objectNames() {
    return isConnected() ? readObjectNames(m_connection.attachment()) : QStringList();
}

bool ScriptExecutor::run(const QString& script, const std::function<void(const ScriptError&)>& onError) {
    m_errors.clear();
    bool loading = true;
    m_engine.OnErrorMessage = [&](const QString& text) {
        ScriptError error;
        error.message = text.trimmed();
        if (loading) {
            // The loader's messages say where: "[Script: NAME ]Line:N Pos:P: ..."; a line of a file the
            // script reads with INPUT is no line of this script.
            static const QRegularExpression line(QStringLiteral("^(?:Script: (.*) )?Line:(\\d+) Pos:"));
            const auto match = line.match(text);
            if (match.hasMatch() && match.captured(1) == m_engine.ScriptFileName)
                error.line = match.captured(2).toInt();
        } else if (m_engine.CurrentStatement() >= 0) {
            const comparer::TStatement& st = m_engine.Statement(m_engine.CurrentStatement());
            if (st.sourceName.isEmpty())
                error.line = st.firstLine + 1;
            error.script = st.text();
        }
        m_errors.push_back(error);
        if (onError)
            onError(error);
    };
    // Loading sets the engine's options from the script; the window's own choices are put back after it.
    try {
        m_engine.LoadScriptFromText(script);
        m_engine.IBServerOptions.SQLServerVersion = comparer::TSQLServerVersion::st_FireBird_2x;
        m_engine.IBServerOptions.CompareOptions.GenerateCOMMIT = true;
        loading = false;
        m_engine.Execute();
    } catch (const std::exception&) {
        // What the user learns of errors comes through the error event.
    }
    m_engine.OnErrorMessage = nullptr;
    return m_errors.empty();
}

} // namespace qm::sqltools
