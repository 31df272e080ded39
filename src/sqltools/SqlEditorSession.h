#pragma once

#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "sqltools/TValores.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace qm::sqltools {

// The kind name the editor acts on: "SELECT", "UPDATE", "INSERT", "DELETE", "EXECUTE", "CREATE" (any
// DDL), "EXECUTEBLOCK" or "DESCONHECIDO".
QString statementKindName(fb::StatementKind kind);

// The "Campos da Consulta" text: the field names one per line, every line but the last ending in ",".
QString fieldListText(const std::vector<fb::Column>& columns);

// The statement as the server takes it: a ";" typed at its end (as in a script) is left out.
QString withoutTerminator(const QString& sql);

// What preparing a statement told about it.
struct StatementInfo {
    QString kindName;
    fb::StatementKind kind = fb::StatementKind::Unknown;
    NamedParameters parameters;
    QString plan;
    bool hasCursor = false;  // its rows go to the result grid
    bool hasOutputs = false; // an output row without a cursor (EXECUTE PROCEDURE, EXECUTE BLOCK)
};

// The SQL editor's work on one database: its own transaction on the attachment, the statement that
// classifies and runs what the user typed, the last-run-was-query rule of commit and rollback, and the
// names for highlighting and completion. classify() and execute() may run on a worker thread while the
// window stays responsive; cancel() stops them from any thread.
class SqlEditorSession {
public:
    explicit SqlEditorSession(const fb::Attachment& attachment);
    ~SqlEditorSession();

    const fb::Attachment& attachment() const { return m_attachment; }
    fb::Transaction& transaction() { return *m_transaction; }
    void startTransaction();

    // Prepares the statement (":NAME" parameters become markers) and reads its kind and plan.
    StatementInfo classify(const QString& sql);
    // The plan of a statement, nothing executed.
    QString planOf(const QString& sql);
    // Runs a classified statement that is not shown in the grid; returns the lines for Messages.
    QStringList execute(const StatementInfo& info, const std::vector<fb::Value>& values);

    // A query's rows are shown: commit and rollback are refused until another statement ran.
    void setQueryShown() { m_lastRunWasQuery = true; }
    bool lastRunWasQuery() const { return m_lastRunWasQuery; }
    // False when refused because the last run was a query.
    bool commit();
    bool rollback();

    // Asks the server to stop the statement classify() or execute() is running now. Nothing is sent
    // when none runs, so that a late request cannot stop the next statement.
    void cancel() const;
    // Asks the server to stop whatever runs on the attachment (the grid's reading, too).
    void cancelAny() const { m_attachment.cancelOperation(); }

    // Tables, views, procedures, user triggers and generators, trimmed, sorted by name.
    QStringList readObjectNames();
    // The columns of a table or view in position order, read once per name and then kept.
    QStringList tableColumns(const QString& table);
    // The columns already read (without asking the server), empty when not yet read.
    QStringList cachedTableColumns(const QString& table) const;

private:
    fb::Attachment m_attachment;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Statement> m_statement;
    bool m_lastRunWasQuery = false;
    std::atomic<bool> m_busy = false;
    mutable QMutex m_columnsMutex;
    QHash<QString, QStringList> m_columns;
};

} // namespace qm::sqltools
