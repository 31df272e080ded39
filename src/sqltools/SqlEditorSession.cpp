/*
 * Serves the SQL editor over one attachment and a transaction the session owns. classify prepares
 * a statement and keeps it, execute runs that kept statement and turns its outcome into message
 * lines, and commit and rollback drop it before ending the transaction. So classify must succeed
 * before each execute. A busy flag, set by a guard around these server calls, lets cancel reach
 * the server only while one is running. Object names and table columns are read in short
 * read-committed transactions of their own, and columns are cached per upper-cased table name
 * under a mutex.
 */
#include "sqltools/SqlEditorSession.h"

#include "fb/Error.h"
#include "sqltools/ObjectNames.h"

#include <QMutexLocker>
#include <QPointer>

namespace qm::sqltools {

// Gives the names that execute compares against. Both select forms map to SELECT, DDL and SET
// GENERATOR both map to CREATE, and every other kind, TransactionControl included, maps to
// DESCONHECIDO.
QString statementKindName(fb::StatementKind kind) {
    using K = fb::StatementKind;
    switch (kind) {
    case K::Select:
    case K::SelectForUpdate:
        return QStringLiteral("SELECT");
    case K::Update:
        return QStringLiteral("UPDATE");
    case K::Insert:
        return QStringLiteral("INSERT");
    case K::Delete:
        return QStringLiteral("DELETE");
    case K::ExecProcedure:
        return QStringLiteral("EXECUTE");
    case K::DDL:
    case K::SetGenerator:
        return QStringLiteral("CREATE");
    case K::ExecuteBlock:
        return QStringLiteral("EXECUTEBLOCK");
    default:
        return QStringLiteral("DESCONHECIDO");
    }
}

// Uses a column's alias when it has one, otherwise its name, joined by comma and newline: ID plus
// NAME aliased N gives "ID,\nN".
QString fieldListText(const std::vector<fb::Column>& columns) {
    QStringList names;
    for (const fb::Column& c : columns)
        names << (c.alias.isEmpty() ? c.name : c.alias);
    return names.join(QStringLiteral(",\n"));
}

SqlEditorSession::SqlEditorSession(const fb::Attachment& attachment)
    : m_attachment(attachment), m_transaction(std::make_unique<fb::Transaction>(attachment)) {}

SqlEditorSession::~SqlEditorSession() {
    // The statement was made on the session's transaction and is released here, before any member
    // is destroyed.
    m_statement.reset();
}

void SqlEditorSession::startTransaction() {
    if (!m_transaction->isActive())
        m_transaction->start();
}

// Strips trailing whitespace, then one semicolon: "SELECT 1; \n" becomes "SELECT 1", and "a;;"
// becomes "a;".
QString withoutTerminator(const QString& sql) {
    QString text = sql;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.endsWith(u';'))
        text.chop(1);
    return text;
}

namespace {

// Marks the session busy while a server call of the user's statement runs.
class BusyGuard {
public:
    explicit BusyGuard(std::atomic<bool>& busy) : m_busy(busy) { m_busy = true; }
    ~BusyGuard() { m_busy = false; }

private:
    std::atomic<bool>& m_busy;
};

} // namespace

void SqlEditorSession::cancel() const {
    // Does nothing unless classify or execute is inside its guarded server call.
    if (m_busy)
        m_attachment.cancelOperation();
}

StatementInfo SqlEditorSession::classify(const QString& sql) {
    // The guard's destructor clears the flag on return and also when prepare or execute throws.
    BusyGuard busy(m_busy);
    StatementInfo info;
    info.parameters = convertNamedParameters(withoutTerminator(sql));
    // The old statement is dropped first, so if prepare throws, none is kept and execute will
    // throw.
    m_statement.reset();
    auto statement = std::make_unique<fb::Statement>(*m_transaction);
    statement->prepare(info.parameters.sql);
    info.kind = statement->kind();
    info.kindName = statementKindName(info.kind);
    info.hasCursor = statement->hasCursor();
    // Outputs without a cursor, such as a procedure's returned values, are what execute prints as
    // "name = value" lines.
    info.hasOutputs = !statement->hasCursor() && !statement->columns().empty();
    try {
        info.plan = statement->plan();
    } catch (const fb::Error&) {
        // Statements without a plan (DDL, EXECUTE PROCEDURE) simply have none.
    }
    // The statement is kept only after prepare has succeeded, and execute runs this one.
    m_statement = std::move(statement);
    return info;
}

