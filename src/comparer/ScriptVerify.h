#pragma once

#include "comparer/CompareRun.h"
#include "comparer/TObjs.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

namespace qm::comparer {

// One statement of the script the copy refused.
struct VerifyError {
    QString statement;
    QString message;
};

// What a verified script does to the data of one table it changes, counted on the copy before the
// script ran and after.
struct TableDataChange {
    QString table;
    qint64 rowsBefore = 0;
    qint64 rowsAfter = 0; // -1: the script dropped the table
    // Each loss in words: a dropped column that held values, values gone from a column, values longer
    // than a narrowed column now holds, rows gone, a dropped table that had rows.
    QStringList losses;
    QStringList typeChanges; // "COLUMN: VARCHAR(30) -> VARCHAR(10)"
    bool lossy() const { return !losses.isEmpty(); }
};

// What verifying a difference script found.
struct VerifyReport {
    bool cancelled = false;
    QString failure;    // why the verification could not be carried out (no copy, say); empty when it ran
    QString copyMethod; // how the target was copied
    int statementsRun = 0;
    std::vector<VerifyError> errors;
    QStringList remaining;          // what the comparer still finds between the master and the copy
    QStringList extractDifferences; // isql-fb -x blocks of only the master ("- ") or the copy ("+ ")
    QString extractNote;            // why the extract was not compared; empty when it was
    std::vector<TableDataChange> tables;
    qint64 copyMs = 0;
    qint64 applyMs = 0;
    qint64 compareMs = 0;
    qint64 extractMs = 0;
    qint64 totalMs = 0;

    // The script applied without an error and nothing remains different.
    bool passed() const {
        return !cancelled && failure.isEmpty() && errors.empty() && remaining.isEmpty() &&
               extractDifferences.isEmpty();
    }
    bool dataLoss() const;
    // The report as text, one line each.
    QStringList lines() const;
};

// Proves a difference script on a copy of its target: the target is copied (a file copy for a
// database of this machine that nobody has open, otherwise a backup and a restore through the service
// manager into a temporary database), the script is applied to the copy with the script engine, the
// master is compared with the copy again, and the copy's structure is held against the master's by
// isql-fb's extract. The tables the script changes are counted on the copy before and after. The
// target itself is only read, and every temporary file is removed. run() may be called on any thread;
// cancel() from any other.
class ScriptVerify {
public:
    TConnectionOptions master;
    TConnectionOptions target;
    QString script;
    // The kinds the script was made for; the extract is compared only when they are all of them.
    TCompareObjects kinds = allCompareObjects();
    // Where the copy goes for a database of this machine; empty: the system's temporary folder.
    QString temporaryFolder;

    std::function<void(const QString&)> onLog;
    std::function<void(int percent)> onProgress;
    // Asked at every step besides cancel(): true stops the run (a signal, say).
    std::function<bool()> stopRequested;

    VerifyReport run();
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    void log(const QString& line);
    void step(int percent);
    bool stop();

    std::atomic_bool m_cancelled{false};
    CompareRun m_compare;
};

// The names a script changes, as the system tables hold them: tables whose structure or rows it changes
// (ALTER, DROP or RECREATE TABLE, INSERT INTO, UPDATE, DELETE FROM) and domains it alters or drops.
struct ChangedNames {
    QStringList tables;
    QStringList domains;
};
ChangedNames namesChangedBy(const QStringList& statements);

} // namespace qm::comparer
