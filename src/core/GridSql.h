#pragma once

#include "fb/Attachment.h"
#include "fb/Value.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm::core {

// The name Firebird gives the physical row address, used as the key of tables without a primary key.
inline const QString DbKeyName = QStringLiteral("RDB$DB_KEY");

// What the grid needs to know about the table it edits.
struct GridTableInfo {
    QString table;          // as the system tables hold it
    QStringList keyColumns; // primary key columns in key order; empty: rows are told by RDB$DB_KEY
    QSet<QString> computed; // COMPUTED BY columns, never written
    QSet<QString> notNull;  // columns declared NOT NULL (directly or by their domain)
    bool usesDbKey() const { return keyColumns.isEmpty(); }
};

// Reads the primary key and the computed and NOT NULL columns of a table.
GridTableInfo readGridTableInfo(fb::Transaction& transaction, const QString& table);

// A statement text with its parameters in order; values are never written into the text.
struct GridStatement {
    QString sql;
    std::vector<fb::Value> params;
};

// "SELECT * FROM t", or with the row address as the last column when the table has no primary key.
QString gridSelectSql(const GridTableInfo& info);
// UPDATE of the columns flagged as modified, the row told by its key values.
GridStatement gridUpdate(const QString& table, const QStringList& columns,
                         const std::vector<fb::Value>& values, const std::vector<bool>& modified,
                         const QStringList& keyColumns, const std::vector<fb::Value>& keyValues);
// INSERT of the columns flagged as assigned (the others take their defaults), returning the key.
GridStatement gridInsert(const QString& table, const QStringList& columns,
                         const std::vector<fb::Value>& values, const std::vector<bool>& assigned,
                         const QStringList& returning);
GridStatement gridDelete(const QString& table, const QStringList& keyColumns,
                         const std::vector<fb::Value>& keyValues);
// The row again, by its key, with the same columns as gridSelectSql.
GridStatement gridRefresh(const GridTableInfo& info, const std::vector<fb::Value>& keyValues);

} // namespace qm::core
