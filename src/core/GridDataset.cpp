/*
 * Backs a Qt table view with the rows of one query, read on a worker thread in batches or all at
 * once, and with single-row edits written back through generated UPDATE, INSERT and DELETE
 * statements. startQuery prepares the statement on the caller's thread and hands a shared
 * GridQuery to GridFetchWorker::run, which executes, fetches and posts row blocks back as queued
 * calls to receiveRows or receiveError; a generation number drops the posts of a query that was
 * replaced. stopWorker sets the stop flags and waits for running tasks, cancelling a server call
 * that runs too long. Edits live in a buffer of one row until post or cancel.
 */
#include "core/GridDataset.h"

#include "core/BackgroundRunner.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <numeric>
#include <variant>

namespace qm::core {

namespace {

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// How long one server call of the worker may run before a stop request cancels it on the server.
constexpr qint64 CancelAfterMs = 250;

// The value of a number or date column as one comparable key: all values of a column have the same
// kind (and decimals the same scale), so their keys order as the values do.
using SortKey = std::variant<int64_t, double>;
using SortKeyFn = SortKey (*)(const fb::Value&);

// Gives a function reducing a value of the kind to one integer or double key, or null for any
// other kind, which sort() then orders by collation or compareValues.
SortKeyFn sortKeyOf(GridColumnKind kind) {
    switch (kind) {
    case GridColumnKind::Integer:
        return [](const fb::Value& v) { return SortKey(v.as<int64_t>()); };
    case GridColumnKind::Decimal:
        return [](const fb::Value& v) { return SortKey(v.as<fb::Decimal>().units); };
    case GridColumnKind::Float:
        return [](const fb::Value& v) { return SortKey(v.as<double>()); };
    case GridColumnKind::Date:
        return [](const fb::Value& v) { return SortKey(int64_t(v.as<fb::Date>().days)); };
    case GridColumnKind::Time:
        return [](const fb::Value& v) { return SortKey(int64_t(v.as<fb::Time>().fractions)); };
    case GridColumnKind::Timestamp:
        return [](const fb::Value& v) {
            const auto& t = v.as<fb::Timestamp>();
            // The multiplier is one day in time fractions (86400 seconds of 10000 each), so day 1
            // at 00:00:01 gives 864000000 + 10000 and date and time order as one count.
            return SortKey(int64_t(t.date.days) * 864000000 + t.time.fractions);
        };
    default:
        return nullptr;
    }
}

} // namespace

// One open query, shared by the dataset and the tasks of the worker thread that read it.
struct GridQuery {
    // Copied from m_generation when the query starts; every post carries it, so receiveRows and
    // receiveError drop those of a query that was replaced or closed.
    int generation = 0;
    fb::Attachment attachment;
    std::unique_ptr<fb::Statement> statement;
    std::vector<fb::Value> params;
    bool executed = false; // touched by the worker only
    // stop ends any task; stopLoad is only checked by a read-everything task, so cancelLoad can
    // end a full load while the query stays open for later batches.
    std::atomic<bool> stop{false};
    std::atomic<bool> stopLoad{false};
    // Tasks queued or running for this query; stopWorker waits until it reaches 0, and run lowers
    // it as its very last step.
    std::atomic<int> tasks{0};
    // Set just before execute or fetch and cleared just after, so stopWorker and cancelLoad can
    // tell how long the current server call has been running.
    std::atomic<qint64> callStarted{0}; // when the running server call began; 0 outside calls
};

// Lives in the dataset's thread; the tasks it runs read rows and post them back to the dataset.
class GridFetchWorker : public QObject {
public:
    // A non-negative max reads one batch of at most max rows; a negative max reads until the end,
    // a stop or stopLoad.
    static void run(GridDataset* dataset, const std::shared_ptr<GridQuery>& q, int max) {
        const bool all = max < 0;
        auto block = std::make_shared<std::vector<GridRow>>();
        // The queued call copies the block pointer, so it keeps those rows even after block is
        // replaced by a fresh vector below.
        const auto post = [&](bool atEnd, bool finished) {
            QMetaObject::invokeMethod(
                dataset,
                [dataset, gen = q->generation, block, atEnd, finished] {
                    dataset->receiveRows(gen, std::move(*block), atEnd, finished);
                },
                Qt::QueuedConnection);
        };
        try {
            // Throwing sends a task that starts after a stop request down the same path as a
            // failed call.
            if (q->stop)
                throw fb::Error(QStringLiteral("stopped"));
            // The statement is executed once per query, by its first task; later batches only
            // fetch from the open cursor.
            if (!q->executed) {
                q->callStarted = nowMs();
                q->statement->execute(q->params);
                q->callStarted = 0;
                q->executed = true;
            }
            QElapsedTimer sinceLastPost;
            sinceLastPost.start();
            bool atEnd = false;
            while (!q->stop) {
                // A batch task keeps all its rows in one block and ends after max rows.
                if (!all && int(block->size()) >= max)
                    break;
                if (all && q->stopLoad)
                    break;
                q->callStarted = nowMs();
                const bool got = q->statement->fetch();
                q->callStarted = 0;
                if (!got) {
                    atEnd = true;
                    break;
                }
                block->emplace_back(q->statement->row());
                // A full load sends its rows every 10000 rows or once more than 150 ms have passed
                // since the last send, so the view grows and loadProgress fires while it runs.
                if (all && (block->size() >= 10000 || sinceLastPost.elapsed() > 150)) {
                    post(false, false);
                    block = std::make_shared<std::vector<GridRow>>();
                    sinceLastPost.restart();
                }
            }
            // Only this last post has finished set, which is what lets receiveRows count the task
            // as done; atEnd is true only when fetch reported no more rows.
            post(atEnd, true);
        } catch (const fb::Error& e) {
            q->callStarted = 0;
            if (!block->empty())
                post(false, false); // the rows read before the error are good
            // Posted after the good rows, so those arrive first in queue order.
            QMetaObject::invokeMethod(
                dataset,
                [dataset, gen = q->generation, message = e.message(), cancelled = e.isCancelled()] {
                    dataset->receiveError(gen, message, cancelled);
                },
                Qt::QueuedConnection);
        }
        // Lowered only after every post is queued, so stopWorker's wait cannot end while this task
        // still uses the statement.
        --q->tasks;
    }
};

// The worker only gives tasks a thread to run on: each task is queued to it, and it is deleted
// once the thread finishes.
GridDataset::GridDataset(QObject* parent) : QAbstractTableModel(parent) {
    m_worker = new GridFetchWorker;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("GridFetch"));
    m_thread.start();
}

