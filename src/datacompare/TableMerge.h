#pragma once

#include "datacompare/TableInfo.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <string>

namespace qm::datacompare {

// What the comparison of one table found, and the statements that make the target's rows equal to the
// master's, in the four places of the script they belong to.
struct TableDifference {
    QString table;
    QString key; // the constraint whose columns match the rows
    qint64 masterRows = 0;
    qint64 targetRows = 0;
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 deleted = 0;
    qint64 nullKeys = 0; // rows left alone because their key holds a NULL
    QString skipped;     // why the table was not compared (empty when it was)
    QStringList notes;   // columns left out, cycles that could not be broken

    std::string rows;     // INSERT and UPDATE statements
    std::string deferred; // updates of the columns of foreign keys that close a cycle
    std::string unlinked; // those columns set to NULL in rows about to be deleted
    std::string deletes;  // DELETE statements

    bool differs() const { return inserted + updated + deleted > 0; }
};

// Thrown out of a comparison that was asked to stop.
struct CompareCancelled : std::exception {
    const char* what() const noexcept override { return "The comparison was cancelled"; }
};

// What one table's comparison is given.
struct TableMergeInput {
    fb::Transaction* master = nullptr;
    fb::Transaction* target = nullptr;
    const TableInfo* masterTable = nullptr;
    const TableInfo* targetTable = nullptr;
    const KeyInfo* key = nullptr;                    // of the master
    std::vector<ForeignKeyInfo> deferredForeignKeys; // of the target, closing a cycle
    bool withoutDelete = false;
    int serverMajorVersion = 3;                    // of the target, for quoting names
    std::function<bool()> cancelled;               // polled between rows
    std::function<void(qint64 rowsRead)> progress; // now and then
};

// Reads both tables ordered by the key and merges the two streams: a row only the master has is
// inserted, one only the target has deleted, one with different values updated (only the columns that
// differ). Values are compared exactly: numbers and dates by value, text by its bytes, BLOBs by
// content. Memory stays the same whatever the size of the tables; only the statements grow. Throws
// fb::Error for a server error; a table that cannot be compared comes back with `skipped` set.
TableDifference mergeTable(const TableMergeInput& input);

} // namespace qm::datacompare
