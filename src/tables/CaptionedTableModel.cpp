/*
 * Keeps the column captions of a table model: the caption list sets the column count, supplies the
 * horizontal display headers, and lets one caption at a time be replaced.
 */
#include "tables/CaptionedTableModel.h"

namespace qm::tables {

CaptionedTableModel::CaptionedTableModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)) {}

int CaptionedTableModel::columnCount(const QModelIndex& parent) const {
    // Only the invisible root has columns, so the model stays a flat table.
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant CaptionedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_captions.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions[section];
}

bool CaptionedTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                        int role) {
    // Any other orientation or role, or a section outside the list, returns false and leaves every
    // caption as it was.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= m_captions.size())
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace qm::tables