// Running tasks are stopped and waited for before the thread's event loop is ended.
GridDataset::~GridDataset() {
    stopWorker();
    m_thread.quit();
    m_thread.wait();
}

void GridDataset::setTransaction(fb::Transaction* transaction) {
    // A different transaction closes the open query, whose statement was made on the old one.
    if (transaction != m_transaction)
        close();
    m_transaction = transaction;
}

void GridDataset::open(const QString& sql, const std::vector<fb::Value>& params) {
    startQuery(sql, params, {});
}

void GridDataset::openTable(const QString& table) {
    if (!m_transaction)
        throw fb::Error(QStringLiteral("The grid has no transaction"));
    close();
    const GridTableInfo info = readGridTableInfo(*m_transaction, table);
    startQuery(gridSelectSql(info), {}, info);
}

void GridDataset::startQuery(const QString& sql, const std::vector<fb::Value>& params,
                             const GridTableInfo& table) {
    if (!m_transaction)
        throw fb::Error(QStringLiteral("The grid has no transaction"));
    close();
    auto q = std::make_shared<GridQuery>();
    q->attachment = m_transaction->attachment();
    q->statement = std::make_unique<fb::Statement>(*m_transaction);
    // Preparing here, on the caller's thread, lets a bad statement or one without rows throw to
    // the caller before any model state is replaced.
    q->statement->prepare(sql);
    if (!q->statement->hasCursor())
        throw fb::Error(QStringLiteral("The statement returns no rows"));
    q->params = params;

    beginResetModel();
    m_sql = sql;
    m_params = params;
    m_table = table;
    m_columns = q->statement->columns();
    // For a table read by DB_KEY the select carries the key as a last, hidden column: dropped from
    // m_columns but kept in each row, where keyValues takes it with back().
    m_hiddenColumns = !table.table.isEmpty() && table.usesDbKey() ? 1 : 0;
    m_columns.resize(m_columns.size() - size_t(m_hiddenColumns));
    m_kinds.clear();
    for (const fb::Column& c : m_columns)
        m_kinds.push_back(gridColumnKind(c));
    m_rows.clear();
    // Raising the generation before the first batch makes anything still queued from earlier
    // queries stale.
    q->generation = ++m_generation;
    m_query = q;
    m_atEnd = false;
    m_fetchError.clear();
    m_gridMode = true;
    m_allRowsLoaded = false;
    m_loadingAll = false;
    m_state = State::Browse;
    m_editRow = -1;
    endResetModel();
    emit stateChanged();
    requestBatch();
}

