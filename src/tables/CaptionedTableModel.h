#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace qm::tables {

// A table model whose columns have fixed Portuguese captions that a language file may replace
// (TranslateForm sets them through setHeaderData). The captions also fix the number of columns.
class CaptionedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CaptionedTableModel(QStringList captions, QObject* parent);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QStringList m_captions;
};

} // namespace qm::tables
