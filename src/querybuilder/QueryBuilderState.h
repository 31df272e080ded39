#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm::querybuilder {

// A table (or view) on the builder's work area: its fields in the server's order, each ticked or not.
struct BuilderTable {
    QString name;
    QStringList fields;
    QList<bool> checked; // one per field
};

// One row of the joins grid: the join keyword, the "De" and "Para" tables and the ON condition.
struct JoinRow {
    QString join;
    QString from;
    QString to;
    QString condition;
    bool operator==(const JoinRow&) const = default;
};

// A pair of fields a join condition compares ("A.X = B.Y"): the qualifiers as written, names unquoted.
struct FieldPair {
    QString leftTable;
    QString leftField;
    QString rightTable;
    QString rightField;
};

// The join keywords of the "Tipo de Junção" column, in the editor's order.
const QStringList& joinKinds();
// The comparison operators of the join dialog, "=" first.
const QStringList& joinOperators();

// What the query builder holds: the tables on the work area in the order they were added, the join
// rows in grid order and the main table; and the SELECT text made of them. Table names are unique on
// the work area.
class QueryBuilderState {
public:
    // Adds a table with its fields, none ticked; false (nothing changes) when it is there already.
    bool addTable(const QString& name, const QStringList& fields);
    // Removes a table and every join row that names it as "De" or "Para".
    void removeTable(const QString& name);
    int tableIndex(const QString& name) const;
    const BuilderTable* table(const QString& name) const;
    const std::vector<BuilderTable>& tables() const { return m_tables; }
    QStringList tableNames() const;
    void setChecked(const QString& table, int field, bool on);
    void setAllChecked(const QString& table, bool on);

    const std::vector<JoinRow>& joins() const { return m_joins; }
    // Appends a row and returns its index.
    int appendJoin(const JoinRow& row = {});
    void setJoin(int row, const JoinRow& value);
    void removeJoin(int row);
    bool joinsPresent() const { return !m_joins.empty(); }

    // The table FROM starts with; it becomes the first table after every change of the table list.
    const QString& mainTable() const { return m_mainTable; }
    void setMainTable(const QString& name) { m_mainTable = name; }

    // The alias a join row's "Para" table gets when that table is in the FROM clause already (the main
    // table, or the "Para" of an earlier row): the name followed by "_" and a number that no other
    // table or alias uses. Empty when the row needs none.
    QString joinAlias(int row) const;
    // The name a join row's "Para" fields are qualified with: its alias, else the table name.
    QString toQualifier(int row) const;

    // The text of the "SQL" tab: SELECT, the ticked fields one per line, FROM, then either the main
    // table and one line per join row, or every table. Names are quoted where they need it.
    QString buildSelectText() const;
    // Why the server could not run that text, in the user's language, one entry per reason; empty
    // when the state makes a runnable statement.
    QStringList problems() const;

private:
    void refreshMainTable();
    // The alias of every join row (empty where none is needed).
    QStringList aliases() const;

    std::vector<BuilderTable> m_tables;
    std::vector<JoinRow> m_joins;
    QString m_mainTable;
};

// "DE.FIELD op PARA.FIELD" with each part quoted where it needs it; a part whose field is empty is
// left empty (only the operator and blanks remain).
QString buildJoinCondition(const QString& fromTable, const QString& fromField, const QString& op,
                           const QString& toTable, const QString& toField);
// The join dialog's list entry for a condition: the condition itself for the first entry, else
// preceded by " AND " or " OR ".
QString joinListEntry(const QString& condition, bool firstEntry, bool useAnd);

// The qualified fields a condition compares, paired in the order they appear; unquoted names are
// taken in upper case, quoted ones as written.
QList<FieldPair> conditionFieldPairs(const QString& condition);

} // namespace qm::querybuilder