void GridDataset::setRows(std::vector<fb::Column> columns, const std::vector<std::vector<fb::Value>>& rows) {
    close();
    beginResetModel();
    m_sql.clear();
    m_params.clear();
    m_table = {};
    m_columns = std::move(columns);
    m_hiddenColumns = 0;
    m_kinds.clear();
    for (const fb::Column& c : m_columns)
        m_kinds.push_back(gridColumnKind(c));
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const std::vector<fb::Value>& row : rows)
        m_rows.emplace_back(row);
    // Fixed rows have no query and m_atEnd is set, so canFetchMore stays false and no batch is
    // ever asked for.
    m_fixedRows = true;
    m_atEnd = true;
    m_fetchError.clear();
    m_gridMode = false;
    m_allRowsLoaded = true;
    m_loadingAll = false;
    m_state = State::Browse;
    m_editRow = -1;
    endResetModel();
    emit stateChanged();
}

void GridDataset::reopen() {
    const QString sql = m_sql;
    const std::vector<fb::Value> params = m_params;
    const GridTableInfo table = m_table;
    if (sql.isEmpty())
        return;
    if (!table.table.isEmpty())
        openTable(table.table); // the key may have changed meanwhile
    else
        startQuery(sql, params, table);
}

void GridDataset::close() {
    stopWorker();
    // An already empty model is left alone, with no reset and no stateChanged.
    if (!m_query && m_columns.empty() && m_rows.empty())
        return;
    beginResetModel();
    m_query.reset();
    m_fixedRows = false;
    // Raising the generation drops rows or errors still queued from the closed query.
    ++m_generation;
    m_rows.clear();
    m_columns.clear();
    m_kinds.clear();
    m_atEnd = true;
    m_loadingAll = false;
    m_state = State::Inactive;
    m_editRow = -1;
    m_buffer.clear();
    m_modified.clear();
    endResetModel();
    emit stateChanged();
}

void GridDataset::stopWorker() {
    if (!m_query)
        return;
    const auto q = m_query;
    q->stop = true;
    q->stopLoad = true;
    bool cancelSent = false;
    QElapsedTimer waited;
    waited.start();
    // Polls every 2 ms for up to 30 seconds; a server call running longer than 250 ms gets one
    // cancelOperation, and a failure of that call is ignored.
    while (q->tasks > 0 && waited.elapsed() < 30000) {
        const qint64 started = q->callStarted;
        if (!cancelSent && started != 0 && nowMs() - started > CancelAfterMs) {
            try {
                q->attachment.cancelOperation();
            } catch (const fb::Error&) {
            }
            cancelSent = true;
        }
        QThread::msleep(2);
    }
    // Reset whether or not the wait timed out, so a later query can ask for batches.
    m_tasks = 0;
}

