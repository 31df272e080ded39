#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <vector>

namespace qm::sqltools {

// One statement run in the editor: its number, the editor's whole text, when it ran and the Messages
// text it left.
struct HistoryRecord {
    int IDHISTORICO = 0;
    QString SQL;
    QDateTime EXECUCAO;
    QString PLAN;
};

// The editor's history while the window is open, as the rows of its grid ("#", "Consulta SQL", "Hora
// da Execução"), with a current record that the history buttons move.
class SqlHistory : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Adds a record numbered by the history counter and makes it current.
    const HistoryRecord& add(const QString& sql, const QString& plan,
                             const QDateTime& when = QDateTime::currentDateTime());
    void clear();
    int count() const { return int(m_records.size()); }
    const HistoryRecord& record(int row) const { return m_records[size_t(row)]; }
    int current() const { return m_current; }
    void setCurrent(int row);
    // Moves one record back or forward (staying at the ends); the record now current, or null.
    const HistoryRecord* previous();
    const HistoryRecord* next();

    // The text shown below the grid for a record: its SQL, an empty line, "Statement Plan", a rule and
    // its PLAN.
    static QString detailText(const HistoryRecord& record);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentChanged(int row);

private:
    std::vector<HistoryRecord> m_records;
    int m_counter = 0;
    int m_current = -1;
};

} // namespace qm::sqltools
