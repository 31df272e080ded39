#include "querybuilder/QueryBuilderMetadata.h"

#include "fb/Statement.h"

namespace qm::querybuilder {

std::vector<BuilderObject> readBuilderObjects(fb::Transaction& transaction) {
    // Tables have no view source (NULL, or empty in databases some tools wrote); the system flag of a
    // user relation may be NULL in old databases.
    fb::Statement statement(transaction);
    statement.prepare(QStringLiteral(
        "SELECT * FROM ( SELECT RDB$RELATION_NAME AS TABLENAME, 0 AS TIPO FROM RDB$RELATIONS "
        "WHERE ((RDB$VIEW_SOURCE = '') OR (RDB$VIEW_SOURCE IS NULL)) AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT RDB$RELATION_NAME AS TABLENAME, 1 AS TIPO FROM RDB$RELATIONS "
        "WHERE RDB$VIEW_SOURCE <> '' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ) ORDER BY TABLENAME"));
    statement.execute();
    std::vector<BuilderObject> list;
    while (statement.fetch())
        list.push_back({statement.value(0).toString().trimmed(), statement.value(1).toString() == u'1'});
    return list;
}

QStringList readFieldNames(fb::Transaction& transaction, const QString& table) {
    return fb::queryStrings(
        transaction,
        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS FIELD_NAME FROM RDB$RELATION_FIELDS "
                       "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
        {fb::Value(table)});
}

} // namespace qm::querybuilder
