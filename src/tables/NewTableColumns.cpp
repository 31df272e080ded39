/*
 * Table model for the columns of a table being created, one NewTableColumn per row. Which cells
 * accept edits depends on the column's type, through editableCells, and on whether the column is
 * computed; flags and setData both ask isEditable, so a disabled cell cannot be written. At most
 * one row holds an auto-increment scheme. Ticking its box only emits autoIncrementRequested, and a
 * later setAutoIncrement stores the scheme and clears it on every other row. m_modified is set by
 * every change.
 */
#include "tables/NewTableColumns.h"

namespace qm::tables {

namespace {

// These three columns are drawn as check boxes and written through CheckStateRole rather than
// EditRole.
bool isCheckColumn(int column) {
    return column == NewTableColumns::PrimaryKey || column == NewTableColumns::NotNull ||
           column == NewTableColumns::AutoIncrement;
}

} // namespace

NewTableColumns::NewTableColumns(QObject* parent)
    : CaptionedTableModel(QStringList{"Chave Primária", "Nome do Campo", "Tipo do Campo", "Tamanho", "Escala",
                                      "Subtipo", "Conjunto de Caracteres", "Não NULO", "AutoIncremento",
                                      "Computado Por"},
                          parent) {}

// m_counter only grows, so removed rows never free a number: after NOVO_CAMPO1 and NOVO_CAMPO2,
// removing the second, the next row is NOVO_CAMPO3.
int NewTableColumns::appendColumn() {
    const int row = int(m_columns.size());
    beginInsertRows({}, row, row);
    NewTableColumn c;
    c.name = QStringLiteral("NOVO_CAMPO%1").arg(++m_counter);
    m_columns.push_back(c);
    endInsertRows();
    m_modified = true;
    return row;
}

// A row out of range is ignored.
void NewTableColumns::removeColumn(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_columns.erase(m_columns.begin() + row);
    endRemoveRows();
    m_modified = true;
}

// Passing nullopt clears this row only. For example, if row 0 holds a scheme and row 2 is given
// one, row 0 is reset and repainted, then row 2 is set.
void NewTableColumns::setAutoIncrement(int row, std::optional<ColumnAutoIncrement> scheme) {
    if (row < 0 || row >= rowCount())
        return;
    if (scheme) {
        for (int other = 0; other < rowCount(); ++other) {
            if (other != row && m_columns[size_t(other)].autoIncrement) {
                m_columns[size_t(other)].autoIncrement.reset();
                rowChanged(other);
            }
        }
    }
    m_columns[size_t(row)].autoIncrement = std::move(scheme);
    m_modified = true;
    rowChanged(row);
}

void NewTableColumns::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int NewTableColumns::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The row is not range-checked here; callers check it first. The default case covers PrimaryKey,
// FieldName, FieldType and ComputedBy, which stay editable even on a computed column.
bool NewTableColumns::isEditable(int row, int column) const {
    const NewTableColumn& c = m_columns[size_t(row)];
    const NewColumnCells cells = editableCells(c.type);
    const bool computed = !c.computedBy.trimmed().isEmpty();
    switch (column) {
    case Size:
        return cells.size && !computed;
    case Scale:
        return cells.scale && !computed;
    case SubType:
        return cells.subType && !computed;
    case Charset:
        return cells.charset && !computed;
    case NotNull:
        return !computed;
    case AutoIncrement:
        return cells.autoIncrement && !computed;
    default:
        return true;
    }
}

QVariant NewTableColumns::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NewTableColumn& c = m_columns[size_t(index.row())];
    // The auto-increment box shows as checked exactly when a scheme is present.
    if (role == Qt::CheckStateRole && isCheckColumn(index.column())) {
        const bool on = index.column() == PrimaryKey ? c.primaryKey
                        : index.column() == NotNull  ? c.notNull
                                                     : c.autoIncrement.has_value();
        return on ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case FieldName:
        return c.name;
    case FieldType:
        return c.type;
    case Size:
        return c.size;
    case Scale:
        return c.scale;
    case SubType:
        return c.subType;
    case Charset:
        return c.charset;
    case ComputedBy:
        return c.computedBy;
    default:
        return {};
    }
}

bool NewTableColumns::setData(const QModelIndex& index, const QVariant& value, int role) {
    // isEditable is checked before the role, so a tick on a disabled check cell is refused as
    // well.
    if (!index.isValid() || index.row() >= rowCount() || !isEditable(index.row(), index.column()))
        return false;
    NewTableColumn& c = m_columns[size_t(index.row())];
    const int row = index.row();
    if (role == Qt::CheckStateRole && isCheckColumn(index.column())) {
        const bool on = value.toInt() == Qt::Checked;
        if (index.column() == PrimaryKey) {
            c.primaryKey = on;
        } else if (index.column() == NotNull) {
            c.notNull = on;
        } else if (on) {
            // Ticking asks for a scheme; the row is marked once there is one.
            m_modified = true;
            // The box stays unchecked and the row is not repainted until setAutoIncrement stores a
            // scheme.
            emit autoIncrementRequested(row);
            return true;
        } else {
            c.autoIncrement.reset();
        }
        m_modified = true;
        rowChanged(row);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    switch (index.column()) {
    case FieldName:
        // Names are typed as the server takes unquoted names: upper case.
        c.name = text.trimmed().toUpper();
        break;
    case FieldType:
        changeType(c, text);
        break;
    case Size:
        c.size = text.trimmed();
        break;
    case Scale:
        c.scale = text.trimmed();
        break;
    case SubType:
        // SubType and Charset are upper-cased like names, while Size and Scale are only trimmed.
        c.subType = text.trimmed().toUpper();
        break;
    case Charset:
        c.charset = text.trimmed().toUpper();
        break;
    case ComputedBy:
        // The expression is stored untrimmed; only its emptiness test trims it.
        c.computedBy = text;
        // A computed column is never fed automatically.
        if (!text.trimmed().isEmpty())
            c.autoIncrement.reset();
        break;
    default:
        return false;
    }
    m_modified = true;
    rowChanged(row);
    return true;
}

Qt::ItemFlags NewTableColumns::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    // A cell that cannot be edited stays selectable but not enabled, so it appears greyed out.
    if (!isEditable(index.row(), index.column()))
        return f;
    f |= Qt::ItemIsEnabled;
    f |= isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

} // namespace qm::tables
