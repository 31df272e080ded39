/*
 * Compares the rows of chosen tables between a master and a target database and assembles the
 * script that brings the target's rows in line. run() attaches both databases, reads their table
 * descriptions in one snapshot each, checks the chosen tables and keys, orders the tables and
 * hands each to mergeTable(); dataScript() then stitches every table's statement groups together.
 * cancel() may come from another thread: it raises an atomic flag and interrupts the server calls
 * of the attachments a run has published under the mutex.
 */
#include "datacompare/DataCompare.h"

#include "datacompare/TableOrder.h"
#include "fb/Error.h"

#include <QHash>

namespace qm::datacompare {

namespace {

// A comment line: the text on one line.
void appendComment(std::string& out, const QString& text) {
    QString line = text;
    // Carriage returns and line feeds become spaces, so a table name or note can never end the
    // comment line and leave text to be read as SQL.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += "-- ";
    out += line.toUtf8().constData();
    out += '\n';
}

// Example: "ORDERS: 3 inserted, 1 updated, 0 deleted". When keys held NULL, ", 2 rows with a NULL
// in the key left alone" is added. A skipped table shows only its reason.
QString countsText(const TableDifference& t) {
    if (!t.skipped.isEmpty())
        return QStringLiteral("%1: not compared, %2").arg(t.table, t.skipped);
    QString text = QStringLiteral("%1: %2 inserted, %3 updated, %4 deleted")
                       .arg(t.table)
                       .arg(t.inserted)
                       .arg(t.updated)
                       .arg(t.deleted);
    if (t.nullKeys)
        text += QStringLiteral(", %1 rows with a NULL in the key left alone").arg(t.nullKeys);
    return text;
}

} // namespace

bool DataCompareResult::differs() const {
    for (const TableDifference& t : tables)
        if (t.differs())
            return true;
    return false;
}

std::string dataScript(const QString& masterName, const QString& targetName,
                       const std::vector<TableDifference>& tables) {
    std::string out;
    appendComment(out, QStringLiteral("Rows of %1").arg(masterName));
    appendComment(out, QStringLiteral("compared with %1").arg(targetName));
    for (const TableDifference& t : tables) {
        appendComment(out, countsText(t));
        for (const QString& note : t.notes)
            appendComment(out, QStringLiteral("  %1: %2").arg(t.table, note));
    }
    bool any = false;
    // Inserts and updates go in table order, which puts parents before children, so a new child
    // row finds its parent already inserted.
    for (const TableDifference& t : tables)
        if (!t.rows.empty()) {
            out += '\n';
            appendComment(out, QStringLiteral("%1: inserts and updates").arg(t.table));
            out += t.rows;
            any = true;
        }
    // Deferred foreign key updates come after all inserts, when every row they may reference
    // exists.
    for (const TableDifference& t : tables)
        if (!t.deferred.empty()) {
            out += '\n';
            appendComment(
                out,
                QStringLiteral("%1: deferred updates of the foreign keys that close a cycle").arg(t.table));
            out += t.deferred;
            any = true;
        }
    // Reverse order handles children first. Clearing cycle references before any delete lets the
    // deletes that follow remove rows still pointed at from within a cycle.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        if (!t->unlinked.empty()) {
            out += '\n';
            appendComment(
                out,
                QStringLiteral("%1: cycle references of the rows to delete cleared first").arg(t->table));
            out += t->unlinked;
        }
    // Deletes go children first, so no parent row is removed while a child still references it.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        if (!t->deletes.empty()) {
            out += '\n';
            appendComment(out, QStringLiteral("%1: deletes").arg(t->table));
            out += t->deletes;
            any = true;
        }
    // A script without statements stays comments only and gets no COMMIT WORK.
    if (any)
        out += "\nCOMMIT WORK;\n";
    return out;
}

// Attaches both databases just to list names. A master table is listed only if the target has one
// of the same name, with its keys in the master's order.
std::vector<ComparableTable> DataCompareRun::comparableTables(const fb::ConnectParams& master,
                                                              const fb::ConnectParams& target) {
    const fb::Attachment m = fb::Attachment::attach(master);
    const fb::Attachment t = fb::Attachment::attach(target);
    fb::Transaction mt(m, {fb::Isolation::Concurrency, true, 0, true});
    fb::Transaction tt(t, {fb::Isolation::Concurrency, true, 0, true});
    const auto masterTables = readTables(mt);
    const auto targetTables = readTables(tt);
    std::vector<ComparableTable> list;
    for (const auto& [name, info] : masterTables) {
        if (!targetTables.count(name))
            continue;
        ComparableTable c{name, {}};
        for (const KeyInfo& k : info.keys)
            c.keys << k.name;
        list.push_back(c);
    }
    return list;
}

