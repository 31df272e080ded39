#include "ddl/DdlRun.h"

#include "ddl/TSQLParser.h"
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

} // namespace

DdlRun::DdlRun(const core::ConnectionValues& target)
    : m_attachment(fb::Attachment::attach(target.connectParams())),
      m_transaction(std::make_unique<fb::Transaction>(m_attachment, ddlTransactionOptions())) {}

DdlRun::~DdlRun() = default;

bool DdlRun::execute(const QString& text, bool split) {
    m_errorText.clear();
    m_executed = 0;
    QStringList statements;
    if (split) {
        TSQLParser parser;
        parser.setScript(text);
        parser.Parse();
        for (const TScripts& item : parser.Items()) {
            if (!item.Skip)
                statements << item.Text;
        }
    } else {
        statements << text;
    }
    try {
        m_transaction->start();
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
