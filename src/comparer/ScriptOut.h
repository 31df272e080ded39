#pragma once

#include "comparer/TStatement.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::comparer {

// The comparer's names for the script engine's statement codes (type, action and object kind): one
// set of numbers, defined with the statement list.
namespace out {
using namespace StmtType;
using namespace ObjKind;
using Action::Alter;
using Action::CommentLine;
using Action::Create;
using Action::CreateEmpty;
using Action::Drop;
using Action::EmptyBeforeDrop;
using Action::EmptyBody;
using Action::RestoreBody;
inline constexpr int NoAction = Action::None;
inline constexpr int NoKind = ObjKind::None;
inline constexpr int DescriptionAction = Action::Description;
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
    // A comment that tells of a difference the script does not change (it still counts as one).
    bool difference = false;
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
    // A comment on a difference the script leaves: what differs and why it is not changed.
    void differenceComment(const QString& text) {
        OutStatement st{text, out::Comment, out::CommentLine};
        st.difference = true;
        add(st);
    }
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
    // True when the list holds work or tells of a difference it leaves: the databases differ.
    bool hasDifferences() const;

private:
    std::vector<OutStatement> m_statements;
};

} // namespace qm::comparer