void GridDataset::requestBatch() {
    // One batch at a time: m_tasks above 0 means a task is queued or running, and the end of data
    // or a fetch error stops further requests.
    if (!m_query || m_atEnd || !m_fetchError.isEmpty() || m_tasks > 0)
        return;
    ++m_tasks;
    const auto q = m_query;
    ++q->tasks;
    const int max = m_batchSize;
    QMetaObject::invokeMethod(
        m_worker, [this, q, max] { GridFetchWorker::run(this, q, max); }, Qt::QueuedConnection);
}

// Unlike requestBatch this may be queued behind a batch still running; the worker runs them in
// order, and receiveRows ends the load only when m_tasks comes back to 0.
void GridDataset::requestAll() {
    if (!m_query || m_atEnd || !m_fetchError.isEmpty())
        return;
    ++m_tasks;
    m_loadingAll = true;
    const auto q = m_query;
    // Cleared because cancelLoad or stopWorker may have left it set from an earlier load.
    q->stopLoad = false;
    ++q->tasks;
    QMetaObject::invokeMethod(
        m_worker, [this, q] { GridFetchWorker::run(this, q, -1); }, Qt::QueuedConnection);
}

void GridDataset::receiveRows(int generation, std::vector<GridRow> rows, bool atEnd, bool finished) {
    if (generation != m_generation)
        return; // a batch of a query that was replaced
    if (!rows.empty()) {
        const int first = int(m_rows.size());
        // Rows are appended inside the insert notification, so 100 new rows on top of 200 arrive
        // as rows 200 to 299 and views update incrementally.
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
        endInsertRows();
    }
    if (atEnd && m_fetchError.isEmpty())
        m_atEnd = true;
    if (m_loadingAll)
        emit loadProgress(int(m_rows.size()));
    if (!finished)
        return;
    if (--m_tasks > 0)
        return; // a batch asked for earlier ended; the load of every row follows it
    m_tasks = 0;
    if (m_loadingAll) {
        m_loadingAll = false;
        if (!m_atEnd) { // stopped: back to reading a batch at a time
            m_gridMode = true;
            m_allRowsLoaded = false;
        }
        emit loadFinished(m_atEnd);
    }
}

void GridDataset::receiveError(int generation, const QString& message, bool cancelled) {
    if (generation != m_generation)
        return;
    // Never goes below 0.
    m_tasks = std::max(0, m_tasks - 1);
    // A cancelled server call shows the program's own cancellation text rather than the server's
    // message.
    m_fetchError = cancelled ? OperationCancelled : message;
    const bool wasLoading = m_loadingAll;
    m_loadingAll = false;
    // A failed full load puts the grid back into batch mode.
    if (m_allRowsLoaded) {
        m_allRowsLoaded = false;
        m_gridMode = true;
    }
    emit fetchFailed(m_fetchError);
    if (wasLoading)
        emit loadFinished(false);
}

void GridDataset::SetGridMode(bool on) {
    if (on == m_gridMode)
        return;
    m_gridMode = on;
    // Turning grid mode off means reading every row; turning it back on stops a load under way.
    m_allRowsLoaded = !on;
    if (!on)
        requestAll();
    else
        cancelLoad();
}

void GridDataset::cancelLoad() {
    if (!m_loadingAll || !m_query)
        return;
    const auto q = m_query;
    q->stopLoad = true;
    // A single server call that runs long (a slow first row) is interrupted on the server.
    QTimer::singleShot(CancelAfterMs + 50, this, [this, q] {
        // Checked once, 300 ms after the request: only when the same query is still loading and
        // its current call began more than 250 ms ago is it cancelled on the server.
        const qint64 started = q->callStarted;
        if (q == m_query && m_loadingAll && started != 0 && nowMs() - started > CancelAfterMs) {
            try {
                q->attachment.cancelOperation();
            } catch (const fb::Error&) {
            }
        }
    });
}

bool GridDataset::waitForIdle(int msecs) {
    QElapsedTimer timer;
    timer.start();
    while (m_tasks > 0 && timer.elapsed() < msecs) {
        // Runs the event loop so the queued receiveRows and receiveError calls, which lower
        // m_tasks, are delivered while waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (m_tasks > 0)
            QThread::msleep(1);
    }
    return m_tasks == 0;
}

