#include "core/GridSql.h"

#include "fb/Statement.h"

#include <QRegularExpression>

namespace qm::core {

namespace {

// Words Firebird reserves: a column or table named so must be quoted.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = {"ADD",
                                        "ALL",
                                        "ALTER",
                                        "AND",
                                        "ANY",
                                        "AS",
                                        "AT",
                                        "AVG",
                                        "BEGIN",
                                        "BETWEEN",
                                        "BIGINT",
                                        "BLOB",
                                        "BOOLEAN",
                                        "BOTH",
                                        "BY",
                                        "CASE",
                                        "CAST",
                                        "CHAR",
                                        "CHARACTER",
                                        "CHECK",
                                        "CLOSE",
                                        "COLLATE",
                                        "COLUMN",
                                        "COMMIT",
                                        "CONNECT",
                                        "CONSTRAINT",
                                        "COUNT",
                                        "CREATE",
                                        "CROSS",
                                        "CURRENT",
                                        "CURSOR",
                                        "DATE",
                                        "DAY",
                                        "DEC",
                                        "DECIMAL",
                                        "DECLARE",
                                        "DEFAULT",
                                        "DELETE",
                                        "DELETING",
                                        "DISTINCT",
                                        "DOUBLE",
                                        "DROP",
                                        "ELSE",
                                        "END",
                                        "ESCAPE",
                                        "EXECUTE",
                                        "EXISTS",
                                        "EXTERNAL",
                                        "EXTRACT",
                                        "FALSE",
                                        "FETCH",
                                        "FILTER",
                                        "FLOAT",
                                        "FOR",
                                        "FOREIGN",
                                        "FROM",
                                        "FULL",
                                        "FUNCTION",
                                        "GLOBAL",
                                        "GRANT",
                                        "GROUP",
                                        "HAVING",
                                        "HOUR",
                                        "IN",
                                        "INDEX",
                                        "INNER",
                                        "INSERT",
                                        "INSERTING",
                                        "INT",
                                        "INTEGER",
                                        "INTO",
                                        "IS",
                                        "JOIN",
                                        "LEADING",
                                        "LEFT",
                                        "LIKE",
                                        "LONG",
                                        "LOWER",
                                        "MAX",
                                        "MERGE",
                                        "MIN",
                                        "MINUTE",
                                        "MONTH",
                                        "NATURAL",
                                        "NO",
                                        "NOT",
                                        "NULL",
                                        "NUMERIC",
                                        "OF",
                                        "ON",
                                        "ONLY",
                                        "OPEN",
                                        "OR",
                                        "ORDER",
                                        "OUTER",
                                        "PARAMETER",
                                        "PLAN",
                                        "POSITION",
                                        "PRECISION",
                                        "PRIMARY",
                                        "PROCEDURE",
                                        "REAL",
                                        "RECORD_VERSION",
                                        "REFERENCES",
                                        "RETURN",
                                        "RETURNING",
                                        "REVOKE",
                                        "RIGHT",
                                        "ROLLBACK",
                                        "ROW",
                                        "ROWS",
                                        "SECOND",
                                        "SELECT",
                                        "SET",
                                        "SIMILAR",
                                        "SMALLINT",
                                        "SOME",
                                        "START",
                                        "SUM",
                                        "TABLE",
                                        "THEN",
                                        "TIME",
                                        "TIMESTAMP",
                                        "TO",
                                        "TRAILING",
                                        "TRIGGER",
                                        "TRIM",
                                        "TRUE",
                                        "UNION",
                                        "UNIQUE",
                                        "UNKNOWN",
                                        "UPDATE",
                                        "UPDATING",
                                        "UPPER",
                                        "USER",
                                        "USING",
                                        "VALUE",
                                        "VALUES",
                                        "VARCHAR",
                                        "VARIABLE",
                                        "VARYING",
                                        "VIEW",
                                        "WHEN",
                                        "WHERE",
                                        "WHILE",
                                        "WITH",
                                        "YEAR"};
    return words;
}

QString keyCondition(const QStringList& keyColumns, const QString& prefix = {}) {
    QStringList parts;
    for (const QString& key : keyColumns)
        parts << prefix + sqlIdentifier(key) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

QString sqlIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (name == DbKeyName || (plain.match(name).hasMatch() && !reservedWords().contains(name)))
        return name;
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

GridTableInfo readGridTableInfo(fb::Transaction& transaction, const QString& table) {
    GridTableInfo info;
    info.table = table;
    fb::Statement keys(transaction);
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
    const QString table = sqlIdentifier(info.table);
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
        if (size_t(i) < modified.size() && modified[size_t(i)]) {
            sets << sqlIdentifier(columns[i]) + QStringLiteral(" = ?");
            st.params.push_back(values[size_t(i)]);
        }
    }
    if (sets.isEmpty())
        return {};
    st.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                 .arg(sqlIdentifier(table), sets.join(QStringLiteral(", ")), keyCondition(keyColumns));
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
            names << sqlIdentifier(columns[i]);
            marks << QStringLiteral("?");
            st.params.push_back(values[size_t(i)]);
        }
    }
    if (names.isEmpty())
        st.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlIdentifier(table));
    else
        st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(sqlIdentifier(table), names.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", ")));
    if (!returning.isEmpty()) {
        QStringList ret;
        for (const QString& r : returning)
            ret << sqlIdentifier(r);
        st.sql += QStringLiteral(" RETURNING ") + ret.join(QStringLiteral(", "));
    }
    return st;
}

GridStatement gridDelete(const QString& table, const QStringList& keyColumns,
                         const std::vector<fb::Value>& keyValues) {
    return {QStringLiteral("DELETE FROM %1 WHERE %2").arg(sqlIdentifier(table), keyCondition(keyColumns)),
            keyValues};
}

GridStatement gridRefresh(const GridTableInfo& info, const std::vector<fb::Value>& keyValues) {
    const QString table = sqlIdentifier(info.table);
    if (info.usesDbKey())
        return {gridSelectSql(info) + QStringLiteral(" WHERE %1.RDB$DB_KEY = ?").arg(table), keyValues};
    return {gridSelectSql(info) + QStringLiteral(" WHERE ") + keyCondition(info.keyColumns), keyValues};
}

} // namespace qm::core
