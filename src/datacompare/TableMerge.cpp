/*
 * Compares one table between master and target by a sorted merge and writes the SQL that turns the
 * target's rows into the master's. Merger::plan() picks the columns both tables store, key columns
 * first, and the sort columns. Each Side streams one database's rows in ascending key order, and
 * run() walks both streams together: a key only in the master becomes an INSERT, a key only in the
 * target a DELETE, and a shared key an UPDATE of the cells that differ. Foreign key columns
 * closing a cycle go to separate deferred and unlinked statement groups.
 */
#include "datacompare/TableMerge.h"

#include "core/Identifiers.h"
#include "core/SqlLiterals.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <optional>

namespace qm::datacompare {

namespace {

__extension__ typedef __int128 Int128;

// An exact number as units and scale, for integers and NUMERIC/DECIMAL alike.
std::optional<std::pair<Int128, int>> exactNumber(const fb::Value& v) {
    if (v.is<int64_t>())
        return std::pair<Int128, int>{v.as<int64_t>(), 0};
    if (v.is<fb::Decimal>())
        return std::pair<Int128, int>{v.as<fb::Decimal>().units, v.as<fb::Decimal>().scale};
    return std::nullopt;
}

// Compares two exact numbers of any scales (at most 18 digits each, so the aligned units fit).
int compareExact(std::pair<Int128, int> a, std::pair<Int128, int> b) {
    // A value is units times 10^scale. Both are brought to the smaller scale by multiplying the
    // other's units: 12.34 as (1234, -2) against 42 as (42, 0) compares 1234 with 4200.
    while (a.second > b.second) {
        a.first *= 10;
        --a.second;
    }
    while (b.second > a.second) {
        b.first *= 10;
        --b.second;
    }
    return a.first < b.first ? -1 : a.first > b.first ? 1 : 0;
}

template <class T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// The order of key values as the server sorts them ascending: NULL first, numbers and dates by value,
// bytes (text keys are read as the bytes of their character set) as unsigned bytes.
int compareKeyValue(const fb::Value& a, const fb::Value& b) {
    // NULL sorts before any value, and two NULLs are equal.
    if (a.isNull() || b.isNull())
        return threeWay(!a.isNull(), !b.isNull());
    const auto ea = exactNumber(a);
    const auto eb = exactNumber(b);
    if (ea && eb)
        return compareExact(*ea, *eb);
    // Values of different kinds are ordered by their kind's enum number, so the comparison still
    // gives one consistent order.
    if (a.kind() != b.kind())
        return threeWay(int(a.kind()), int(b.kind()));
    switch (a.kind()) {
    case fb::Value::Kind::Boolean:
        return threeWay(a.as<bool>(), b.as<bool>());
    case fb::Value::Kind::Double:
        return threeWay(a.as<double>(), b.as<double>());
    case fb::Value::Kind::Date:
        return threeWay(a.as<fb::Date>().days, b.as<fb::Date>().days);
    case fb::Value::Kind::Time:
        return threeWay(a.as<fb::Time>().fractions, b.as<fb::Time>().fractions);
    case fb::Value::Kind::Timestamp: {
        const auto& x = a.as<fb::Timestamp>();
        const auto& y = b.as<fb::Timestamp>();
        const int days = threeWay(x.date.days, y.date.days);
        return days ? days : threeWay(x.time.fractions, y.time.fractions);
    }
    case fb::Value::Kind::Bytes: {
        const int c = a.as<QByteArray>().compare(b.as<QByteArray>());
        return threeWay(c, 0);
    }
    case fb::Value::Kind::Text:
        // Text compares by its UTF-8 bytes, not by any collation.
        return threeWay(a.as<QString>().toUtf8(), b.as<QString>().toUtf8());
    // Kinds without an ordering here compare as equal.
    default:
        return 0;
    }
}

// Both keys must have the same length, one value per sort column.
int compareKeys(const std::vector<fb::Value>& a, const std::vector<fb::Value>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (const int c = compareKeyValue(a[i], b[i]))
            return c;
    return 0;
}

// Values of columns whose types differ between the two databases: exact numbers by value, the rest as
// they were read.
bool sameValue(const fb::Value& a, const fb::Value& b) {
    const auto ea = exactNumber(a);
    const auto eb = exactNumber(b);
    if (ea && eb)
        return compareExact(*ea, *eb) == 0;
    return a == b;
}

bool sameType(const fb::Column& a, const fb::Column& b) {
    // Matching type, scale, subtype, character set and length lets sameCell compare the cells'
    // text forms directly.
    return a.sqlType == b.sqlType && a.scale == b.scale && a.subType == b.subType &&
           a.charsetId == b.charsetId && a.charLength == b.charLength;
}

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// One side's rows, read in key order. The key of the current row is kept for the merge; a key that is
// not greater than the one before (a repeated key, or an order the merge cannot follow) ends the table.
class Side {
public:
    // The query runs on construction. reserve() must size the key vectors before the first next().
    Side(fb::Transaction& transaction, const QString& sql, std::vector<int> sortColumns, QString what)
        : statement(transaction), m_sort(std::move(sortColumns)), m_what(std::move(what)) {
        statement.prepare(sql);
        statement.execute();
    }

