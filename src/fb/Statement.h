#pragma once

#include "fb/Attachment.h"
#include "fb/Column.h"
#include "fb/Value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace fb {

enum class StatementKind {
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    ExecProcedure,
    ExecuteBlock,
    DDL,
    SetGenerator,
    Savepoint,
    TransactionControl,
    Unknown
};

struct AffectedRows {
    qint64 selected = 0;
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 deleted = 0;
};

namespace detail {
struct Sqlda;
}

// One DSQL statement of an attachment, executed in the given transaction (started on demand). A prepared
// statement may be executed many times, in that transaction after it was committed too.
class Statement {
public:
    explicit Statement(Transaction& transaction);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare(const QString& sql);
    bool isPrepared() const { return m_handle != 0; }
    const QString& sql() const { return m_sql; }
    StatementKind kind() const { return m_kind; }
    // True when execute() opens a cursor whose rows fetch() reads.
    bool hasCursor() const { return m_hasCursor; }
    // The plan the optimizer chose, as the server writes it (without leading line breaks).
    QString plan() const;

    const std::vector<Column>& columns() const { return m_columns; }
    const std::vector<Column>& parameters() const { return m_parameters; }
    // Index of the column with that alias (or name), -1 when there is none.
    int columnIndex(const QString& name) const;

    void setParameter(int index, const Value& value);
    void setParameters(const std::vector<Value>& values);

    // Executes with the parameters set. A statement with a cursor is then read with fetch(); EXECUTE
    // PROCEDURE (and EXECUTE BLOCK without SUSPEND) leaves its output row ready to read at once.
    void execute();
    void execute(const std::vector<Value>& values);
    // Reads the next row of the cursor; false at the end of the data.
    bool fetch();
    // Reads up to max rows, decoded.
    std::vector<std::vector<Value>> fetchRows(int max);
    void closeCursor();
    bool hasRow() const { return m_hasRow; }

    // The current row.
    bool isNull(int column) const;
    Value value(int column) const;
    Value value(const QString& name) const;
    std::vector<Value> row() const;
    // Appends the canonical text of a column (nothing for NULL) as UTF-8; no intermediate objects.
    void appendText(int column, std::string& out) const;

    AffectedRows affectedRows() const;
    Transaction& transaction() const { return *m_transaction; }

private:
    void free();
    void describe();
    void bindParameters();
    QByteArray sqlInfo(char item) const;

    Transaction* m_transaction;
    std::shared_ptr<detail::DbHandle> m_db;
    isc_stmt_handle m_handle = 0;
    QString m_sql;
    StatementKind m_kind = StatementKind::Unknown;
    bool m_hasCursor = false;
    bool m_cursorOpen = false;
    bool m_hasRow = false;
    std::vector<Column> m_columns;
    std::vector<Column> m_parameters;
    std::vector<Value> m_values;
    std::vector<QByteArray> m_inBuffers;
    std::unique_ptr<detail::Sqlda> m_out;
    std::unique_ptr<detail::Sqlda> m_in;
};

// Runs a query in the transaction and returns the text of one column of every row, trimmed (NULL as an
// empty text): the lists of names the windows read from the system tables.
QStringList queryStrings(Transaction& transaction, const QString& sql, const std::vector<Value>& params = {},
                         int column = 0);

} // namespace fb