void DataCompareRun::cancel() {
    // The flag stops the merge at its next check. cancelOperation interrupts a server call that
    // may be waiting, which run() then treats as a cancellation rather than an error.
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    for (const fb::Attachment& a : m_attachments)
        a.cancelOperation();
}

DataCompareResult DataCompareRun::run() {
    DataCompareResult result;
    const fb::Attachment masterDb = fb::Attachment::attach(master);
    const fb::Attachment targetDb = fb::Attachment::attach(target);
    {
        std::lock_guard lock(m_mutex);
        // Publishing the attachments lets cancel() reach the server calls. Release empties the
        // list on every exit, exceptions included, before the attachments themselves are
        // destroyed.
        m_attachments = {masterDb, targetDb};
    }
    // The attachments are let go however the run ends.
    struct Release {
        DataCompareRun* run;
        ~Release() {
            std::lock_guard lock(run->m_mutex);
            run->m_attachments.clear();
        }
    } release{this};
    // One snapshot of each database for the whole run.
    fb::Transaction mt(masterDb, {fb::Isolation::Concurrency, true, 0, true});
    fb::Transaction tt(targetDb, {fb::Isolation::Concurrency, true, 0, true});
    const auto masterTables = readTables(mt);
    const auto targetTables = readTables(tt);

    // With no tables chosen, every master table the target also holds is compared by its primary
    // key.
    std::vector<TableChoice> chosen = tables;
    if (chosen.empty())
        for (const auto& [name, info] : masterTables)
            if (targetTables.count(name))
                chosen.push_back({name, {}});
    QStringList names;
    QHash<QString, QString> keyOf;
    for (const TableChoice& c : chosen) {
        if (!masterTables.count(c.table))
            throw fb::Error(QStringLiteral("The master has no table %1").arg(c.table));
        if (!targetTables.count(c.table))
            throw fb::Error(QStringLiteral("The target has no table %1").arg(c.table));
        if (!c.key.isEmpty() && !masterTables.at(c.table).key(c.key))
            throw fb::Error(QStringLiteral("Table %1 has no primary or unique key %2").arg(c.table, c.key));
        // A table chosen twice is compared once, and the key of its last choice wins.
        if (!names.contains(c.table))
            names << c.table;
        keyOf[c.table] = c.key;
    }

    // The order decides the statement order of the script. order.deferred names, per table, the
    // foreign keys that the merge sets after the inserts.
    const TableOrder order = orderTables(names, targetTables);
    // Identifiers in the script are quoted for the target's server version, since the script runs
    // there.
    const int serverMajor = targetDb.serverMajorVersion();
    int done = 0;
    try {
        for (const QString& name : order.tables) {
            if (m_cancelled)
                throw CompareCancelled();
            const TableInfo& m = masterTables.at(name);
            // A table with no chosen key falls back to its primary key. With neither, it is
            // skipped below rather than raising an error.
            const KeyInfo* key = keyOf[name].isEmpty() ? m.primaryKey() : m.key(keyOf[name]);
            if (onProgress)
                onProgress(done * 100 / int(order.tables.size()), name);
            TableDifference difference;
            if (!key) {
                difference.table = name;
                difference.skipped = QStringLiteral("it has no primary key (choose a unique key)");
            } else {
                TableMergeInput input;
                input.master = &mt;
                input.target = &tt;
                input.masterTable = &m;
                input.targetTable = &targetTables.at(name);
                input.key = key;
                if (const auto d = order.deferred.find(name); d != order.deferred.end())
                    input.deferredForeignKeys = d->second;
                input.withoutDelete = withoutDelete;
                input.serverMajorVersion = serverMajor;
                // The merge polls this flag between rows. progress keeps the table's percent and
                // adds the rows read so far.
                input.cancelled = [this] { return m_cancelled.load(); };
                input.progress = [&](qint64 rows) {
                    if (onProgress)
                        onProgress(done * 100 / int(order.tables.size()),
                                   QStringLiteral("%1: %2 rows").arg(name).arg(rows));
                };
                difference = mergeTable(input);
            }
            if (onTable)
                onTable(difference);
            result.tables.push_back(std::move(difference));
            ++done;
        }
    } catch (const CompareCancelled&) {
        result.cancelled = true;
    } catch (const fb::Error& e) {
        if (!m_cancelled && !e.isCancelled())
            throw;
        result.cancelled = true;
    }
    // A cancelled run returns the tables finished so far, without a script.
    if (result.cancelled)
        return result;
    if (onProgress)
        onProgress(100, {});
    result.script = dataScript(master.database, target.database, result.tables);
    return result;
}

} // namespace qm::datacompare