    // Reads the next row whose key holds no NULL; false at the end.
    bool next(qint64& nullKeys) {
        for (;;) {
            if (!statement.fetch()) {
                m_atEnd = true;
                return false;
            }
            ++rows;
            bool hasNull = false;
            for (size_t i = 0; i < m_sort.size(); ++i) {
                // The previous key is kept so the new one can be checked for strict ascent.
                m_previous[i] = std::move(m_key[i]);
                m_key[i] = statement.value(m_sort[i]);
                hasNull = hasNull || m_key[i].isNull();
            }
            if (hasNull) {
                ++nullKeys;
                // A row with a NULL in its key is counted and skipped. The key before it is
                // restored, so the ordering check compares against the last row actually used.
                m_key = m_previous;
                continue;
            }
            // An equal or descending key throws Unordered, which abandons the table: the merge
            // needs each key once and in the server's order.
            if (m_started && compareKeys(m_previous, m_key) >= 0)
                throw Unordered{m_what};
            m_started = true;
            return true;
        }
    }
    bool atEnd() const { return m_atEnd; }
    const std::vector<fb::Value>& key() const { return m_key; }
    void reserve() {
        m_key.resize(m_sort.size());
        m_previous.resize(m_sort.size());
    }

    struct Unordered {
        QString what;
    };

    fb::Statement statement;
    // Counts every fetched row, including those skipped for NULL keys.
    qint64 rows = 0;

private:
    std::vector<int> m_sort;
    QString m_what;
    std::vector<fb::Value> m_key;
    std::vector<fb::Value> m_previous;
    bool m_started = false;
    bool m_atEnd = false;
};

class Merger {
public:
    Merger(const TableMergeInput& in, TableDifference& out) : m_in(in), m_out(out) {}