fb::Value GridDataset::value(int row, int column) const {
    // The row being edited or inserted shows the buffer, not the stored row, until post or cancel.
    if (row == m_editRow && m_state != State::Browse)
        return m_buffer[size_t(column)];
    return m_rows[size_t(row)].value(column);
}

int GridDataset::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridDataset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridDataset::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const fb::Value& v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, m_locale);
    case Qt::EditRole:
        // Decimals and doubles reach the editor as the text toString gives.
        if (v.is<fb::Decimal>() || v.is<double>())
            return v.toString();
        return v.toVariant();
    case ValueRole:
        return QVariant::fromValue(v);
    case Qt::TextAlignmentRole:
        if (isNumericKind(m_kinds[size_t(index.column())]))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool GridDataset::setData(const QModelIndex& index, const QVariant& input, int role) {
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const int column = index.column();
    fb::Value converted;
    if (!valueFromEditor(input, m_columns[size_t(column)], converted)) {
        emit editError(QStringLiteral("'%1' não é um valor válido para o campo %2.")
                           .arg(input.toString(), m_columns[size_t(column)].alias));
        return false;
    }
    int target = row;
    // Typing into another row first ends the current edit: an untouched new row is dropped, moving
    // the target up one when it lay above, and any other edit is posted, a failure refusing the
    // input.
    if (m_state != State::Browse && m_editRow != row) {
        if (m_state == State::Insert && !isModified()) {
            // A new row left untouched is dropped, not written empty.
            if (m_editRow < target)
                --target;
            cancel();
        } else {
            try {
                post();
            } catch (const fb::Error& e) {
                emit editError(e.message());
                return false;
            }
        }
    }
    if (m_state == State::Browse)
        edit(target);
    m_buffer[size_t(column)] = converted;
    if (m_state == State::Insert)
        m_modified[size_t(column)] = true;
    else
        m_modified[size_t(column)] = !(converted == m_rows[size_t(target)].value(column));
    emit dataChanged(this->index(target, column), this->index(target, column));
    return true;
}

QVariant GridDataset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && size_t(section) < m_columns.size() ? m_columns[size_t(section)].alias
                                                                  : QVariant();
    // Rows are numbered from 1.
    return section + 1;
}

Qt::ItemFlags GridDataset::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Computed columns are never editable, whatever isEditable says.
    if (isEditable() && !m_table.computed.contains(m_columns[size_t(index.column())].name))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridDataset::canFetchMore(const QModelIndex& parent) const {
    // False while a task is queued or running, so a fast-scrolling view cannot queue a second
    // batch.
    return !parent.isValid() && m_query && !m_atEnd && m_fetchError.isEmpty() && m_tasks == 0;
}

void GridDataset::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        requestBatch();
}

