/*
 * Reads a database's user tables, their stored columns and their key and foreign key constraints
 * from the system tables into records keyed by table name, and looks columns and keys up by name.
 * Two queries run in the caller's transaction. The first creates a record per table and fills its
 * columns. The second appends constraints only to tables the first one found.
 */
#include "datacompare/TableInfo.h"

#include "fb/Statement.h"

namespace qm::datacompare {

const ColumnInfo* TableInfo::column(const QString& wanted) const {
    for (const ColumnInfo& c : columns)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

const KeyInfo* TableInfo::primaryKey() const {
    // The primary key is looked for only at the front, where readTables puts it; a table whose
    // first key is UNIQUE has none.
    return !keys.empty() && keys.front().primary ? &keys.front() : nullptr;
}

const KeyInfo* TableInfo::key(const QString& wanted) const {
    for (const KeyInfo& k : keys)
        if (k.name == wanted)
            return &k;
    return nullptr;
}

std::map<QString, TableInfo> readTables(fb::Transaction& transaction) {
    std::map<QString, TableInfo> tables;
    fb::Statement s(transaction);
    // Persistent user tables only: temporary tables hold no shared rows, external ones take no DELETE.
    s.prepare(QStringLiteral(
        "SELECT TRIM(R.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, "
        "COALESCE(F.RDB$CHARACTER_SET_ID, 0), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
        "IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1), COALESCE(F.RDB$DIMENSIONS, 0) "
        "FROM RDB$RELATIONS R "
        "JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
        "AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0 AND R.RDB$EXTERNAL_FILE IS NULL "
        "ORDER BY R.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    s.execute();
    while (s.fetch()) {
        // operator[] creates the table's record on its first column row, and the query's ordering
        // keeps each table's columns in field position order.
        TableInfo& t = tables[s.value(0).toString()];
        t.name = s.value(0).toString();
        ColumnInfo c;
        c.name = s.value(1).toString();
        c.fieldType = short(s.value(2).as<int64_t>());
        c.byteLength = int(s.value(3).as<int64_t>());
        c.charsetId = int(s.value(4).as<int64_t>());
        // A column is nullable unless its own NOT NULL flag, or failing that its domain's, is set.
        c.nullable = s.value(5).as<int64_t>() == 0;
        c.computed = s.value(6).as<int64_t>() != 0;
        c.array = s.value(7).as<int64_t>() != 0;
        t.columns.push_back(c);
    }

    // Keys and foreign keys, their columns in index segment order.
    s.prepare(QStringLiteral(
        "SELECT TRIM(RC.RDB$RELATION_NAME), TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$CONSTRAINT_TYPE), "
        "TRIM(S.RDB$FIELD_NAME), TRIM(P.RDB$RELATION_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "LEFT JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
        "LEFT JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
        "WHERE RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
        "ORDER BY RC.RDB$RELATION_NAME, IIF(RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY', 0, 1), "
        "RC.RDB$CONSTRAINT_NAME, S.RDB$FIELD_POSITION"));
    s.execute();
    while (s.fetch()) {
        const auto found = tables.find(s.value(0).toString());
        // Constraints of tables the first query left out (system, temporary, external tables or
        // views) are ignored.
        if (found == tables.end())
            continue;
        TableInfo& t = found->second;
        const QString name = s.value(1).toString();
        const QString type = s.value(2).toString();
        const QString column = s.value(3).toString();
        if (type == QLatin1String("FOREIGN KEY")) {
            // Rows of one constraint arrive together in segment order, so a new entry starts
            // whenever the constraint name changes. The ORDER BY sorts the primary key ahead of
            // the UNIQUE keys.
            if (t.foreignKeys.empty() || t.foreignKeys.back().name != name)
                t.foreignKeys.push_back({name, {}, s.value(4).toString()});
            t.foreignKeys.back().columns << column;
        } else {
            if (t.keys.empty() || t.keys.back().name != name)
                t.keys.push_back({name, type == QLatin1String("PRIMARY KEY"), {}});
            t.keys.back().columns << column;
        }
    }
    return tables;
}

} // namespace qm::datacompare
