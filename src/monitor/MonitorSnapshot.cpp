/*
 * Builds one monitoring snapshot from a single read-only transaction. It first reads the database
 * header row. Next, readAllStats collects every statistics row into a map keyed by MON$STAT_ID.
 * Each table query then reserves NULL placeholder columns for those statistics and ends with
 * STAT_ID. readTable fills the placeholders from the map, drops STAT_ID, and lets mergeLongTexts
 * fold the split text columns back together. The stats map must be read before the tables, and all
 * reads run in the same transaction.
 */
#include "monitor/MonitorSnapshot.h"

#include "fb/Statement.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>

namespace qm::monitor {

namespace {

// The statistics columns every table carries. The MON$ tables have no indexes, so the statistics are
// read once and matched by MON$STAT_ID here: a join on the server would scan the statistics once per
// row and grow with the square of the attachments and statements.
const char* const StatColumns[] = {"READS", "WRITES", "FETCHES", "MARKS", "RECORD_READS", "MEMORY_USED"};
// Six statistics. Their positions 0..5 are the offsets the three readStats calls write to.
constexpr int StatCount = int(std::size(StatColumns));

// One NULL BIGINT column per statistic, named after it. readTable later finds the first of them by
// the alias READS and overwrites all six from the map.
QString statPlaceholders() {
    QString sql;
    for (const char* name : StatColumns)
        sql += QStringLiteral(", CAST(NULL AS BIGINT) AS ") + QLatin1String(name);
    return sql;
}

using Stats = std::array<fb::Value, StatCount>;
using StatsById = std::unordered_map<qint64, Stats>;

// Fills statistics columns first..first+count-1 from each row of the query (MON$STAT_ID first).
void readStats(fb::Transaction& tr, const QString& sql, int first, StatsById& out) {
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    // Column 0 is MON$STAT_ID, so the statistics start at column 1 and there are one fewer of them
    // than columns.
    const int count = int(st.columns().size()) - 1;
    while (st.fetch()) {
        // operator[] creates an entry on the first sight of an id, so the second and third queries
        // add to the entry the first one made. An id missing from one query keeps default values
        // in that group's slots.
        Stats& s = out[st.value(0).as<int64_t>()];
        for (int i = 0; i < count; ++i)
            s[size_t(first + i)] = st.value(i + 1);
    }
}

StatsById readAllStats(fb::Transaction& tr) {
    // Stat groups: 1 attachment, 2 transaction, 3 statement.
    StatsById stats;
    // Page figures go to slots 0..3 (READS, WRITES, FETCHES, MARKS).
    readStats(tr,
              QStringLiteral("SELECT MON$STAT_ID, MON$PAGE_READS, MON$PAGE_WRITES, MON$PAGE_FETCHES, "
                             "MON$PAGE_MARKS FROM MON$IO_STATS WHERE MON$STAT_GROUP IN (1, 2, 3)"),
              0, stats);
    // Sequential and indexed record reads are summed into the single RECORD_READS slot, index 4.
    readStats(tr,
              QStringLiteral("SELECT MON$STAT_ID, MON$RECORD_SEQ_READS + MON$RECORD_IDX_READS "
                             "FROM MON$RECORD_STATS WHERE MON$STAT_GROUP IN (1, 2, 3)"),
              4, stats);
    // Memory in use goes to slot 5, MEMORY_USED.
    readStats(tr,
              QStringLiteral("SELECT MON$STAT_ID, MON$MEMORY_USED FROM MON$MEMORY_USAGE "
                             "WHERE MON$STAT_GROUP IN (1, 2, 3)"),
              5, stats);
    return stats;
}

// A text BLOB costs the client a round trip to the server per row. Texts that fit are read as VARCHAR
// in the row itself; only longer ones come as a BLOB, in a column of their own that mergeLongTexts
// folds back into the first.
QString textColumns(const QString& expression, const QString& alias) {
    // For a 100-character text, the first column holds it as VARCHAR and <alias>_LONG is NULL. For
    // 10000 characters, the first is NULL and _LONG carries the BLOB. Exactly one of the pair is
    // non-NULL for a non-NULL text.
    return QStringLiteral(
               "IIF(CHAR_LENGTH(%1) <= 8191, CAST(%1 AS VARCHAR(8191) CHARACTER SET UTF8), NULL) AS %2, "
               "IIF(CHAR_LENGTH(%1) > 8191, %1, NULL) AS %2_LONG")
        .arg(expression, alias);
}

void mergeLongTexts(MonitorTable& table) {
    // Walks from the last column down, so erasing column c never shifts a column still to be
    // visited.
    for (int c = int(table.columns.size()) - 1; c >= 0; --c) {
        const QString& alias = table.columns[size_t(c)].alias;
        if (!alias.endsWith(QLatin1String("_LONG")))
            continue;
        // chopped(5) strips "_LONG", so SQL_TEXT_LONG looks up SQL_TEXT. A _LONG column with no
        // partner is left in place.
        const int shortColumn = table.column(alias.chopped(5));
        if (shortColumn < 0)
            continue;
        for (auto& row : table.rows) {
            // A non-NULL long value replaces the short cell, which the query left NULL for long
            // texts. Either way the _LONG cell is removed from every row.
            if (!row[size_t(c)].isNull())
                row[size_t(shortColumn)] = std::move(row[size_t(c)]);
            row.erase(row.begin() + c);
        }
        table.columns.erase(table.columns.begin() + c);
    }
}

// Runs a query whose last column is STAT_ID, puts the statistics in their columns and drops STAT_ID.
MonitorTable readTable(fb::Transaction& tr, const QString& sql, const StatsById& stats) {
    fb::Statement st(tr);
    st.prepare(sql);
    MonitorTable table;
    table.columns = st.columns();
    const int statId = int(table.columns.size()) - 1;
    // The position of READS is taken from the column list before any column is removed, so it
    // matches the rows as fetched.
    const int first = table.column(QLatin1String(StatColumns[0]));
    st.execute();
    while (st.fetch()) {
        std::vector<fb::Value> row = st.row();
        const fb::Value& id = row[size_t(statId)];
        // A NULL stat id, or one with no entry in the map, leaves the placeholder NULLs in place.
        if (!id.isNull()) {
            const auto it = stats.find(id.as<int64_t>());
            if (it != stats.end())
                std::copy(it->second.begin(), it->second.end(), row.begin() + first);
        }
        // STAT_ID is always the last column, so pop_back on each row and on the column list drops
        // exactly that one.
        row.pop_back();
        table.rows.push_back(std::move(row));
    }
    table.columns.pop_back();
    // Runs after the statistics are copied, because removing _LONG columns moves the statistics
    // columns to lower indexes.
    mergeLongTexts(table);
    return table;
}

QString attachmentsQuery() {
    // OWN is a boolean column that is true only on the row of the reading attachment. Only
    // attachments with MON$SYSTEM_FLAG = 0 are listed.
    return QStringLiteral("SELECT a.MON$ATTACHMENT_ID AS ATTACHMENT_ID, TRIM(a.MON$USER) AS USER_NAME, "
                          "TRIM(a.MON$ROLE) AS ROLE_NAME, a.MON$REMOTE_ADDRESS AS REMOTE_ADDRESS, "
                          "a.MON$REMOTE_PROCESS AS REMOTE_PROCESS, a.MON$REMOTE_PID AS REMOTE_PID, "
                          "a.MON$CLIENT_VERSION AS CLIENT_VERSION, a.MON$TIMESTAMP AS CONNECTED_AT, "
                          "TRIM(DECODE(a.MON$STATE, 1, 'ACTIVE', 'IDLE')) AS STATE, "
                          "TRIM(c.RDB$CHARACTER_SET_NAME) AS CHARACTER_SET, "
                          "a.MON$ATTACHMENT_ID = CURRENT_CONNECTION AS OWN") +
           statPlaceholders() +
           QStringLiteral(", a.MON$STAT_ID AS STAT_ID FROM MON$ATTACHMENTS a "
                          "LEFT JOIN RDB$CHARACTER_SETS c ON c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID "
                          "WHERE a.MON$SYSTEM_FLAG = 0 ORDER BY a.MON$ATTACHMENT_ID");
}

QString transactionsQuery() {
    // CROSS JOIN with the single MON$DATABASE row gives each transaction the markers to compare
    // against. MARKERS is built from up to three tags and trimmed, so a transaction that is both
    // OIT and OAT shows "OIT OAT". LOCK_MODE shows -1 as WAIT, 0 as NO WAIT, and 10 as "WAIT 10
    // s".
    return QStringLiteral(
               "SELECT t.MON$TRANSACTION_ID AS TRANSACTION_ID, t.MON$ATTACHMENT_ID AS ATTACHMENT_ID, "
               "TRIM(DECODE(t.MON$STATE, 1, 'ACTIVE', 'IDLE')) AS STATE, t.MON$TIMESTAMP AS STARTED_AT, "
               "DATEDIFF(SECOND FROM t.MON$TIMESTAMP TO CURRENT_TIMESTAMP) AS AGE_SECONDS, "
               "TRIM(DECODE(t.MON$ISOLATION_MODE, 0, 'CONSISTENCY', 1, 'CONCURRENCY', "
               "2, 'READ COMMITTED RECORD_VERSION', 3, 'READ COMMITTED NO RECORD_VERSION')) AS ISOLATION, "
               "t.MON$READ_ONLY = 1 AS READ_ONLY, "
               "TRIM(DECODE(t.MON$LOCK_TIMEOUT, -1, 'WAIT', 0, 'NO WAIT', "
               "'WAIT ' || t.MON$LOCK_TIMEOUT || ' s')) AS LOCK_MODE, "
               "t.MON$OLDEST_ACTIVE AS OLDEST_ACTIVE, "
               "TRIM(IIF(t.MON$TRANSACTION_ID = d.MON$OLDEST_TRANSACTION, 'OIT ', '') || "
               "IIF(t.MON$TRANSACTION_ID = d.MON$OLDEST_ACTIVE, 'OAT ', '') || "
               "IIF(t.MON$TRANSACTION_ID = d.MON$OLDEST_SNAPSHOT, 'OST', '')) AS MARKERS") +
           statPlaceholders() +
           QStringLiteral(", t.MON$STAT_ID AS STAT_ID FROM MON$TRANSACTIONS t CROSS JOIN MON$DATABASE d "
                          "ORDER BY t.MON$TRANSACTION_ID");
}

QString statementsQuery(bool plans) {
    // ELAPSED_MS is NULL for idle statements (state 0), since their timestamp does not mark a
    // running execution.
    return QStringLiteral("SELECT s.MON$STATEMENT_ID AS STATEMENT_ID, s.MON$ATTACHMENT_ID AS ATTACHMENT_ID, "
                          "s.MON$TRANSACTION_ID AS TRANSACTION_ID, "
                          "TRIM(DECODE(s.MON$STATE, 0, 'IDLE', 1, 'ACTIVE', 2, 'STALLED')) AS STATE, "
                          "s.MON$TIMESTAMP AS STARTED_AT, "
                          "IIF(s.MON$STATE = 0, NULL, "
                          "CAST(DATEDIFF(MILLISECOND FROM s.MON$TIMESTAMP TO CURRENT_TIMESTAMP) AS BIGINT)) "
                          "AS ELAPSED_MS, ") +
           textColumns(QStringLiteral("s.MON$SQL_TEXT"), QStringLiteral("SQL_TEXT")) +
           (plans ? QStringLiteral(", ") +
                        textColumns(QStringLiteral("s.MON$EXPLAINED_PLAN"), QStringLiteral("EXPLAINED_PLAN"))
                  : QString()) +
           statPlaceholders() +
           QStringLiteral(", s.MON$STAT_ID AS STAT_ID FROM MON$STATEMENTS s "
                          "ORDER BY s.MON$ATTACHMENT_ID, s.MON$STATEMENT_ID");
}

QDateTime toDateTime(const fb::Value& v) {
    // Any non-timestamp value, NULL included, becomes an invalid QDateTime.
    return v.is<fb::Timestamp>() ? v.as<fb::Timestamp>().toQDateTime() : QDateTime();
}

qint64 toInteger(const fb::Value& v) {
    // NULL or any non-int64 value reads as 0. Callers use 0 to mean "not visible".
    return v.is<int64_t>() ? v.as<int64_t>() : 0;
}

} // namespace

int MonitorTable::column(const QString& alias) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].alias == alias)
            return int(i);
    return -1;
}