void GridDataset::sort(int column, Qt::SortOrder order) {
    if (column < 0 || size_t(column) >= m_columns.size() || m_rows.empty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    // Numeric mode puts item2 before item10; non-strings get no key and come ahead of strings in
    // ascending order.
    if (m_kinds[size_t(column)] == GridColumnKind::Text) {
        // Text sorts by the locale's collation; one key per row keeps a large sort fast.
        QCollator collator(m_locale);
        collator.setNumericMode(true);
        std::vector<std::optional<QCollatorSortKey>> keys;
        keys.reserve(m_rows.size());
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const fb::Value& v = value(int(r), column);
            keys.push_back(v.is<QString>() ? std::optional(collator.sortKey(v.as<QString>())) : std::nullopt);
        }
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const auto& x = keys[size_t(a)];
            const auto& y = keys[size_t(b)];
            const int c = !x || !y ? int(bool(x)) - int(bool(y)) : x->compare(*y);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    } else if (const auto key = sortKeyOf(m_kinds[size_t(column)])) {
        // Numbers and dates of one column compare by one integer or double each.
        std::vector<std::pair<bool, SortKey>> keys;
        keys.reserve(m_rows.size());
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const fb::Value& v = value(int(r), column);
            // Each key pairs a not-null flag with the value, so nulls sort first ascending and
            // last descending.
            keys.emplace_back(!v.isNull(), v.isNull() ? SortKey{} : key(v));
        }
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const auto& x = keys[size_t(a)];
            const auto& y = keys[size_t(b)];
            return order == Qt::AscendingOrder ? x < y : y < x;
        });
    } else {
        // Any other kind compares values directly with compareValues for each pair.
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const int c = compareValues(value(a, column), value(b, column));
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    std::vector<GridRow> sorted;
    sorted.reserve(m_rows.size());
    // newPos maps each old row index to its new one, for the edit row and every persistent index:
    // perm {2,0,1} gives newPos {1,2,0}.
    std::vector<int> newPos(m_rows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(perm[i])]));
        newPos[size_t(perm[i])] = int(i);
    }
    m_rows = std::move(sorted);
    if (m_editRow >= 0)
        m_editRow = newPos[size_t(m_editRow)];
    const QModelIndexList old = persistentIndexList();
    QModelIndexList now;
    now.reserve(old.size());
    for (const QModelIndex& i : old)
        now << index(newPos[size_t(i.row())], i.column());
    changePersistentIndexList(old, now);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridDataset::setState(State state) {
    // Leaving an edit only drops the buffer; the stored row was never changed, so nothing needs
    // restoring.
    if (state == State::Browse) {
        m_editRow = -1;
        m_buffer.clear();
        m_modified.clear();
    }
    m_state = state;
    emit stateChanged();
}

void GridDataset::edit(int row) {
    if (!isEditable() || row < 0 || row >= int(m_rows.size()))
        return;
    if (m_state == State::Edit && m_editRow == row)
        return;
    if (m_state != State::Browse) {
        // Cancelling a pending insert removes its row, so a target below it moves up one.
        const int inserted = m_state == State::Insert ? m_editRow : -1;
        cancel();
        if (inserted >= 0 && inserted < row)
            --row;
    }
    m_editRow = row;
    m_buffer = m_rows[size_t(row)].values();
    m_modified.assign(m_columns.size(), false);
    setState(State::Edit);
}

void GridDataset::insert(int row) {
    if (!isEditable() || m_state == State::Insert)
        return;
    if (m_state == State::Edit)
        cancel();
    row = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows({}, row, row);
    // The buffer includes the hidden key slot, so the new row is as wide as fetched rows.
    m_buffer.assign(m_columns.size() + size_t(m_hiddenColumns), fb::Value());
    m_rows.insert(m_rows.begin() + row, GridRow(m_buffer));
    endInsertRows();
    m_editRow = row;
    m_modified.assign(m_columns.size(), false);
    setState(State::Insert);
}

