/*
 * Keeps the script engine's ordered list of owned statements, builds the common statements
 * (comment lines, COMMIT, RECONNECT or CONNECT, COMMENT ON) and renders the list as script text.
 * Every addition passes through AddStatement and then Add: OnStatementCreate may supply the
 * object, and OnStatementAdd may veto it before it joins the list. Render walks the list once,
 * opening and closing a SET TERM block around procedure and trigger bodies and choosing each
 * statement's ending by its type. ReportError counts errors and hands them to OnErrorMessage or to
 * one fallback display shared by all instances.
 */
#include "comparer/TCustomSQLExec.h"

#include "comparer/SqlText.h"
#include "core/Identifiers.h"

#include <cstdio>

namespace qm::comparer {

namespace {

// The fallback display is a function-local static, so it exists from its first use and is shared
// by every instance. Until setDefaultErrorDisplay replaces it, it writes the text to standard
// error.
std::function<void(const QString&)>& defaultErrorDisplay() {
    static std::function<void(const QString&)> display = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    return display;
}

// Appends a text to the target as lines; a final line break ends the last line rather than starting
// an empty one.
void write(QStringList& target, const QString& text) {
    // Only an empty last part of a list with more than one part is dropped, so a text whose only
    // part is empty still adds one line.
    QStringList lines = splitLines(text);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    target << lines;
}

} // namespace

QString commentOnSql(const TStatement& st) {
    using core::quoteIdentifier;
    // Kinds with no entry here, other than Database, give an empty result, and AddDescription then
    // adds nothing.
    static const std::pair<int, const char*> words[] = {
        {ObjKind::Table, "TABLE"},
        {ObjKind::View, "VIEW"},
        {ObjKind::Procedure, "PROCEDURE"},
        {ObjKind::Trigger, "TRIGGER"},
        {ObjKind::ExternalFunction, "EXTERNAL FUNCTION"},
        {ObjKind::Exception, "EXCEPTION"},
        {ObjKind::Index, "INDEX"},
        {ObjKind::Domain, "DOMAIN"},
        {ObjKind::Generator, "GENERATOR"},
        {ObjKind::Role, "ROLE"},
        {ObjKind::Package, "PACKAGE"},
        {ObjKind::Column, "COLUMN"},
        {ObjKind::ProcedureParameter, "PARAMETER"},
    };
    QString target;
    // The database itself has no name in the statement, which reads COMMENT ON DATABASE IS ... .
    if (st.kindCode == ObjKind::Database) {
        target = QStringLiteral("DATABASE");
    } else {
        for (const auto& [kind, word] : words)
            if (kind == st.kindCode)
                target = QLatin1String(word) + QLatin1Char(' ');
        if (target.isEmpty())
            return {};
        // A column or parameter is named after its table or procedure.
        if (st.kindCode == ObjKind::Column || st.kindCode == ObjKind::ProcedureParameter)
            target += quoteIdentifier(st.secondName) + QLatin1Char('.');
        target += quoteIdentifier(st.objName);
    }
    // An empty description writes IS NULL; any other is written as a quoteString literal. Example:
    // kind Column, secondName ORDERS, objName PRICE, description net give COMMENT ON COLUMN
    // ORDERS.PRICE IS net, with both names passed through quoteIdentifier and net through
    // quoteString.
    return QStringLiteral("COMMENT ON ") + target + QStringLiteral(" IS ") +
           (st.description.isEmpty() ? QStringLiteral("NULL") : core::quoteString(st.description));
}

TCustomSQLExec::TCustomSQLExec() = default;
TCustomSQLExec::~TCustomSQLExec() = default;

void TCustomSQLExec::setDefaultErrorDisplay(std::function<void(const QString&)> display) {
    defaultErrorDisplay() = std::move(display);
}

void TCustomSQLExec::Log(const QString& line) const {
    if (OnLogNextLine)
        OnLogNextLine(line);
}

void TCustomSQLExec::ReportError(const QString& text) {
    // The count rises even when no display is set, so ErrorCount covers every report since the
    // last ResetErrors.
    ++m_errorCount;
    if (OnErrorMessage)
        OnErrorMessage(text);
    else if (defaultErrorDisplay())
        defaultErrorDisplay()(text);
}

TStatement* TCustomSQLExec::Add(std::unique_ptr<TStatement> st) {
    // A vetoed statement is destroyed with its unique_ptr when this returns, and neither the list
    // nor m_hasExecutable changes.
    if (OnStatementAdd && !OnStatementAdd(*st))
        return nullptr;
    // m_hasExecutable only turns true here. Delete leaves it as it is, and only Clear sets it back
    // to false.
    if (StmtType::isExecutable(st->type))
        m_hasExecutable = true;
    m_statements.push_back(std::move(st));
    // The returned pointer stays valid while the statement is in the list; Delete and Clear
    // destroy it.
    return m_statements.back().get();
}

TStatement* TCustomSQLExec::AddStatement(const QString& text, int type, const QString& terminator,
                                         const QString& secondName, int actionCode, int kindCode,
                                         const QString& objName) {
    // The factory may return an object of a class derived from TStatement. A null result, or no
    // factory, falls back to a plain TStatement.
    std::unique_ptr<TStatement> st = OnStatementCreate ? OnStatementCreate() : nullptr;
    if (!st)
        st = std::make_unique<TStatement>();
    st->setText(text);
    st->type = type;
    // Comments carry no terminator. For other types an empty terminator takes DefaultTerminator,
    // although Render uses the stored terminator only for the types listed in its first case
    // group.
    st->terminator = type == StmtType::Comment ? QString()
                     : terminator.isEmpty()    ? DefaultTerminator
                                               : terminator;
    st->secondName = secondName;
    st->actionCode = actionCode;
    st->kindCode = kindCode;
    st->objName = objName;
    return Add(std::move(st));
}

TStatement* TCustomSQLExec::AddComment(const QString& text) {
    // Comments go through AddStatement like any other statement, so OnStatementAdd can veto them
    // and the result can be null.
    return AddStatement(text, StmtType::Comment, {}, {}, Action::CommentLine);
}

TStatement* TCustomSQLExec::AddCommit() {
    // The text already ends in its semicolon. Commit falls under the default case in Render, so
    // the text is written as it stands.
    return AddStatement(QStringLiteral("COMMIT WORK;"), StmtType::Commit, {}, {}, Action::None, ObjKind::None,
                        QStringLiteral("COMMIT WORK"));
}

TStatement* TCustomSQLExec::AddReconnect() {
    // With UseRECONNECT the statement is a bare RECONNECT. Otherwise a full CONNECT is built from
    // ConnectOptions, and with no database name nothing is added and null is returned.
    if (IBServerOptions.CompareOptions.UseRECONNECT)
        return AddStatement(QStringLiteral("RECONNECT"), StmtType::Reconnect);
    if (ConnectOptions.DatabaseName.isEmpty())
        return nullptr;
    // Every value is written through quoteString. The USER, PASSWORD and ROLE clauses appear only
    // when their options are set.
    QString text = QStringLiteral("CONNECT ") + core::quoteString(ConnectOptions.DatabaseName);
    if (!ConnectOptions.UserName.isEmpty())
        text += QStringLiteral(" USER ") + core::quoteString(ConnectOptions.UserName);
    if (!ConnectOptions.Password.isEmpty())
        text += QStringLiteral(" PASSWORD ") + core::quoteString(ConnectOptions.Password);
    if (!ConnectOptions.RoleName.isEmpty())
        text += QStringLiteral(" ROLE ") + core::quoteString(ConnectOptions.RoleName);
    return AddStatement(text, StmtType::Connect);
}

TStatement* TCustomSQLExec::AddDescription(int kindCode, const QString& objName, const QString& secondName,
                                           const QString& description) {
    // A throwaway statement lets commentOnSql decide whether the kind has a COMMENT ON form before
    // anything reaches the list or OnStatementAdd.
    TStatement probe;
    probe.kindCode = kindCode;
    probe.objName = objName;
    probe.secondName = secondName;
    probe.description = description;
    const QString text = commentOnSql(probe);
    if (text.isEmpty())
        return nullptr;
    TStatement* st =
        AddStatement(text, StmtType::Description, {}, secondName, Action::Description, kindCode, objName);
    // The description is stored after Add has run, so an OnStatementAdd handler sees it empty. A
    // veto leaves st null, and nothing is set.
    if (st)
        st->description = description;
    return st;
}

void TCustomSQLExec::Delete(int index) {
    // An index outside the list does nothing. m_hasExecutable and m_current are left unchanged
    // either way.
    if (index >= 0 && index < Count())
        m_statements.erase(m_statements.begin() + index);
}

void TCustomSQLExec::Clear() {
    m_statements.clear();
    m_hasExecutable = false;
    m_current = -1;
    // Only the list, the flags and the server options are reset. ConnectOptions, the events and
    // the error count keep their values.
    IBServerOptions = TIBServerOptions();
}

void TCustomSQLExec::Render(QStringList& target, bool positions) {
    // termOpen records whether the text written so far is inside SET TERM ^ ;. This lets bodies
    // end with ^, and the switch back is written only at the next statement that needs ;.
    bool termOpen = false;
    const QString def = DefaultTerminator;
    for (const auto& ptr : m_statements) {
        TStatement& st = *ptr;
        if (st.skip)
            continue;
        const int type = st.type;
        const bool body = type == StmtType::ProcedureBody || type == StmtType::TriggerBody;
        if (body && !termOpen) {
            write(target, QStringLiteral("SET TERM ^ ;"));
            termOpen = true;
        } else if (!body && type != StmtType::Comment && termOpen) {
            write(target, QStringLiteral("SET TERM ; ^"));
            termOpen = false;
        }
        // firstLine is the index in target where the statement's own text starts, after any SET
        // TERM line written for it.
        if (positions)
            st.firstLine = int(target.size());
        // A statement that ends in a "--" comment gets its terminator on the next line.
        const QString trimmed = st.text().trimmed();
        // Comments are only trimmed. Any other text ending inside a "--" comment gets a line
        // break, so the terminator appended next is not swallowed by the comment.
        const QString text = type == StmtType::Comment ? trimmed : closeLineComment(trimmed);
        if (body) {
            write(target, text + QLatin1Char('^'));
        } else if (type == StmtType::Description) {
            write(target, text + QLatin1Char(';'));
        } else if (st.kindCode == ObjKind::View) {
            // A view whose text has one line takes the default terminator at its end. A longer
            // view gets the terminator on a line of its own, which also closes any trailing "--"
            // comment.
            write(target, st.lineCount() == 1 ? text + def : trimmed + QStringLiteral("\r\n") + def);
        } else {
            // The types listed first end with the statement's own terminator, and the second group
            // always ends with the default one. Any other type, such as Commit, is written as it
            // stands.
            switch (type) {
            case StmtType::Connect:
            case StmtType::CreateDatabase:
            case StmtType::SetAutoDdl:
            case StmtType::Sql:
            case StmtType::SetNames:
            case StmtType::SetNamesAfterCharsetChange:
            case StmtType::SetSqlDialect:
            case StmtType::Query:
            case StmtType::ClientCommand:
            case StmtType::SetBail:
            case StmtType::SetPlanOnly:
            case StmtType::Exit:
                write(target, text + st.terminator);
                break;
            case StmtType::Reconnect:
            case StmtType::SetBlobFile:
            case StmtType::BlobInsert:
            case StmtType::BlobUpdate:
            case StmtType::BlobDelete:
                write(target, text + def);
                break;
            default:
                write(target, text);
                break;
            }
        }
        // With GenerateCOMMIT every SQL, body or description statement is followed by a commit.
        // Its ending follows the terminator in force at that point, ^ inside a SET TERM block and
        // ; outside it.
        if (IBServerOptions.CompareOptions.GenerateCOMMIT &&
            (type == StmtType::Sql || body || type == StmtType::Description))
            write(target, termOpen ? QStringLiteral("COMMIT WORK ^") : QStringLiteral("COMMIT WORK;"));
    }
}

} // namespace qm::comparer
