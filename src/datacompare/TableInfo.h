#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace qm::datacompare {

// One stored column of a table, as the system tables describe it.
struct ColumnInfo {
    QString name;
    short fieldType = 0; // RDB$FIELD_TYPE
    int byteLength = 0;  // RDB$FIELD_LENGTH
    int charsetId = 0;   // text columns and text BLOBs
    bool nullable = true;
    bool computed = false;
    bool array = false;

    bool isText() const { return fieldType == 14 || fieldType == 37; } // CHAR, VARCHAR
    bool isBlob() const { return fieldType == 261; }
};

// A PRIMARY KEY or UNIQUE constraint: its name and columns in key order.
struct KeyInfo {
    QString name;
    bool primary = false;
    QStringList columns;
};

// A FOREIGN KEY: the child's columns and the table they reference.
struct ForeignKeyInfo {
    QString name;
    QStringList columns;
    QString parent;
};

struct TableInfo {
    QString name;
    std::vector<ColumnInfo> columns; // in position order
    std::vector<KeyInfo> keys;       // the primary key first
    std::vector<ForeignKeyInfo> foreignKeys;

    const ColumnInfo* column(const QString& name) const;
    const KeyInfo* primaryKey() const;
    const KeyInfo* key(const QString& name) const;
};

// The user tables of a database (no views, system, temporary or external tables) by name.
std::map<QString, TableInfo> readTables(fb::Transaction& transaction);

} // namespace qm::datacompare
