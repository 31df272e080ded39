#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::comparer {

// Codes the comparer gives the statements of a difference script: statement type, action and object
// kind, the same numbers the script engine's statement list uses.
namespace out {
enum Type : int {
    Connect = 0,
    Reconnect = 1,
    SetAutoDdl = 3,
    Sql = 6,
    Comment = 7,
    ProcedureBody = 8,
    TriggerBody = 9,
    SetNames = 10,
    SetNamesAfterCharsetChange = 11,
    SetSqlDialect = 12,
    Description = 13,
};
enum Action : int {
    NoAction = 0,
    Create = 1,
    Alter = 2,
    Drop = 3,
    EmptyBody = 4,
    RestoreBody = 5,
    CreateEmpty = 6,
    EmptyBeforeDrop = 7,
    CommentLine = 10,
    DescriptionAction = 11,
};
enum Kind : int {
    NoKind = 0,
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
    Role = 20,
};
} // namespace out

// One statement the comparer produced.
struct OutStatement {
    QString text;
    int type = out::Sql;
    int action = out::NoAction;
    int kind = out::NoKind;
    QString name;
    QString secondName;
    QString description; // the text a description statement carries
};

// Where the comparer writes its script. The comparer only appends; the owner renders or executes.
class ScriptOut {
public:
    virtual ~ScriptOut() = default;
    virtual void add(const OutStatement& statement) = 0;
    virtual void insert(int index, const OutStatement& statement) = 0;
    virtual int count() const = 0;
    virtual void clear() = 0;

    void add(const QString& text, int type, int action = out::NoAction, int kind = out::NoKind,
             const QString& name = {}, const QString& secondName = {}) {
        add(OutStatement{text, type, action, kind, name, secondName});
    }
    void comment(const QString& text) { add(text, out::Comment, out::CommentLine); }
};

// The list the comparer builds before it hands the statements to the script engine.
class ScriptBuffer : public ScriptOut {
public:
    void add(const OutStatement& statement) override { m_statements.push_back(statement); }
    void insert(int index, const OutStatement& statement) override {
        m_statements.insert(m_statements.begin() + index, statement);
    }
    int count() const override { return int(m_statements.size()); }
    void clear() override { m_statements.clear(); }
    const std::vector<OutStatement>& statements() const { return m_statements; }
    // True when anything besides comments and the header statements is in the list.
    bool hasWork() const;

private:
    std::vector<OutStatement> m_statements;
};

} // namespace qm::comparer
