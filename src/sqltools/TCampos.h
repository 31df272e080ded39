#pragma once

#include "fb/Column.h"

#include <QString>

#include <vector>

namespace qm::sqltools {

// A result column as the data export reads it: field name, type text ("VARCHAR" with its length,
// "INTEGER", "NUMERIC" with size and scale, "DATE" for dates and times, else the server's type name)
// and the table the column comes from.
struct TCampos {
    QString fieldName;
    QString fieldType;
    int size = 0;
    int scale = 0;
    QString tableName;
};

std::vector<TCampos> resultColumnDescriptors(const std::vector<fb::Column>& columns);

} // namespace qm::sqltools
