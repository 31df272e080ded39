#pragma once

#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TIBSQLExec.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qm::sqltools {

// One error of a script run: the server's or the loader's text and the line (from 1) of the failing
// statement in the script given to run(), 0 when unknown.
struct ScriptError {
    int line = 0;
    QString script;
    QString message;
};

// The script executor's connection and engine, without the window: connects to one database, reads its
// object names, and runs scripts statement by statement (each committed on its own), collecting every
// error. The engine works as the window uses it: Firebird 2.x rendering with COMMIT WORK after each
// statement, never stopping at an error.
class ScriptExecutor {
public:
    ScriptExecutor();
    ~ScriptExecutor();

    // Closes the connection, then opens database (server:path or a path) as that user. Throws fb::Error.
    void connect(const QString& database, const QString& user, const QString& password);
    void disconnect();
    bool isConnected() const { return m_connection.Connected(); }
    const QString& database() const { return m_database; }

    // Tables and views (system ones too), procedures, user triggers and generators, trimmed and sorted.
    QStringList objectNames();

    // Loads and executes the script; true when no error was reported. Each error goes to onError as it
    // happens (and into errors()); exceptions are not let out.
    bool run(const QString& script, const std::function<void(const ScriptError&)>& onError = {});
    const std::vector<ScriptError>& errors() const { return m_errors; }

    comparer::TIBSQLExec& engine() { return m_engine; }

private:
    comparer::TDBCConnectionFIB m_connection;
    comparer::TIBSQLExec m_engine;
    QString m_database;
    std::vector<ScriptError> m_errors;
};

} // namespace qm::sqltools
