#pragma once

#include "datacompare/TableInfo.h"

#include <QStringList>
#include <map>
#include <vector>

namespace qm::datacompare {

// The order in which a synchronising script writes its tables so that foreign keys hold while it runs:
// parents before children for inserts (and the reverse for deletes). Foreign keys that close a cycle
// (a table referencing itself, or tables referencing each other) cannot be ordered: they are deferred,
// their columns written as NULL on insert and set by updates once every row is in.
struct TableOrder {
    QStringList tables; // parents first
    std::map<QString, std::vector<ForeignKeyInfo>> deferred;
};

// Orders the named tables by the foreign keys among them that `schema` (the database the script runs on)
// declares; references to tables outside the list are ignored. Ties keep the order of `tables`.
TableOrder orderTables(const QStringList& tables, const std::map<QString, TableInfo>& schema);

} // namespace qm::datacompare