    // When plan() skips the table, no rows are read at all.
    void run() {
        if (!plan())
            return;
        Side master(*m_in.master, selectSql(*m_in.masterTable), m_sort, QStringLiteral("master"));
        Side target(*m_in.target, selectSql(*m_in.targetTable), m_sort, QStringLiteral("target"));
        master.reserve();
        target.reserve();
        // Runs only once both statements are prepared, since it reads their column descriptions.
        prepareColumns(master.statement, target.statement);
        try {
            bool hasMaster = master.next(m_out.nullKeys);
            bool hasTarget = target.next(m_out.nullKeys);
            qint64 steps = 0;
            while (hasMaster || hasTarget) {
                // Cancellation is polled every 1024 steps and progress every 65536, to keep the
                // loop cheap.
                if ((++steps & 1023) == 0) {
                    if (m_in.cancelled && m_in.cancelled())
                        throw CompareCancelled();
                    if (m_in.progress && (steps & 65535) == 0)
                        m_in.progress(master.rows + target.rows);
                }
                // A side at its end counts as greater, so the other side's remaining rows all
                // become inserts or deletes.
                const int c = !hasMaster ? 1 : !hasTarget ? -1 : compareKeys(master.key(), target.key());
                if (c < 0) {
                    writeInsert(master.statement);
                    hasMaster = master.next(m_out.nullKeys);
                } else if (c > 0) {
                    // With withoutDelete, target-only rows are passed over without a statement or
                    // a count.
                    if (!m_in.withoutDelete)
                        writeDelete(target.statement);
                    hasTarget = target.next(m_out.nullKeys);
                } else {
                    writeUpdate(master.statement, target.statement);
                    hasMaster = master.next(m_out.nullKeys);
                    hasTarget = target.next(m_out.nullKeys);
                }
            }
        } catch (const Side::Unordered& e) {
            // All statements, counts and notes gathered so far are dropped; only the table and key
            // names remain, together with the reason.
            TableDifference cleared;
            cleared.table = m_out.table;
            cleared.key = m_out.key;
            m_out = std::move(cleared);
            m_out.skipped = QStringLiteral("the %1 holds rows with the same key %2, or keys in an order "
                                           "this comparison cannot follow")
                                .arg(e.what, m_in.key->columns.join(QStringLiteral(", ")));
            return;
        }
        m_out.masterRows = master.rows;
        m_out.targetRows = target.rows;
    }

private:
    // Chooses the columns: those both tables store (not computed, not arrays), the key's first.
    bool plan() {
        const TableInfo& master = *m_in.masterTable;
        const TableInfo& target = *m_in.targetTable;
        // Each key column must be stored in both tables, and text key columns must share one
        // character set, since rows are matched on their bytes.
        for (const QString& k : m_in.key->columns) {
            const ColumnInfo* mc = master.column(k);
            const ColumnInfo* tc = target.column(k);
            if (!mc || !tc || tc->computed) {
                m_out.skipped = QStringLiteral("the key column %1 is not in the target").arg(k);
                return false;
            }
            if (mc->isText() && tc->isText() && mc->charsetId != tc->charsetId) {
                m_out.skipped =
                    QStringLiteral("the key column %1 has another character set in the target").arg(k);
                return false;
            }
            m_columns << k;
        }
        QStringList leftOut;
        for (const ColumnInfo& c : master.columns) {
            // Computed master columns are left out without a note, and target-only columns are
            // never read.
            if (m_columns.contains(c.name) || c.computed)
                continue;
            const ColumnInfo* tc = target.column(c.name);
            if (!tc || tc->computed || c.array || tc->array) {
                leftOut << c.name;
                continue;
            }
            m_columns << c.name;
        }
        if (!leftOut.isEmpty())
            m_out.notes << QStringLiteral("columns not compared (not stored in both tables, or arrays): %1")
                               .arg(leftOut.join(QStringLiteral(", ")));
        const int keyCount = int(m_in.key->columns.size());
        // Text keys are ordered and compared by the bytes of their character set, an order the server
        // and the merge agree on whatever the column's collation.
        int extra = int(m_columns.size());
        // Example: with key (NAME, ID), NAME a text column and columns NAME, ID, X, m_sort becomes
        // [3, 1]. selectSql appends NAME's OCTETS cast as column 3 and sorts by ORDER BY 4, 2.
        for (int i = 0; i < keyCount; ++i)
            m_sort.push_back(master.column(m_columns[i])->isText() ? extra++ : i);

        // Foreign keys that close a cycle are written after all rows are in: their nullable columns
        // outside the key.
        m_deferred.assign(size_t(m_columns.size()), false);
        for (const ForeignKeyInfo& fk : m_in.deferredForeignKeys) {
            bool broken = false;
            for (const QString& name : fk.columns) {
                // A column that is not compared gives -1, and key columns lie below keyCount.
                // Neither is deferred, so only compared non-key columns that are nullable in the
                // target can be written as NULL first.
                const int i = int(m_columns.indexOf(name));
                const ColumnInfo* tc = target.column(name);
                if (i >= keyCount && tc && tc->nullable) {
                    m_deferred[size_t(i)] = true;
                    broken = true;
                }
            }
            m_out.notes << (broken ? QStringLiteral("foreign key %1 (to %2) closes a cycle: its columns are "
                                                    "set by deferred updates after the inserts")
                                         .arg(fk.name, fk.parent)
                                   : QStringLiteral("foreign key %1 (to %2) closes a cycle that cannot be "
                                                    "broken (its columns cannot be NULL): rows are written "
                                                    "in table order")
                                         .arg(fk.name, fk.parent));
        }

        // Names in the script are quoted for the target server's version; selectSql calls
        // quoteIdentifier without a version for its own queries.
        m_table = utf8(core::quoteIdentifier(master.name, m_in.serverMajorVersion));
        for (const QString& c : m_columns)
            m_names.push_back(utf8(core::quoteIdentifier(c, m_in.serverMajorVersion)));
        m_keyCount = keyCount;
        return true;
    }

