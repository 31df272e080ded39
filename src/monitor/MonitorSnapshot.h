#pragma once

#include "fb/Attachment.h"
#include "fb/Column.h"
#include "fb/Value.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace qm::monitor {

// The rows of one monitoring table as the server described them, ready for a grid or a CSV file.
struct MonitorTable {
    std::vector<fb::Column> columns;
    std::vector<std::vector<fb::Value>> rows;

    // Index of the column with that alias, -1 when there is none.
    int column(const QString& alias) const;
    // The value of a cell by column alias; NULL when the column is missing.
    fb::Value value(int row, const QString& alias) const;
    // The first row whose column holds the integer, -1 when none does.
    int findRow(const QString& alias, qint64 id) const;
};

// The database's transaction markers. A gap that keeps growing between the next transaction and the
// oldest active one means a transaction left open holds back garbage collection.
struct HeaderFigures {
    qint64 oldestInteresting = 0; // OIT
    qint64 oldestActive = 0;      // OAT
    qint64 oldestSnapshot = 0;    // OST
    qint64 nextTransaction = 0;
    qint64 sweepInterval = 0;
    // The attachment whose transaction is the oldest active one, and when it started; 0 / invalid when
    // that transaction is not visible (another user's, or ended before the snapshot).
    qint64 oldestActiveAttachment = 0;
    QDateTime oldestActiveStarted;

    qint64 activeGap() const { return oldestActive - oldestInteresting; }  // OAT - OIT
    qint64 sweepGap() const { return oldestSnapshot - oldestInteresting; } // OST - OIT, what sweep counts
    qint64 openGap() const { return nextTransaction - oldestActive; }      // Next - OAT
};

// What a refresh reads.
struct SnapshotOptions {
    bool transactions = true;
    bool statements = true;
    bool plans = false; // the statements' explained plans (more to read)
};

// One consistent picture of who is attached to a database and what they run, read from the MON$
// tables in a single transaction (the server fixes the monitoring data at its first read, so every
// table of the picture belongs to the same moment). Page and record statistics and memory use are
// given per attachment, transaction and statement; system attachments (garbage collector, cache
// writer) are left out.
struct MonitorSnapshot {
    HeaderFigures header;
    MonitorTable attachments;  // ATTACHMENT_ID, USER_NAME, ... OWN (true for the reading attachment)
    MonitorTable transactions; // empty unless asked
    MonitorTable statements;   // empty unless asked
    qint64 ownAttachment = 0;  // CURRENT_CONNECTION of the reading attachment
    QDateTime taken;           // the server's time of the snapshot

    // Reads it through the attachment; throws fb::Error.
    static MonitorSnapshot read(const fb::Attachment& attachment, const SnapshotOptions& options = {});
};

} // namespace qm::monitor
