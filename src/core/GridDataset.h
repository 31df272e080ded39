#pragma once

#include "core/GridRow.h"
#include "core/GridSql.h"
#include "core/GridValue.h"
#include "fb/Attachment.h"
#include "fb/Column.h"
#include "fb/Statement.h"
#include "fb/Value.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

namespace qm::core {

class GridFetchWorker;
struct GridQuery;

// The rows of one query for the data grid. A worker thread reads them from the server in batches
// ("grid mode": a batch when the view needs more rows) or all at once (grid mode off), so the screen
// never waits for the server. With an update table it edits rows inside the owner's transaction: the
// row is told by the primary key, or by RDB$DB_KEY when the table has none.
class GridDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // The fb::Value of a cell, for sorting, filtering, summaries and exports.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit GridDataset(QObject* parent = nullptr);
    ~GridDataset() override;

    // The owner's transaction; it must outlive the dataset's open query.
    void setTransaction(fb::Transaction* transaction);
    fb::Transaction* transaction() const { return m_transaction; }
    void setBatchSize(int rows) { m_batchSize = std::max(1, rows); }
    int batchSize() const { return m_batchSize; }
    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }

    // Prepares the query (throws fb::Error) and starts reading its first batch in the background. The
    // rows of any previous query are dropped; batches of it still under way are ignored when they come.
    void open(const QString& sql, const std::vector<fb::Value>& params = {});
    // Opens "SELECT * FROM table" with the table as update table (rows become editable).
    void openTable(const QString& table);
    // Stops any reading and drops the rows. Needed before the owner ends its transaction.
    void close();
    // Opens the last query (or table) again, also after close(): the owner closes, commits or rolls back,
    // and reopens.
    void reopen();
    // Shows rows read already (the output of a procedure run, say): read-only, every row loaded. The
    // rows of any previous query are dropped; close() drops these.
    void setRows(std::vector<fb::Column> columns, const std::vector<std::vector<fb::Value>>& rows);
    bool isOpen() const { return m_query != nullptr || m_fixedRows; }
    const QString& sql() const { return m_sql; }
    // The parameter values the query was opened with.
    const std::vector<fb::Value>& params() const { return m_params; }

    // Grid mode on: rows are read a batch at a time as the view asks. Off: every row is read (in the
    // background, with loadProgress) and the all-rows-loaded flag is set. Nothing happens when the
    // dataset is already in the mode asked.
    void SetGridMode(bool on);
    bool gridMode() const { return m_gridMode; }
    bool allRowsLoaded() const { return m_allRowsLoaded; }
    // The cursor has given its last row (or failed).
    bool atEnd() const { return m_atEnd; }
    bool isFetching() const { return m_tasks > 0; }
    // Stops loading every row; the rows read so far stay and more can be read later.
    void cancelLoad();
    // The last error from reading rows; empty when none. An error never counts as the end of the data.
    const QString& fetchError() const { return m_fetchError; }
    // Waits (running the event loop) until no read is under way; false on timeout.
    bool waitForIdle(int msecs = 30000);

    // Editing.
    bool isEditable() const { return !m_table.table.isEmpty() && m_query; }
    const GridTableInfo& tableInfo() const { return m_table; }
    State state() const { return m_state; }
    int editRow() const { return m_editRow; }
    // Whether the pending edit or insert has changed any value.
    bool isModified() const {
        return std::find(m_modified.begin(), m_modified.end(), true) != m_modified.end();
    }
    void edit(int row);
    void insert(int row);
    // Writes the pending edit or insert (throws fb::Error and stays in that state when the server refuses).
    void post();
    void cancel();
    // Deletes the row on the server at once.
    void remove(int row);
    // Reads the row again from the server.
    void refreshRow(int row);
    // The last statement written to the server, for whoever wants to show or check it.
    const GridStatement& lastWrite() const { return m_lastWrite; }

    const std::vector<fb::Column>& columns() const { return m_columns; }
    GridColumnKind columnKind(int column) const { return m_kinds[size_t(column)]; }
    fb::Value value(int row, int column) const;
    int loadedRows() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // Sorts the loaded rows (stable, NULL first).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void fetchFailed(const QString& message);
    void loadProgress(int rows);
    // Loading every row ended: complete, or stopped by cancelLoad or an error.
    void loadFinished(bool complete);
    void stateChanged();
    // An edit could not be applied (a value of the wrong kind, a refused post from setData).
    void editError(const QString& message);

private:
    friend class GridFetchWorker;
    void startQuery(const QString& sql, const std::vector<fb::Value>& params, const GridTableInfo& table);
    void requestBatch();
    void requestAll();
    void receiveRows(int generation, std::vector<GridRow> rows, bool atEnd, bool finished);
    void receiveError(int generation, const QString& message, bool cancelled);
    void stopWorker();
    std::vector<fb::Value> keyValues(const std::vector<fb::Value>& row) const;
    void run(const GridStatement& statement, fb::AffectedRows* affected = nullptr,
             std::vector<fb::Value>* returned = nullptr);
    bool readRow(const std::vector<fb::Value>& key, std::vector<fb::Value>& row);
    int columnIndexByName(const QString& name) const;
    void setState(State state);

    fb::Transaction* m_transaction = nullptr;
    QThread m_thread;
    GridFetchWorker* m_worker = nullptr;
    std::shared_ptr<GridQuery> m_query;
    int m_generation = 0;
    int m_batchSize = 100;
    QLocale m_locale;
    QString m_sql;
    std::vector<fb::Value> m_params;
    GridTableInfo m_table;
    std::vector<fb::Column> m_columns; // the visible columns
    std::vector<GridColumnKind> m_kinds;
    int m_hiddenColumns = 0; // RDB$DB_KEY at the end of each row
    std::vector<GridRow> m_rows;
    bool m_gridMode = true;
    bool m_allRowsLoaded = false;
    bool m_fixedRows = false; // rows handed over by setRows
    bool m_atEnd = true;
    int m_tasks = 0; // reads asked of the worker and not yet answered
    bool m_loadingAll = false;
    QString m_fetchError;

    State m_state = State::Inactive;
    int m_editRow = -1;
    std::vector<fb::Value> m_buffer;
    std::vector<bool> m_modified;
    GridStatement m_lastWrite;
};

} // namespace qm::core