    // The select list holds the compared columns, then one OCTETS cast per text key column, so
    // statement columns 0..n-1 line up with m_columns and m_names. Each cast uses that table's own
    // byte length, at least 1.
    QString selectSql(const TableInfo& table) const {
        QStringList select;
        for (const QString& c : m_columns)
            select << core::quoteIdentifier(c);
        for (int i = 0; i < m_keyCount; ++i) {
            const ColumnInfo* c = table.column(m_columns[i]);
            if (m_in.masterTable->column(m_columns[i])->isText())
                select << QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET OCTETS)")
                              .arg(core::quoteIdentifier(c->name))
                              .arg(qMax(1, c->byteLength));
        }
        QStringList order;
        for (const int s : m_sort)
            order << QString::number(s + 1);
        return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(select.join(QStringLiteral(", ")), core::quoteIdentifier(table.name),
                 order.join(QStringLiteral(", ")));
    }

    void prepareColumns(const fb::Statement& master, const fb::Statement& target) {
        // m_sameType is indexed like m_columns. Both statements list the same columns in the same
        // order, so their descriptions align.
        for (int i = 0; i < int(m_columns.size()); ++i)
            m_sameType.push_back(sameType(master.columns()[size_t(i)], target.columns()[size_t(i)]));
    }

    // Matches the row by its key columns, which are the first m_keyCount statement columns. NULL
    // keys never reach here, since Side skips those rows.
    void appendWhere(std::string& out, const fb::Statement& row) const {
        out += " WHERE ";
        for (int i = 0; i < m_keyCount; ++i) {
            if (i)
                out += " AND ";
            out += m_names[size_t(i)];
            out += " = ";
            core::appendSqlLiteral(out, row, i);
        }
        out += ";\n";
    }

    // One UPDATE setting the listed columns to the row's values (NULL for all when clear is set).
    void appendUpdate(std::string& out, const fb::Statement& row, const std::vector<int>& columns,
                      bool clear) const {
        out += "UPDATE ";
        out += m_table;
        out += " SET ";
        for (size_t n = 0; n < columns.size(); ++n) {
            if (n)
                out += ", ";
            out += m_names[size_t(columns[n])];
            out += " = ";
            if (clear)
                out += "NULL";
            else
                core::appendSqlLiteral(out, row, columns[n]);
        }
        appendWhere(out, row);
    }

