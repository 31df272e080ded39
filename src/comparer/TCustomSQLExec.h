#pragma once

#include "comparer/DbNaming.h"
#include "comparer/TDBCCustomConnection.h"
#include "comparer/TStatement.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qm::comparer {

// The server a script is written for: the comparer's one enumeration.
using TSQLServerVersion = TServerVersion;

// The compare options the script engine reads.
struct TCompareOptions {
    bool GenerateCOMMIT = false; // a COMMIT WORK after each rendered DDL statement
    bool UseRECONNECT = true;    // RECONNECT (rather than a full CONNECT) after a character set change
};

struct TIBServerOptions {
    TSQLServerVersion SQLServerVersion = TSQLServerVersion::st_FireBird_15;
    int SQLDialect = 3;
    QString DBCharSet; // the character set for the next connection (SET NAMES)
    TCompareOptions CompareOptions;
};

// The script engine's statement list with its settings, events and rendering. Execution and loading
// are in TIBSQLExec.
class TCustomSQLExec {
public:
    TCustomSQLExec();
    virtual ~TCustomSQLExec();
    TCustomSQLExec(const TCustomSQLExec&) = delete;
    TCustomSQLExec& operator=(const TCustomSQLExec&) = delete;

    // Settings.
    TDBCCustomConnection* DBCConnection = nullptr; // not owned
    TIBServerOptions IBServerOptions;
    TDBCConnectOptions ConnectOptions; // DatabaseName, UserName, Password, RoleName (and the client library)
    bool BreakOnError = false;
    bool FullLog = false;                       // log whole statement texts rather than short descriptions
    QString Name = QStringLiteral("IBSQLExec"); // the component name used in messages

    // Events.
    std::function<void(const QString&)> OnLogNextLine;
    std::function<void(int position, int maximum)> OnProgressUpdate;
    std::function<void(const QString&)> OnErrorMessage;
    std::function<void(int index)> OnBeforeStatementExecute;
    std::function<void(int index)> OnAfterStatementExecute;
    std::function<std::unique_ptr<TStatement>()> OnStatementCreate;
    std::function<bool(TStatement&)> OnStatementAdd; // false vetoes the addition
    std::function<bool(const QString& fileName, QString& text)> OnLoadScript;

    // Where an error goes when OnErrorMessage is not assigned (a message box in the program).
    static void setDefaultErrorDisplay(std::function<void(const QString&)> display);

    // The list.
    int Count() const { return int(m_statements.size()); }
    TStatement& Statement(int index) { return *m_statements.at(size_t(index)); }
    const TStatement& Statement(int index) const { return *m_statements.at(size_t(index)); }
    bool HasExecutable() const { return m_hasExecutable; }
    int ErrorCount() const { return m_errorCount; }
    int CurrentStatement() const { return m_current; }

    // Adds a statement; an empty terminator means the default one. Returns null when OnStatementAdd
    // vetoes it.
    TStatement* AddStatement(const QString& text, int type, const QString& terminator = {},
                             const QString& secondName = {}, int actionCode = Action::None,
                             int kindCode = ObjKind::None, const QString& objName = {});
    TStatement* AddComment(const QString& text);
    TStatement* AddCommit();
    // RECONNECT, or the CONNECT of the connection options without UseRECONNECT.
    TStatement* AddReconnect();
    // A description statement (COMMENT ON ...) for an object; second name: the table of a column or the
    // procedure of a parameter.
    TStatement* AddDescription(int kindCode, const QString& objName, const QString& secondName,
                               const QString& description);
    void Delete(int index); // an index outside the list is ignored
    // Empties the list and resets the server options to their defaults.
    virtual void Clear();

    // Writes the script text; with positions each statement's first line is recorded.
    void Render(QStringList& target, bool positions);

protected:
    void Log(const QString& line) const;
    void ReportError(const QString& text);
    void ResetErrors() { m_errorCount = 0; }
    void SetCurrent(int index) { m_current = index; }
    TStatement* Add(std::unique_ptr<TStatement> st);

    std::vector<std::unique_ptr<TStatement>> m_statements;
    bool m_hasExecutable = false;
    int m_errorCount = 0;
    int m_current = -1;
};

// "COMMENT ON ..." for a description statement's object; empty when its kind has no such statement.
QString commentOnSql(const TStatement& statement);

} // namespace qm::comparer
