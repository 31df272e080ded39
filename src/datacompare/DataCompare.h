#pragma once

#include "datacompare/TableMerge.h"
#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace qm::datacompare {

// A table to compare and the constraint whose columns match its rows (empty: the primary key).
struct TableChoice {
    QString table;
    QString key;
};

// A table both databases hold, with the master's keys that can match its rows (the primary key first).
struct ComparableTable {
    QString table;
    QStringList keys;
};

struct DataCompareResult {
    std::vector<TableDifference> tables; // in the order they were compared
    std::string script;                  // UTF-8; comments only when nothing differs
    bool cancelled = false;

    bool differs() const;
};

// Compares the rows of tables two databases share and writes the script that makes the target's rows
// equal to the master's. Tables are written so that the target's foreign keys hold while the script
// runs statement by statement: inserts and updates parents first, deletes children first; foreign keys
// that close a cycle are written as NULL and set by updates after every insert.
class DataCompareRun {
public:
    fb::ConnectParams master;
    fb::ConnectParams target;
    std::vector<TableChoice> tables; // empty: every table both hold
    bool withoutDelete = false;

    // Called on the thread that runs: percent of the work, and the table under way.
    std::function<void(int percent, const QString& text)> onProgress;
    // Called when a table has been compared (or skipped).
    std::function<void(const TableDifference&)> onTable;

    // Throws fb::Error when a database cannot be read or a named table or key does not exist.
    DataCompareResult run();
    // Any thread: stops the run at its next row (and interrupts the server call under way).
    void cancel();

    // The tables both databases hold, by name, with the master's keys.
    static std::vector<ComparableTable> comparableTables(const fb::ConnectParams& master,
                                                         const fb::ConnectParams& target);

private:
    std::atomic_bool m_cancelled{false};
    std::mutex m_mutex;
    std::vector<fb::Attachment> m_attachments;
};

// The script of a run: a header naming both databases, every table's statements in the order that
// keeps the foreign keys, and COMMIT WORK when it holds statements.
std::string dataScript(const QString& masterName, const QString& targetName,
                       const std::vector<TableDifference>& tables);

} // namespace qm::datacompare