void GridDataset::cancel() {
    if (m_state == State::Insert) {
        const int row = m_editRow;
        setState(State::Browse);
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    } else if (m_state == State::Edit) {
        const int row = m_editRow;
        setState(State::Browse);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

int GridDataset::columnIndexByName(const QString& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name)
            return int(i);
    return -1;
}

std::vector<fb::Value> GridDataset::keyValues(const std::vector<fb::Value>& row) const {
    // With DB_KEY the key is the hidden last value; otherwise the key columns are found by name,
    // throwing when one is not among the grid's columns.
    if (m_table.usesDbKey())
        return {row.back()};
    std::vector<fb::Value> key;
    for (const QString& column : m_table.keyColumns) {
        const int i = columnIndexByName(column);
        if (i < 0)
            throw fb::Error(QStringLiteral("The key column %1 is not among the grid's columns").arg(column));
        key.push_back(row[size_t(i)]);
    }
    return key;
}

void GridDataset::run(const GridStatement& statement, fb::AffectedRows* affected,
                      std::vector<fb::Value>* returned) {
    fb::Statement st(*m_transaction);
    st.prepare(statement.sql);
    // Recorded before executing, so it holds the statement even when execution throws.
    m_lastWrite = statement;
    st.execute(statement.params);
    if (affected)
        *affected = st.affectedRows();
    if (returned && st.hasRow())
        *returned = st.row();
}

bool GridDataset::readRow(const std::vector<fb::Value>& key, std::vector<fb::Value>& row) {
    const GridStatement refresh = gridRefresh(m_table, key);
    fb::Statement st(*m_transaction);
    st.prepare(refresh.sql);
    st.execute(refresh.params);
    if (!st.fetch())
        return false;
    row = st.row();
    st.closeCursor();
    return true;
}

void GridDataset::post() {
    if (m_state == State::Browse || m_state == State::Inactive)
        return;
    QStringList names;
    for (const fb::Column& c : m_columns)
        names << c.name;
    const QStringList keyNames = m_table.usesDbKey() ? QStringList{DbKeyName} : m_table.keyColumns;
    const int row = m_editRow;
    std::vector<fb::Value> key;
    if (m_state == State::Edit) {
        // An edit with nothing changed ends without touching the database.
        if (std::none_of(m_modified.begin(), m_modified.end(), [](bool m) { return m; })) {
            setState(State::Browse);
            return;
        }
        fb::AffectedRows affected;
        run(gridUpdate(m_table.table, names, m_buffer, m_modified, keyNames,
                       keyValues(m_rows[size_t(row)].values())),
            &affected);
        // Anything but exactly one updated row throws before the state changes, leaving the edit
        // open with its buffer.
        if (affected.updated != 1)
            throw fb::Error(
                QStringLiteral("O registro não foi encontrado no banco de dados (%1 registros alterados).")
                    .arg(affected.updated));
        // The re-read uses the key from the new values, as an edit may change key columns; with
        // DB_KEY the stored row's hidden key still names the row.
        key = keyValues(m_buffer);
        if (m_table.usesDbKey())
            key = keyValues(m_rows[size_t(row)].values());
    } else {
        // An insert gets its key from the row the statement returns; with none, key stays empty
        // and the re-read is skipped.
        run(gridInsert(m_table.table, names, m_buffer, m_modified, keyNames), nullptr, &key);
    }
    m_rows[size_t(row)] = GridRow(m_buffer);
    const size_t width = m_buffer.size();
    setState(State::Browse);
    std::vector<fb::Value> fresh;
    // The stored row takes the server's version only when the key is complete and the re-read row
    // is as wide as the buffer, so values the server set show; otherwise the buffer stays.
    if (key.size() == size_t(keyNames.size()) && readRow(key, fresh) && fresh.size() == width)
        m_rows[size_t(row)] = GridRow(fresh);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridDataset::remove(int row) {
    if (!isEditable() || row < 0 || row >= int(m_rows.size()))
        return;
    // A pending insert is only dropped: removing that row ends there, and a row below it moves up
    // one.
    if (m_state == State::Insert) {
        const int inserted = m_editRow;
        cancel();
        if (inserted == row)
            return;
        if (inserted < row)
            --row;
    } else if (m_state == State::Edit) {
        cancel();
    }
    fb::AffectedRows affected;
    run(gridDelete(m_table.table, m_table.usesDbKey() ? QStringList{DbKeyName} : m_table.keyColumns,
                   keyValues(m_rows[size_t(row)].values())),
        &affected);
    // The row stays in the grid unless exactly one row was deleted.
    if (affected.deleted != 1)
        throw fb::Error(
            QStringLiteral("O registro não foi encontrado no banco de dados (%1 registros excluídos).")
                .arg(affected.deleted));
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void GridDataset::refreshRow(int row) {
    if (!isEditable() || row < 0 || row >= int(m_rows.size()))
        return;
    if (m_state != State::Browse && m_editRow == row) {
        const bool inserting = m_state == State::Insert;
        cancel();
        if (inserting)
            return;
    }
    std::vector<fb::Value> fresh;
    if (readRow(keyValues(m_rows[size_t(row)].values()), fresh)) {
        m_rows[size_t(row)] = GridRow(fresh);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    } else {
        // A row the re-read no longer finds leaves the grid, and an edit row below it moves up
        // one.
        if (m_editRow > row)
            --m_editRow;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
}

} // namespace qm::core