QString SqlEditorSession::planOf(const QString& sql) {
    return classify(sql).plan;
}

QStringList SqlEditorSession::execute(const StatementInfo& info, const std::vector<fb::Value>& values) {
    // Fails when no classify has succeeded since the last commit or rollback, because both drop
    // the statement.
    if (!m_statement)
        throw fb::Error(QStringLiteral("No statement was prepared"));
    using K = fb::StatementKind;
    BusyGuard busy(m_busy);
    if (info.kind == K::TransactionControl)
        throw fb::Error(QStringLiteral("COMMIT e ROLLBACK não são executados pelo editor: use \"Gravar "
                                       "Transação\" ou \"Cancelar Transação\"."));
    m_statement->execute(values);
    QStringList lines;
    const QString kind = info.kindName;
    // One message line per kind. Statements with outputs get one line per column, with a header
    // first for EXECUTE, e.g. "TOTAL = 5".
    if (kind == QLatin1String("UPDATE")) {
        lines << QStringLiteral("Registro(s) atualizado(s) com sucesso!");
    } else if (kind == QLatin1String("INSERT")) {
        lines << QStringLiteral("Registro(s) inserido(s) com sucesso!");
    } else if (kind == QLatin1String("DELETE")) {
        lines << QStringLiteral("Registro(s) deletado(s) com sucesso!");
    } else if (info.hasOutputs) {
        if (kind == QLatin1String("EXECUTE"))
            lines << QStringLiteral("------ Resultado da execução do procedimento -------");
        const auto& columns = m_statement->columns();
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString name = columns[i].alias.isEmpty() ? columns[i].name : columns[i].alias;
            lines << name + QStringLiteral(" = ") + m_statement->value(int(i)).toString();
        }
    } else if (kind == QLatin1String("EXECUTE")) {
        lines << QStringLiteral("------ Resultado da execução do procedimento -------");
    } else {
        lines << QStringLiteral("SQL Executado com Sucesso!");
    }
    m_lastRunWasQuery = false;
    return lines;
}

bool SqlEditorSession::commit() {
    // Refused, returning false, while the last run is marked as a query. execute clears that mark.
    if (m_lastRunWasQuery)
        return false;
    // Starting first makes sure there is an active transaction to end. The kept statement is
    // dropped before the transaction ends.
    startTransaction();
    m_statement.reset();
    m_transaction->commit();
    return true;
}

bool SqlEditorSession::rollback() {
    if (m_lastRunWasQuery)
        return false;
    startTransaction();
    m_statement.reset();
    if (m_transaction->isActive())
        m_transaction->rollback();
    return true;
}

QStringList SqlEditorSession::readObjectNames() {
    return sqltools::readObjectNames(m_attachment);
}

QStringList SqlEditorSession::tableColumns(const QString& table) {
    // The cache key is the typed text upper-cased, quotes included.
    const QString key = table.toUpper();
    {
        // The lock covers only the lookup, so the server query below runs without holding it.
        QMutexLocker lock(&m_columnsMutex);
        auto it = m_columns.constFind(key);
        if (it != m_columns.constEnd())
            return *it;
    }
    fb::Transaction tr(m_attachment, {fb::Isolation::ReadCommitted, true, 0, true});
    const QString sql =
        QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                       "ORDER BY RDB$FIELD_POSITION");
    // A name typed in quotes keeps its case; an unquoted one is stored in upper case.
    QString name = table;
    // A quoted name loses its quotes and un-doubles inner ones: "My""T" becomes My"T. Anything
    // else is upper-cased, so abc becomes ABC, and a lone quote character stays as it is.
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else
        name = name.toUpper();
    const QStringList columns = fb::queryStrings(tr, sql, {fb::Value(name)});
    tr.commit();
    QMutexLocker lock(&m_columnsMutex);
    // Even an empty result is cached, so an unknown table is not queried again.
    m_columns.insert(key, columns);
    return columns;
}

// Never queries: a table that tableColumns has not read yet gives an empty list.
QStringList SqlEditorSession::cachedTableColumns(const QString& table) const {
    QMutexLocker lock(&m_columnsMutex);
    return m_columns.value(table.toUpper());
}

} // namespace qm::sqltools