    void writeInsert(const fb::Statement& row) {
        std::string& out = m_out.rows;
        out += "INSERT INTO ";
        out += m_table;
        out += " (";
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (i)
                out += ", ";
            out += m_names[i];
        }
        out += ") VALUES (";
        m_scratch.clear();
        for (int i = 0; i < int(m_names.size()); ++i) {
            if (i)
                out += ", ";
            // A deferred column is inserted as NULL. If the master value is not NULL, it is set
            // later by an UPDATE in the deferred group, once every referenced row exists.
            if (m_deferred[size_t(i)]) {
                out += "NULL";
                if (!row.isNull(i))
                    m_scratch.push_back(i);
            } else {
                core::appendSqlLiteral(out, row, i);
            }
        }
        out += ");\n";
        if (!m_scratch.empty())
            appendUpdate(m_out.deferred, row, m_scratch, false);
        ++m_out.inserted;
    }

    void writeDelete(const fb::Statement& row) {
        m_scratch.clear();
        // Before a delete, the row's non-NULL deferred references are cleared in the unlinked
        // group, so the row no longer references other rows of the cycle when their deletes run.
        for (int i = m_keyCount; i < int(m_names.size()); ++i)
            if (m_deferred[size_t(i)] && !row.isNull(i))
                m_scratch.push_back(i);
        if (!m_scratch.empty())
            appendUpdate(m_out.unlinked, row, m_scratch, true);
        m_out.deletes += "DELETE FROM ";
        m_out.deletes += m_table;
        appendWhere(m_out.deletes, row);
        ++m_out.deleted;
    }

    bool sameCell(const fb::Statement& master, const fb::Statement& target, int i) {
        const bool masterNull = master.isNull(i);
        // Two NULLs are equal, and a NULL against a value differs.
        if (masterNull || target.isNull(i))
            return masterNull && target.isNull(i);
        if (!m_sameType[size_t(i)])
            return sameValue(master.value(i), target.value(i));
        // For columns of one type, the cells' text forms are compared instead of building a value
        // per cell.
        m_masterText.clear();
        m_targetText.clear();
        master.appendText(i, m_masterText);
        target.appendText(i, m_targetText);
        return m_masterText == m_targetText;
    }

    void writeUpdate(const fb::Statement& master, const fb::Statement& target) {
        m_changed.clear();
        m_changedDeferred.clear();
        // Key columns are equal by construction, so only the columns after them are compared.
        for (int i = m_keyCount; i < int(m_names.size()); ++i)
            if (!sameCell(master, target, i))
                (m_deferred[size_t(i)] ? m_changedDeferred : m_changed).push_back(i);
        // A row whose cells all match produces no statement and is not counted.
        if (m_changed.empty() && m_changedDeferred.empty())
            return;
        if (!m_changed.empty())
            appendUpdate(m_out.rows, master, m_changed, false);
        if (!m_changedDeferred.empty())
            appendUpdate(m_out.deferred, master, m_changedDeferred, false);
        // A row counts once, even when its changes are split between the rows and deferred groups.
        ++m_out.updated;
    }

    // These are references: the input and the difference must outlive the Merger, as they do in
    // mergeTable.
    const TableMergeInput& m_in;
    TableDifference& m_out;
    QStringList m_columns;
    int m_keyCount = 0;
    // Select list positions (0-based) that the rows are ordered by, one per key column.
    std::vector<int> m_sort;
    std::vector<bool> m_deferred;
    std::vector<bool> m_sameType;
    std::string m_table;
    std::vector<std::string> m_names;
    // These buffers are reused across rows to avoid reallocating for every row.
    std::vector<int> m_scratch;
    std::vector<int> m_changed;
    std::vector<int> m_changedDeferred;
    std::string m_masterText;
    std::string m_targetText;
};

} // namespace

// The difference starts with the table and key names, which survive even when the merge abandons
// the table.
TableDifference mergeTable(const TableMergeInput& input) {
    TableDifference out;
    out.table = input.masterTable->name;
    out.key = input.key->name;
    Merger(input, out).run();
    return out;
}

} // namespace qm::datacompare
