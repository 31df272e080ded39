/*
 * Builds the SQL the grid runs against one table. readGridTableInfo reads the primary key,
 * computed and NOT NULL columns from the system tables. The other functions turn that key, or the
 * row address when there is no key, into SELECT, UPDATE, INSERT, DELETE and refresh statements.
 * Every value travels as a positional parameter whose place in GridStatement::params matches its
 * question mark: assigned values first in column order, then key values in key-column order. Names
 * pass through identifier, which quotes them when needed but leaves RDB$DB_KEY bare.
 */
#include "core/GridSql.h"

#include "core/Identifiers.h"
#include "fb/Statement.h"

namespace qm::core {

namespace {

// A name for the statements; the row address is a pseudo column, never quoted.
QString identifier(const QString& name) {
    // quoteIdentifier would wrap RDB$DB_KEY in quotes, since it is in the reserved word list, so
    // the pseudo column is written bare here and only here.
    return name == DbKeyName ? name : quoteIdentifier(name);
}

// Joins one "name = ?" per key column with AND; keys A and B give "A = ? AND B = ?", and the
// caller's key values must follow in that order. An empty list gives an empty string.
QString keyCondition(const QStringList& keyColumns, const QString& prefix = {}) {
    QStringList parts;
    for (const QString& key : keyColumns)
        parts << prefix + identifier(key) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

GridTableInfo readGridTableInfo(fb::Transaction& transaction, const QString& table) {
    GridTableInfo info;
    info.table = table;
    fb::Statement keys(transaction);
    // TRIM strips the padding of the fixed-length name columns. Segments are ordered by position,
    // so keyColumns comes out in key order, which the placeholders of keyCondition follow.
    keys.prepare(QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c "
                                "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                "WHERE c.RDB$RELATION_NAME = ? AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                "ORDER BY s.RDB$FIELD_POSITION"));
    keys.execute({fb::Value(table)});
    while (keys.fetch())
        info.keyColumns << keys.value(0).toString();

    fb::Statement fields(transaction);
    fields.prepare(QStringLiteral(
        "SELECT TRIM(r.RDB$FIELD_NAME), f.RDB$COMPUTED_BLR, "
        "COALESCE(r.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
        "WHERE r.RDB$RELATION_NAME = ?"));
    // A non-NULL computed BLR marks a COMPUTED BY column. The NULL flag is taken from the column,
    // else from its domain, else 0.
    fields.execute({fb::Value(table)});
    while (fields.fetch()) {
        const QString name = fields.value(0).toString();
        if (!fields.isNull(1))
            info.computed << name;
        if (fields.value(2) == fb::Value(int64_t(1)))
            info.notNull << name;
    }
    return info;
}

QString gridSelectSql(const GridTableInfo& info) {
    const QString table = identifier(info.table);
    // With a primary key a plain SELECT * is enough. Otherwise the star is qualified by the table
    // so that RDB$DB_KEY can follow it as the last column.
    if (!info.usesDbKey())
        return QStringLiteral("SELECT * FROM ") + table;
    return QStringLiteral("SELECT %1.*, %1.RDB$DB_KEY FROM %1").arg(table);
}

GridStatement gridUpdate(const QString& table, const QStringList& columns,
                         const std::vector<fb::Value>& values, const std::vector<bool>& modified,
                         const QStringList& keyColumns, const std::vector<fb::Value>& keyValues) {
    GridStatement st;
    QStringList sets;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Columns past the end of modified count as unmodified. values needs an entry at every
        // flagged index.
        if (size_t(i) < modified.size() && modified[size_t(i)]) {
            sets << identifier(columns[i]) + QStringLiteral(" = ?");
            st.params.push_back(values[size_t(i)]);
        }
    }
    // Nothing flagged gives a default GridStatement with empty sql and no parameters, not a
    // statement to run.
    if (sets.isEmpty())
        return {};
    st.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                 .arg(identifier(table), sets.join(QStringLiteral(", ")), keyCondition(keyColumns));
    // Key values go after the SET values, matching the order of the question marks in the text.
    st.params.insert(st.params.end(), keyValues.begin(), keyValues.end());
    return st;
}

GridStatement gridInsert(const QString& table, const QStringList& columns,
                         const std::vector<fb::Value>& values, const std::vector<bool>& assigned,
                         const QStringList& returning) {
    GridStatement st;
    QStringList names, marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (size_t(i) < assigned.size() && assigned[size_t(i)]) {
            names << identifier(columns[i]);
            marks << QStringLiteral("?");
            st.params.push_back(values[size_t(i)]);
        }
    }
    // With no column assigned, every column takes its default.
    if (names.isEmpty())
        st.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(identifier(table));
    else
        st.sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(identifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // RETURNING names pass through identifier too, so RDB$DB_KEY can be asked for unquoted.
    if (!returning.isEmpty()) {
        QStringList ret;
        for (const QString& r : returning)
            ret << identifier(r);
        st.sql += QStringLiteral(" RETURNING ") + ret.join(QStringLiteral(", "));
    }
    return st;
}

GridStatement gridDelete(const QString& table, const QStringList& keyColumns,
                         const std::vector<fb::Value>& keyValues) {
    return {QStringLiteral("DELETE FROM %1 WHERE %2").arg(identifier(table), keyCondition(keyColumns)),
            keyValues};
}

GridStatement gridRefresh(const GridTableInfo& info, const std::vector<fb::Value>& keyValues) {
    const QString table = identifier(info.table);
    // The row-address form has a single question mark, so keyValues is expected to hold just the
    // RDB$DB_KEY value. The column is qualified by the table as in gridSelectSql.
    if (info.usesDbKey())
        return {gridSelectSql(info) + QStringLiteral(" WHERE %1.RDB$DB_KEY = ?").arg(table), keyValues};
    return {gridSelectSql(info) + QStringLiteral(" WHERE ") + keyCondition(info.keyColumns), keyValues};
}

} // namespace qm::core
