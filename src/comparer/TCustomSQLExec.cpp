#include "comparer/TCustomSQLExec.h"

#include <QRegularExpression>
#include <cstdio>

namespace qm::comparer {

namespace {

std::function<void(const QString&)>& defaultErrorDisplay() {
    static std::function<void(const QString&)> display = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    return display;
}

// Appends a text to the target as lines; a final line break ends the last line rather than starting
// an empty one.
void write(QStringList& target, const QString& text) {
    QStringList lines = splitLines(text);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    target << lines;
}

} // namespace

QString sqlName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString sqlString(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString commentOnSql(const TStatement& st) {
    QString target;
    switch (st.kindCode) {
    case ObjKind::Database:
        target = QStringLiteral("DATABASE");
        break;
    case ObjKind::Table:
        target = QStringLiteral("TABLE ") + sqlName(st.objName);
        break;
    case ObjKind::View:
        target = QStringLiteral("VIEW ") + sqlName(st.objName);
        break;
    case ObjKind::Procedure:
        target = QStringLiteral("PROCEDURE ") + sqlName(st.objName);
        break;
    case ObjKind::Trigger:
        target = QStringLiteral("TRIGGER ") + sqlName(st.objName);
        break;
    case ObjKind::ExternalFunction:
        target = QStringLiteral("EXTERNAL FUNCTION ") + sqlName(st.objName);
        break;
    case ObjKind::Exception:
        target = QStringLiteral("EXCEPTION ") + sqlName(st.objName);
        break;
    case ObjKind::Index:
        target = QStringLiteral("INDEX ") + sqlName(st.objName);
        break;
    case ObjKind::Domain:
        target = QStringLiteral("DOMAIN ") + sqlName(st.objName);
        break;
    case ObjKind::Generator:
        target = QStringLiteral("GENERATOR ") + sqlName(st.objName);
        break;
    case ObjKind::Role:
        target = QStringLiteral("ROLE ") + sqlName(st.objName);
        break;
    case ObjKind::Column:
        target = QStringLiteral("COLUMN ") + sqlName(st.secondName) + QLatin1Char('.') + sqlName(st.objName);
        break;
    case ObjKind::ProcedureParameter:
        target =
            QStringLiteral("PARAMETER ") + sqlName(st.secondName) + QLatin1Char('.') + sqlName(st.objName);
        break;
    default:
        return {};
    }
    return QStringLiteral("COMMENT ON ") + target + QStringLiteral(" IS ") +
           (st.description.isEmpty() ? QStringLiteral("NULL") : sqlString(st.description));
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
    ++m_errorCount;
    if (OnErrorMessage)
        OnErrorMessage(text);
    else if (defaultErrorDisplay())
        defaultErrorDisplay()(text);
}

TStatement* TCustomSQLExec::Add(std::unique_ptr<TStatement> st) {
    if (OnStatementAdd && !OnStatementAdd(*st))
        return nullptr;
    if (StmtType::isExecutable(st->type))
        m_hasExecutable = true;
    m_statements.push_back(std::move(st));
    return m_statements.back().get();
}

TStatement* TCustomSQLExec::AddStatement(const QString& text, int type, const QString& terminator,
                                         const QString& secondName, int actionCode, int kindCode,
                                         const QString& objName) {
    std::unique_ptr<TStatement> st = OnStatementCreate ? OnStatementCreate() : nullptr;
    if (!st)
        st = std::make_unique<TStatement>();
    st->setText(text);
    st->type = type;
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
    return AddStatement(text, StmtType::Comment, {}, {}, Action::CommentLine);
}

TStatement* TCustomSQLExec::AddCommit() {
    return AddStatement(QStringLiteral("COMMIT WORK;"), StmtType::Commit, {}, {}, Action::None, ObjKind::None,
                        QStringLiteral("COMMIT WORK"));
}

TStatement* TCustomSQLExec::AddReconnect() {
    if (IBServerOptions.CompareOptions.UseRECONNECT)
        return AddStatement(QStringLiteral("RECONNECT"), StmtType::Reconnect);
    if (ConnectOptions.DatabaseName.isEmpty())
        return nullptr;
    QString text = QStringLiteral("CONNECT ") + sqlString(ConnectOptions.DatabaseName);
    if (!ConnectOptions.UserName.isEmpty())
        text += QStringLiteral(" USER ") + sqlString(ConnectOptions.UserName);
    if (!ConnectOptions.Password.isEmpty())
        text += QStringLiteral(" PASSWORD ") + sqlString(ConnectOptions.Password);
    if (!ConnectOptions.RoleName.isEmpty())
        text += QStringLiteral(" ROLE ") + sqlString(ConnectOptions.RoleName);
    return AddStatement(text, StmtType::Connect);
}

TStatement* TCustomSQLExec::AddDescription(int kindCode, const QString& objName, const QString& secondName,
                                           const QString& description) {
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
    if (st)
        st->description = description;
    return st;
}

void TCustomSQLExec::Delete(int index) {
    m_statements.erase(m_statements.begin() + index);
}

void TCustomSQLExec::Clear() {
    m_statements.clear();
    m_hasExecutable = false;
    m_current = -1;
    IBServerOptions = TIBServerOptions();
}

void TCustomSQLExec::Render(QStringList& target, bool positions) {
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
        if (positions)
            st.firstLine = int(target.size());
        const QString text = st.text().trimmed();
        if (body) {
            write(target, text + QLatin1Char('^'));
        } else if (type == StmtType::Description) {
            write(target, text + QLatin1Char(';'));
        } else if (st.kindCode == ObjKind::View) {
            write(target, st.lineCount() == 1 ? text + def : text + QStringLiteral("\r\n") + def);
        } else {
            switch (type) {
            case StmtType::Connect:
            case StmtType::CreateDatabase:
            case StmtType::SetAutoDdl:
            case StmtType::Sql:
            case StmtType::SetNames:
            case StmtType::SetNamesAfterCharsetChange:
            case StmtType::SetSqlDialect:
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
        if (IBServerOptions.CompareOptions.GenerateCOMMIT &&
            (type == StmtType::Sql || body || type == StmtType::Description))
            write(target, termOpen ? QStringLiteral("COMMIT WORK ^") : QStringLiteral("COMMIT WORK;"));
    }
}

} // namespace qm::comparer
