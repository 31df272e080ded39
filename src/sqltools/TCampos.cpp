/*
 * Maps each result column to the descriptor the data export reads, using the alias when one is set
 * and choosing the type text by the first branch that matches.
 */
#include "sqltools/TCampos.h"

namespace qm::sqltools {

std::vector<TCampos> resultColumnDescriptors(const std::vector<fb::Column>& columns) {
    std::vector<TCampos> result;
    for (const fb::Column& c : columns) {
        TCampos d;
        d.fieldName = c.alias.isEmpty() ? c.name : c.alias;
        d.tableName = c.relation;
        if (c.isText()) {
            d.fieldType = QStringLiteral("VARCHAR");
            d.size = c.charLength;
        } else if (c.isExactNumeric()) {
            d.fieldType = QStringLiteral("NUMERIC");
            d.size = c.precision;
            d.scale = -c.scale;
        } else if (c.type == fb::SqlType::Smallint || c.type == fb::SqlType::Integer ||
                   c.type == fb::SqlType::Bigint) {
            d.fieldType = QStringLiteral("INTEGER");
        } else if (c.type == fb::SqlType::Date || c.type == fb::SqlType::Timestamp ||
                   c.type == fb::SqlType::Time) {
            d.fieldType = QStringLiteral("DATE");
        } else {
            d.fieldType = c.typeName();
        }
        result.push_back(d);
    }
    return result;
}

} // namespace qm::sqltools
