/*
 * Reads the names of relations, procedures, user triggers and user generators as one sorted column
 * in a single read-committed transaction, then commits it and returns the names.
 */
#include "sqltools/ObjectNames.h"

#include "fb/Statement.h"

namespace qm::sqltools {

QStringList readObjectNames(const fb::Attachment& attachment) {
    fb::Transaction transaction(attachment, {fb::Isolation::ReadCommitted, true, 0, true});
    // UNION ALL keeps duplicates. Only triggers and generators are filtered on RDB$SYSTEM_FLAG =
    // 0, so system relations are included. The outer ORDER BY sorts the whole union.
    QStringList names = fb::queryStrings(
        transaction, QStringLiteral("SELECT\n*\nFROM\n(\n"
                                    "SELECT RDB$RELATION_NAME AS TABLENAME FROM RDB$RELATIONS\n\n"
                                    "UNION ALL\n\n"
                                    "SELECT RDB$PROCEDURE_NAME AS TABLENAME FROM RDB$PROCEDURES\n\n"
                                    "UNION ALL\n\n"
                                    "SELECT RDB$TRIGGER_NAME AS TABLENAME FROM RDB$TRIGGERS\n"
                                    "WHERE RDB$SYSTEM_FLAG = 0\n\nUNION ALL\n\n"
                                    "SELECT RDB$GENERATOR_NAME AS TABLENAME FROM RDB$GENERATORS\n"
                                    "WHERE RDB$SYSTEM_FLAG = 0\n)\nORDER BY TABLENAME"));
    // The transaction is ended before the names are handed back.
    transaction.commit();
    return names;
}

} // namespace qm::sqltools
