#pragma once

#include "tables/CaptionedTableModel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace fb {
class Statement;
class Transaction;
} // namespace fb

namespace qm::tables {

// What an index is: everything its CREATE INDEX (and its ALTER INDEX and COMMENT ON) state.
struct IndexDefinition {
    QString name;
    QString table;
    bool unique = false;
    bool inactive = false;
    bool descending = false;
    QStringList fields; // a field index's segments, in order
    QString expression; // an expression index's COMPUTED BY source, as the server keeps it
    QString description;

    friend bool operator==(const IndexDefinition&, const IndexDefinition&) = default;
};

// The change state of a row: nothing to do, dropped and created again, or only its active flag.
enum class IndexStatus { Unchanged = 0, Changed = 1, ActiveOnly = 2 };

// One row of the indexes window.
struct IndexRow {
    IndexDefinition index;                // as shown and edited
    std::optional<IndexDefinition> saved; // as the database holds it; none for a row not yet created
    std::optional<double> statistics;     // the stored selectivity
    QString constraintName;               // the key the index backs, if any
    QString constraintType;               // PRIMARY KEY, UNIQUE or FOREIGN KEY

    bool isNew() const { return !saved; }
    bool backsKey() const { return !constraintName.isEmpty(); }
    // The name under which the index exists in the database (empty for a new row).
    QString originalName() const { return saved ? saved->name : QString(); }
    // Derived from what differs from the database: a change of anything but the active flag makes the
    // index be dropped and created again; the active flag alone is an ALTER INDEX.
    IndexStatus status() const;
};

// "CREATE [UNIQUE] [DESCENDING] INDEX name" CR "ON table (F1,F2);" or "ON table COMPUTED BY (expr);",
// names quoted where they must be.
QString createIndexText(const IndexDefinition& index);
// The lines of a row in the compile script: DROP and CREATE, or ALTER INDEX, each group followed by an
// empty line; a created index that is inactive is made so, and a recreated one keeps its comment.
QStringList indexScriptLines(const IndexRow& row);
// "DROP INDEX name" (no terminator), as a delete of a row runs it.
QString dropIndexStatement(const QString& name);
// Why the row's index cannot be changed or dropped (it backs a key); empty when it can.
QString keyIndexRefusal(const IndexRow& row);

// Reads indexes from the system tables with statements prepared once.
class IndexReader {
public:
    explicit IndexReader(fb::Transaction& transaction);
    ~IndexReader();
    // The user index of that name; none when there is none.
    std::optional<IndexRow> read(const QString& name);
    // Every user index of the database, keyed by name, read with two statements (the same rows read()
    // gives one by one).
    QHash<QString, IndexRow> readAll();

private:
    fb::Transaction& m_transaction;
    std::unique_ptr<fb::Statement> m_index;
    std::unique_ptr<fb::Statement> m_segments;
};

// The rows of the indexes window: the indexes opened from the explorer and the new ones, edited in
// place. An index that backs a key refuses every change (refused() tells why).
class IndexList : public CaptionedTableModel {
    Q_OBJECT
public:
    enum Column { Name, Table, Unique, Active, Descending, Statistics, Fields, ColumnCount };

    explicit IndexList(QObject* parent = nullptr);

    int size() const { return int(m_rows.size()); }
    const IndexRow& at(int row) const { return m_rows[size_t(row)]; }
    // The row of the index of that name in the database; -1 when it is not listed.
    int find(const QString& originalName) const;
    // Adds a row read from the database (or returns the row that lists it already).
    int add(const IndexRow& row);
    // Appends a new index "_IDX", active, not unique; returns its row.
    int addNew();
    void remove(int row);

    // Edits, refused (false, refused() emitted) for an index that backs a key.
    bool setExpression(int row, const QString& expression);
    // The picker's fields; a field list replaces an expression.
    bool setFields(int row, const QStringList& fields);

    bool hasPendingChanges() const;
    // The compile script: every row's lines, joined by CR LF.
    QString script() const;
    // After a compile the user saved: every row is what the database now holds.
    void markSaved();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void refused(const QString& message);
    // Something pending appeared or went away.
    void pendingChanged();

private:
    bool editable(int row);
    void changed(int row);
    // Lists every row under its original name again (after rows moved or were saved).
    void reindex();

    std::vector<IndexRow> m_rows;
    QHash<QString, int> m_byName; // rows that exist in the database, by their original name
};

} // namespace qm::tables