fb::Value MonitorTable::value(int row, const QString& alias) const {
    const int c = column(alias);
    // A missing column or a row outside 0..size-1 gives a default fb::Value instead of indexing
    // out of range.
    if (c < 0 || row < 0 || row >= int(rows.size()))
        return {};
    return rows[size_t(row)][size_t(c)];
}

int MonitorTable::findRow(const QString& alias, qint64 id) const {
    const int c = column(alias);
    if (c < 0)
        return -1;
    for (size_t r = 0; r < rows.size(); ++r)
        if (toInteger(rows[r][size_t(c)]) == id && !rows[r][size_t(c)].isNull())
            return int(r);
    return -1;
}

MonitorSnapshot MonitorSnapshot::read(const fb::Attachment& attachment, const SnapshotOptions& options) {
    // Read-only and without waiting: the monitoring tables are fixed at their first read in it.
    fb::Transaction tr(attachment, {fb::Isolation::Concurrency, false, 0, true});
    MonitorSnapshot s;
    {
        fb::Statement st(tr);
        // The LEFT JOIN keeps the header row when the oldest active transaction is not in
        // MON$TRANSACTIONS. Its attachment id and start then come back NULL, which become 0 and an
        // invalid time.
        st.prepare(QStringLiteral(
            "SELECT d.MON$OLDEST_TRANSACTION, d.MON$OLDEST_ACTIVE, d.MON$OLDEST_SNAPSHOT, "
            "d.MON$NEXT_TRANSACTION, d.MON$SWEEP_INTERVAL, CURRENT_CONNECTION, CURRENT_TIMESTAMP, "
            "t.MON$ATTACHMENT_ID, t.MON$TIMESTAMP FROM MON$DATABASE d "
            "LEFT JOIN MON$TRANSACTIONS t ON t.MON$TRANSACTION_ID = d.MON$OLDEST_ACTIVE"));
        st.execute();
        // If no row comes back, the header figures, own attachment and time keep their defaults.
        if (st.fetch()) {
            HeaderFigures& h = s.header;
            h.oldestInteresting = toInteger(st.value(0));
            h.oldestActive = toInteger(st.value(1));
            h.oldestSnapshot = toInteger(st.value(2));
            h.nextTransaction = toInteger(st.value(3));
            h.sweepInterval = toInteger(st.value(4));
            s.ownAttachment = toInteger(st.value(5));
            s.taken = toDateTime(st.value(6));
            h.oldestActiveAttachment = toInteger(st.value(7));
            h.oldestActiveStarted = toDateTime(st.value(8));
        }
    }
    // The statistics map is read once before any table, and every readTable call matches rows
    // against it.
    const StatsById stats = readAllStats(tr);
    // Attachments are always read. Transactions and statements are read only when their option is
    // set, otherwise those tables stay empty.
    s.attachments = readTable(tr, attachmentsQuery(), stats);
    if (options.transactions)
        s.transactions = readTable(tr, transactionsQuery(), stats);
    if (options.statements)
        s.statements = readTable(tr, statementsQuery(options.plans), stats);
    tr.commit();
    return s;
}

} // namespace qm::monitor
