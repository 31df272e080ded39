#include "ddl/DdlRun.h"

#include "comparer/TCustomSQLExec.h"
#include "comparer/TFBScriptParser.h"
#include "fb/Error.h"
#include "fb/Statement.h"

namespace qm::ddl {

QString errorDisplayText(const QString& message) {
    const qsizetype colon = message.indexOf(u':');
    const qsizetype lineEnd = message.indexOf(u'\n');
    if (colon < 0 || (lineEnd >= 0 && lineEnd < colon))
        return message.trimmed();
    return message.mid(colon + 1).trimmed();
}

namespace {

fb::TransactionOptions ddlTransactionOptions() {
    fb::TransactionOptions options;
    options.isolation = fb::Isolation::ReadCommitted;
    // A conflict with another transaction (an object in use, a metadata change not yet committed) is
    // reported at once instead of freezing the dialog while it waits.
    options.wait = false;
    return options;
}

// Where the line of a statement starts in the text: lines end at CR LF, LF or a lone CR, as the reader
// counts them.
qsizetype lineStart(const QString& text, int line) {
    qsizetype pos = 0;
    for (int l = 0; l < line && pos < text.size(); ++l) {
        while (pos < text.size() && text[pos] != u'\n' && text[pos] != u'\r')
            ++pos;
        if (pos < text.size() && text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
            ++pos;
        ++pos;
    }
    return pos;
}

// The statement's text as it stands in the script: the reader hands its lines over joined by LF, which
// would change a CR LF inside a quoted text (a default value, a description) into another value.
QString writtenText(const QString& script, const comparer::TStatement& st) {
    const qsizetype start = lineStart(script, st.firstLine) + st.sourcePos - 1;
    qsizetype pos = start;
    for (int i = 0; i < st.lineCount(); ++i) {
        pos += st.lines[i].size();
        if (i + 1 < st.lineCount())
            pos += script.mid(pos, 2) == QLatin1String("\r\n") ? 2 : 1;
    }
    const QString written = script.mid(start, pos - start);
    return comparer::splitLines(written) == st.lines ? written : st.text();
}

} // namespace

bool splitDdlStatements(const QString& text, QStringList& statements, QString& error) {
    using namespace comparer;
    statements.clear();
    error.clear();
    TFBScriptParser parser;
    parser.parse(text);
    if (!parser.errors().empty()) {
        error = parser.errors().front().text();
        return false;
    }
    for (const TStatement& st : parser.statements()) {
        switch (st.type) {
        case StmtType::Sql:
        case StmtType::ProcedureBody:
        case StmtType::TriggerBody:
        case StmtType::Query:
            statements << writtenText(text, st);
            break;
        case StmtType::Description:
            // COMMENT ON as written; the older DESCRIBE as the COMMENT ON the server knows.
            statements << (st.text().startsWith(QLatin1String("COMMENT"), Qt::CaseInsensitive)
                               ? writtenText(text, st)
                               : commentOnSql(st));
            break;
        case StmtType::Connect:
        case StmtType::Reconnect:
        case StmtType::CreateDatabase:
        case StmtType::SetBlobFile:
        case StmtType::BlobInsert:
        case StmtType::BlobUpdate:
        case StmtType::BlobDelete:
            // The text runs on the database the dialog was opened for, without a blob data file.
            error = QStringLiteral("Line:%1 Pos:%2: not possible here: %3")
                        .arg(st.firstLine + 1)
                        .arg(st.sourcePos)
                        .arg(st.lines.value(0));
            statements.clear();
            return false;
        default: // client settings: nothing for the server
            break;
        }
    }
    return true;
}

DdlRun::DdlRun(const core::ConnectionValues& target)
    : m_attachment(fb::Attachment::attach(target.connectParams())),
      m_transaction(std::make_unique<fb::Transaction>(m_attachment, ddlTransactionOptions())) {}

DdlRun::~DdlRun() = default;

bool DdlRun::execute(const QString& text, bool split) {
    m_errorText.clear();
    m_executed = 0;
    QStringList statements;
    QString splitError;
    const bool readable = !split || splitDdlStatements(text, statements, splitError);
    if (!split)
        statements << text;
    try {
        m_transaction->start();
        if (!readable) {
            m_errorText = splitError;
            return false;
        }
        for (const QString& sql : std::as_const(statements)) {
            m_transaction->executeImmediate(sql);
            ++m_executed;
        }
    } catch (const fb::Error& error) {
        m_errorText = errorDisplayText(error.message());
        return false;
    }
    return true;
}

QStringList DdlRun::tableNames() {
    return fb::queryStrings(*m_transaction,
                            QStringLiteral("SELECT RDB$RELATION_NAME AS TABLENAME FROM RDB$RELATIONS\n"
                                           "WHERE RDB$FLAGS = 1\n"
                                           "ORDER BY RDB$RELATION_NAME"));
}

bool DdlRun::commit() {
    try {
        m_transaction->commit();
    } catch (const fb::Error& error) {
        m_errorText = errorDisplayText(error.message());
        return false;
    }
    return true;
}

void DdlRun::rollback() {
    if (m_transaction->isActive())
        m_transaction->rollback();
}

bool DdlRun::isActive() const {
    return m_transaction->isActive();
}

bool runAndCommit(const core::ConnectionValues& target, const QString& ddlText, bool split,
                  QString* errorText) {
    try {
        DdlRun run(target);
        const bool ok = run.execute(ddlText, split) && run.commit();
        if (errorText)
            *errorText = run.errorText();
        return ok;
    } catch (const fb::Error& e) {
        if (errorText)
            *errorText = e.message();
        return false;
    }
}

} // namespace qm::ddl
