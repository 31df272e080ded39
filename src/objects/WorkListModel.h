#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace qm::objects {

// The rows of a work-list window (generators, domains, exceptions, UDFs): objects collected from the
// explorer or started in the window, each with the name it has in the database, a change state and a
// new-row flag, edited like a dataset. A row being changed is in edit (or insert) state until it is
// posted (the grid moves to another row, a save begins) or cancelled (its values come back; a row
// inserted and not yet posted goes). Subclasses hold the rows and say what a change does to their
// states.
class WorkListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit WorkListModel(QObject* parent = nullptr);

    State state() const { return m_state; }
    // The row in edit or insert state, -1 in browse state.
    int activeRow() const { return m_state == State::Browse ? -1 : m_activeRow; }

    // Appends a row in insert state (the subclass names it) and returns its index; a row being edited
    // is posted first.
    int append();
    // Puts a row in edit state (posting another one first); nothing when it is the active row.
    void edit(int row);
    // Ends the edit or insert, keeping the values.
    void post();
    // Ends the edit restoring the values, or drops the row being inserted.
    void cancel();
    // Removes a row (the window has dropped the object, or it never existed).
    void removeRowAt(int row);

    // Whether any row holds work not yet saved (a new row, a changed row, a row being edited).
    bool hasPendingWork() const;

    // What every kind of row tells: made here and not yet saved; its name in the database and as shown;
    // whether it holds a change not yet saved.
    virtual bool isNewRow(int row) const = 0;
    virtual QString storedName(int row) const = 0;
    virtual QString rowName(int row) const = 0;
    virtual bool isRowPending(int row) const = 0;
    // The row that holds an object of the database (not a new row), -1 when none.
    int rowOf(const QString& storedName) const;
    // The names in the database of every row that is not new.
    QSet<QString> storedNames() const;

    // The DDL of one row (the "DDL" page) and of all rows (the page of all).
    virtual QString rowDdl(int row) const = 0;
    virtual QString allDdl(const QDateTime& when) const = 0;

    // The column captions, in order; setHeaderData replaces one (translation).
    const QStringList& columnTitles() const { return m_titles; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The state or the pending work changed (the window enables its save button).
    void stateChanged();

protected:
    void setColumnTitles(const QStringList& titles) { m_titles = titles; }
    // Tells views that a row changed (all its cells).
    void rowChanged(int row);

    // Row storage.
    virtual int storedRows() const = 0;
    virtual void insertStored(int at) = 0;
    virtual void eraseStored(int row) = 0;
    virtual void backupRow(int row) = 0;
    virtual void restoreRow(int row) = 0;
    virtual void dropBackup() = 0;

    // Cells: DisplayRole, EditRole and CheckStateRole as the column needs.
    virtual QVariant cellData(int row, int column, int role) const = 0;
    // Writes a value (the row is in edit or insert state already); false when it is not accepted.
    virtual bool setCellData(int row, int column, const QVariant& value, int role) = 0;
    virtual bool isCheckColumn(int column) const;
    virtual bool isCellEditable(int row, int column) const;

    // What the state changes do to a row: a new row is named and flagged, an edited one marked.
    virtual void afterInsert(int row) = 0;
    virtual void enteredEdit(int row) = 0;
    // After a value was written to a cell (field change handlers).
    virtual void cellChanged(int row, int column);

private:
    State m_state = State::Browse;
    int m_activeRow = -1;
    QStringList m_titles;
    std::map<int, QVariant> m_headerOverrides;
};

// A work list whose rows are Row values.
template <class Row> class WorkList : public WorkListModel {
public:
    using WorkListModel::WorkListModel;

    const std::vector<Row>& rows() const { return m_rows; }
    const Row& row(int index) const { return m_rows[size_t(index)]; }

protected:
    Row& rowRef(int index) { return m_rows[size_t(index)]; }
    // Appends a row that exists in the database, in browse state (no insert state, no naming).
    int appendExisting(Row r) {
        const int at = int(m_rows.size());
        beginInsertRows({}, at, at);
        m_rows.push_back(std::move(r));
        endInsertRows();
        return at;
    }
    // Appends rows that exist in the database in one insertion: the views lay out once.
    void appendExistingRows(std::vector<Row> rows) {
        if (rows.empty())
            return;
        const int at = int(m_rows.size());
        beginInsertRows({}, at, at + int(rows.size()) - 1);
        for (Row& r : rows)
            m_rows.push_back(std::move(r));
        endInsertRows();
    }

    int storedRows() const override { return int(m_rows.size()); }
    void insertStored(int at) override { m_rows.insert(m_rows.begin() + at, Row{}); }
    void eraseStored(int row) override { m_rows.erase(m_rows.begin() + row); }
    void backupRow(int row) override { m_backup = m_rows[size_t(row)]; }
    void restoreRow(int row) override {
        if (m_backup)
            m_rows[size_t(row)] = *m_backup;
        m_backup.reset();
    }
    void dropBackup() override { m_backup.reset(); }

    std::vector<Row> m_rows;

private:
    std::optional<Row> m_backup;
};

} // namespace qm::objects
