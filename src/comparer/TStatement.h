#pragma once

#include <QString>
#include <QStringList>

namespace qm::comparer {

// Statement type codes of a script statement list.
namespace StmtType {
enum : int {
    Connect = 0,
    Reconnect = 1,
    CreateDatabase = 2,
    SetAutoDdl = 3,
    SetBlobFile = 4,
    Commit = 5,
    Sql = 6,
    Comment = 7,
    ProcedureBody = 8,
    TriggerBody = 9,
    SetNames = 10,
    SetNamesAfterCharsetChange = 11,
    SetSqlDialect = 12,
    Description = 13,
    BlobInsert = 15,
    BlobUpdate = 16,
    BlobDelete = 17,
    // The statements of isql scripts.
    Query = 18, // gives back rows (SELECT, EXECUTE BLOCK with RETURNS, ... RETURNING): the rows are counted
    ClientCommand = 19, // a display setting, SHOW, OUTPUT, SET TRANSACTION: logged as ignored
    SetBail = 20,       // SET BAIL ON|OFF (object name; empty switches over): stop at an error from here on
    SetPlanOnly = 21,   // SET PLANONLY ON|OFF: statements from here on are prepared, not executed
    Exit = 22,          // EXIT: the end of the script
};
// Types whose execution sends the text to the server.
bool isExecutable(int type);
} // namespace StmtType

// Kinds of the object a statement acts on.
namespace ObjKind {
enum : int {
    None = 0,
    Table = 1,
    Procedure = 2,
    Trigger = 3,
    ExternalFunction = 4,
    Exception = 5,
    Index = 6,
    Domain = 7,
    View = 8,
    Generator = 9,
    Column = 10,
    ProcedureParameter = 11,
    Database = 12,
    PrimaryKey = 14,
    ForeignKey = 15,
    UniqueConstraint = 16,
    CheckConstraint = 17,
    Default = 19,
    Role = 20,
    Package = 21,
};
} // namespace ObjKind

// What a statement does to its object.
namespace Action {
enum : int {
    None = 0,
    Create = 1,
    Alter = 2,
    Drop = 3,
    EmptyBody = 4,
    RestoreBody = 5,
    CreateEmpty = 6,
    EmptyBeforeDrop = 7,
    CommentLine = 10,
    Description = 11,
    Insert = 12,
    Update = 13,
    Delete = 14,
};
// The short text an action adds to an object name in log lines (": create", ...).
QString text(int action);
} // namespace Action

// The terminator written after a statement unless it has its own.
inline const QString DefaultTerminator = QStringLiteral(";\r\n");

// One statement of the script statement list.
class TStatement {
public:
    virtual ~TStatement() = default;

    QStringList lines; // the text without its terminator
    int type = StmtType::Sql;
    QString objName;    // the object the statement acts on
    QString secondName; // the table of a column, the procedure of a parameter
    int kindCode = ObjKind::None;
    int actionCode = Action::None;
    QString terminator = DefaultTerminator;
    QString description; // text carried by a description statement
    int firstLine = 0;   // first line in the last rendering (or the loaded script), from 0
    int sourcePos = 0;   // 1-based column of the first character in the loaded script
    QString sourceName;  // the INPUT file the statement was read from; empty: the script itself
    bool skip = false;   // kept in the list but neither rendered nor executed
    QString error;       // the error text of the last failed execution

    int lineCount() const { return int(lines.size()); }
    QString text() const { return lines.join(QLatin1Char('\n')); }
    void setText(const QString& text);
    // Object name + action text; for a column "TABLE (COLUMN): alter"; the first line without a name.
    QString shortDescription() const;
};

// Splits a text at CR LF, LF or CR.
QStringList splitLines(const QString& text);

// True when the end of an SQL text lies inside a "--" comment: whatever is written after it on the same
// line (a terminator, a comma) would be part of the comment.
bool endsInsideLineComment(const QString& text);

} // namespace qm::comparer
