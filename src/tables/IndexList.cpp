/*
 * Models the indexes window: it reads user indexes from the system tables, keeps each row's edited
 * definition beside the one the database holds, and turns the differences into a compile script.
 * IndexReader builds IndexRows whose saved copy equals the read definition. IndexList keeps them
 * in m_rows and maps each existing row's original name to its position in m_byName. Every edit
 * passes editable(), which refuses an index that backs a key, and then changed(), which repaints
 * the row and emits pendingChanged. script() emits lines for each row according to its status.
 * markSaved() copies every edited definition into its saved one, so all rows read as Unchanged.
 */
#include "tables/IndexList.h"

#include "core/Identifiers.h"
#include "core/Language.h"
#include "fb/Statement.h"
#include "tables/TableDdl.h"

namespace qm::tables {

namespace {

// Whether the whole text is one parenthesised expression: its first "(" closes at its last character.
// Quoted strings and names do not count.
bool isParenthesised(const QString& text) {
    // For example, "(A)+(B)" starts and ends with a parenthesis, but its first "(" closes at index
    // 2, not at the end, so it is false and computedBy wraps it.
    if (!text.startsWith(u'(') || !text.endsWith(u')'))
        return false;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside a quote only the same quote character ends it, so a ")" or the other quote inside
        // a string is ignored. A doubled quote closes and reopens at once.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return i == text.size() - 1;
        }
    }
    // Reached only when the parentheses never balance back to zero.
    return false;
}

// "UPPER(NAME)" becomes "(UPPER(NAME))", while "(A+B)" is kept as it is.
QString computedBy(const QString& expression) {
    QString e = expression.trimmed();
    // A source that ends inside a "--" comment needs its line ended before what follows.
    if (e.mid(e.lastIndexOf(u'\n') + 1).contains(QStringLiteral("--")))
        e += u'\n';
    return isParenthesised(e) ? e : u'(' + e + u')';
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names)
        quoted << core::quoteIdentifier(n);
    return quoted.join(u',');
}

// Looks the message up under the frmIndexes section, with the Portuguese text as the fallback.
QString text(const char* key, const QString& portuguese) {
    return core::lang().text(QStringLiteral("frmIndexes"), QString::fromLatin1(key), portuguese);
}

} // namespace

// A row with no saved copy is always Changed, so it gets created. The edited copy borrows the
// saved active flag, so the comparison covers everything else. Only when nothing else differs does
// the active flag alone decide between ActiveOnly and Unchanged.
IndexStatus IndexRow::status() const {
    if (!saved)
        return IndexStatus::Changed;
    IndexDefinition shape = index;
    shape.inactive = saved->inactive;
    if (shape != *saved)
        return IndexStatus::Changed;
    return index.inactive != saved->inactive ? IndexStatus::ActiveOnly : IndexStatus::Unchanged;
}

// A non-blank expression takes precedence over the field list. Fields are quoted and joined by
// commas with no spaces.
QString createIndexText(const IndexDefinition& index) {
    QString s = QStringLiteral("CREATE ");
    if (index.unique)
        s += QStringLiteral("UNIQUE ");
    if (index.descending)
        s += QStringLiteral("DESCENDING ");
    s += QStringLiteral("INDEX ") + core::quoteIdentifier(index.name) + CR + QStringLiteral("ON ") +
         core::quoteIdentifier(index.table);
    if (!index.expression.trimmed().isEmpty())
        return s + QStringLiteral(" COMPUTED BY ") + computedBy(index.expression) + u';';
    return s + QStringLiteral(" (") + quotedList(index.fields) + QStringLiteral(");");
}

// The trailing empty string of each group becomes a blank line when script() joins the lines. An
// Unchanged row contributes no lines.
QStringList indexScriptLines(const IndexRow& row) {
    const IndexDefinition& index = row.index;
    const QString name = core::quoteIdentifier(index.name);
    const auto created = [&] {
        QStringList lines{createIndexText(index)};
        if (index.inactive)
            lines << QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" INACTIVE;");
        if (!index.description.isEmpty())
            lines << QStringLiteral("COMMENT ON INDEX ") + name + QStringLiteral(" IS ") +
                         core::quoteString(index.description) + u';';
        return lines << QString();
    };
    if (row.isNew())
        return created();
    switch (row.status()) {
    case IndexStatus::Changed:
        // The drop uses the name the database knows, because the edited name may differ; the
        // create that follows uses the new name.
        return QStringList{QStringLiteral("DROP INDEX ") + core::quoteIdentifier(row.originalName()) + u';'} +
               created();
    case IndexStatus::ActiveOnly:
        return {QStringLiteral("ALTER INDEX ") + core::quoteIdentifier(row.originalName()) +
                    (index.inactive ? QStringLiteral(" INACTIVE;") : QStringLiteral(" ACTIVE;")),
                QString()};
    case IndexStatus::Unchanged:
        break;
    }
    return {};
}

// The statement has no terminator because it is run directly, not placed in a script.
QString dropIndexStatement(const QString& name) {
    return QStringLiteral("DROP INDEX ") + core::quoteIdentifier(name);
}

// The placeholders are filled in order: the original index name, the constraint name, its type and
// the table.
QString keyIndexRefusal(const IndexRow& row) {
    if (!row.backsKey())
        return {};
    return text("MsgKeyIndex",
                QStringLiteral("O índice %1 sustenta a restrição %2 (%3) da tabela %4: o Firebird "
                               "não permite apagá-lo, alterá-lo nem desativá-lo. Altere a "
                               "restrição na janela da tabela."))
        .arg(row.originalName(), row.constraintName, row.constraintType, row.index.table);
}

// --- reading ------------------------------------------------------------------------------------------

IndexReader::IndexReader(fb::Transaction& transaction) : m_transaction(transaction) {}

// Defined here, where fb::Statement is a complete type, because the unique_ptr members must see it
// to delete their statements.
IndexReader::~IndexReader() = default;

namespace {

// The columns every index read selects, and what it joins: the index, and the key it backs.
const QString IndexColumns = QStringLiteral(
    "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
    "COALESCE(I.RDB$INDEX_INACTIVE, 0), COALESCE(I.RDB$INDEX_TYPE, 0), I.RDB$EXPRESSION_SOURCE, "
    "I.RDB$DESCRIPTION, I.RDB$STATISTICS, TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$CONSTRAINT_TYPE) "
    "FROM RDB$INDICES I LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = "
    "I.RDB$INDEX_NAME "
    "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0");

// The row of the statement's current line of IndexColumns; a field index's segments are still to add.
IndexRow indexRowOf(const fb::Statement& s) {
    // Columns are read by position in IndexColumns' select order, and a NULL text becomes an empty
    // string.
    const auto textOf = [&](int column) { return s.isNull(column) ? QString() : s.value(column).toString(); };
    IndexRow row;
    IndexDefinition& d = row.index;
    d.name = textOf(0);
    d.table = textOf(1);
    // Only the value 1 sets unique and descending, while any non-zero value sets inactive.
    d.unique = s.value(2).as<int64_t>() == 1;
    d.inactive = s.value(3).as<int64_t>() != 0;
    d.descending = s.value(4).as<int64_t>() == 1;
    d.expression = textOf(5);
    // A source that is only blank counts as no expression, so the row is read as a field index.
    if (d.expression.trimmed().isEmpty())
        d.expression.clear();
    d.description = textOf(6);
    // When the stored statistics are NULL, the row's statistics stay empty.
    if (!s.isNull(7))
        row.statistics = s.value(7).as<double>();
    row.constraintName = textOf(8);
    row.constraintType = textOf(9);
    return row;
}

} // namespace

// Both statements are prepared on the first call and reused afterwards. The name is the only
// parameter.
std::optional<IndexRow> IndexReader::read(const QString& name) {
    if (!m_index) {
        m_index = std::make_unique<fb::Statement>(m_transaction);
        m_index->prepare(IndexColumns + QStringLiteral(" AND I.RDB$INDEX_NAME = ?"));
        m_segments = std::make_unique<fb::Statement>(m_transaction);
        m_segments->prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                                           "WHERE RDB$INDEX_NAME = ? ORDER BY RDB$FIELD_POSITION"));
    }
    m_index->execute({fb::Value(name)});
    // No row, including for a system index that the WHERE clause excludes, gives nullopt.
    if (!m_index->fetch())
        return std::nullopt;
    IndexRow row = indexRowOf(*m_index);
    // The cursor is closed before the segment query runs on the same transaction.
    m_index->closeCursor();
    if (row.index.expression.isEmpty()) {
        m_segments->execute({fb::Value(name)});
        while (m_segments->fetch())
            row.index.fields << m_segments->value(0).toString();
        m_segments->closeCursor();
    }
    // saved is set after the fields are filled, so a freshly read row compares as Unchanged.
    row.saved = row.index;
    return row;
}

// These two statements are local and prepared on every call, apart from m_index and m_segments.
QHash<QString, IndexRow> IndexReader::readAll() {
    QHash<QString, IndexRow> rows;
    {
        fb::Statement indexes(m_transaction);
        indexes.prepare(IndexColumns);
        indexes.execute();
        while (indexes.fetch()) {
            IndexRow row = indexRowOf(indexes);
            // An index that backs more than one key is listed with the first, as read() does.
            if (!rows.contains(row.index.name))
                rows.insert(row.index.name, std::move(row));
        }
    }
    fb::Statement segments(m_transaction);
    segments.prepare(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$FIELD_NAME) FROM "
                                    "RDB$INDEX_SEGMENTS ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION"));
    // The rows are ordered by index name, so one index's segments arrive together and the hash
    // lookup runs once per name.
    segments.execute();
    QString lastName;
    IndexRow* last = nullptr;
    while (segments.fetch()) {
        const QString name = segments.value(0).toString();
        if (name != lastName) {
            lastName = name;
            const auto it = rows.find(name);
            // last is null for a name that is not listed, such as a system index, and for an
            // expression index, so their segments are skipped.
            last = it == rows.end() || !it->index.expression.isEmpty() ? nullptr : &*it;
        }
        if (last)
            last->index.fields << segments.value(1).toString();
    }
    // This runs after the segments are in place, so status() also compares the field lists.
    for (IndexRow& row : rows)
        row.saved = row.index;
    return rows;
}

// --- the list -----------------------------------------------------------------------------------------

IndexList::IndexList(QObject* parent)
    : CaptionedTableModel(QStringList{"Índice", "Tabela Relacionada", "Única", "Ativo", "Descendente",
                                      "Estatísticas", "Campos Relacionados"},
                          parent) {}

// New rows are never put in m_byName, so an empty name finds -1.
int IndexList::find(const QString& originalName) const {
    return m_byName.value(originalName, -1);
}

// Needed after a removal, because every later row moves up by one position.
void IndexList::reindex() {
    m_byName.clear();
    for (int i = 0; i < size(); ++i)
        if (!m_rows[size_t(i)].isNew())
            m_byName.insert(m_rows[size_t(i)].originalName(), i);
}

// The duplicate check uses the original name. A new row has an empty name, which is never found,
// so it is always appended. A row read from the database is Unchanged, so no pendingChanged is
// emitted.
int IndexList::add(const IndexRow& row) {
    if (const int listed = find(row.originalName()); listed >= 0)
        return listed;
    const int at = size();
    beginInsertRows({}, at, at);
    m_rows.push_back(row);
    if (!row.isNew())
        m_byName.insert(row.originalName(), at);
    endInsertRows();
    return at;
}

// The row has no saved copy, so it counts as pending and stays out of m_byName until markSaved.
int IndexList::addNew() {
    IndexRow row;
    row.index.name = QStringLiteral("_IDX");
    const int at = size();
    beginInsertRows({}, at, at);
    m_rows.push_back(row);
    endInsertRows();
    emit pendingChanged();
    return at;
}

// An out-of-range row is ignored. Once removed, the row simply contributes no lines to script().
// The map is rebuilt before endRemoveRows, so views reacting to the signal see correct positions.
void IndexList::remove(int row) {
    if (row < 0 || row >= size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    reindex();
    endRemoveRows();
    emit pendingChanged();
}

// There is no bounds check here; every caller checks the row first.
bool IndexList::editable(int row) {
    const QString refusal = keyIndexRefusal(m_rows[size_t(row)]);
    if (refusal.isEmpty())
        return true;
    emit refused(refusal);
    return false;
}

// pendingChanged is emitted even when the edit returns the row to its saved state.
void IndexList::changed(int row) {
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit pendingChanged();
}

// The same text returns false without a refusal. The field list is not cleared, and
// createIndexText uses the expression whenever it is not blank.
bool IndexList::setExpression(int row, const QString& expression) {
    if (row < 0 || row >= size() || m_rows[size_t(row)].index.expression == expression)
        return false;
    if (!editable(row))
        return false;
    m_rows[size_t(row)].index.expression = expression;
    changed(row);
    return true;
}

// An empty list keeps any expression. There is no equality check, so picking the same fields still
// emits the change signals.
bool IndexList::setFields(int row, const QStringList& fields) {
    if (row < 0 || row >= size() || !editable(row))
        return false;
    IndexDefinition& d = m_rows[size_t(row)].index;
    d.fields = fields;
    if (!fields.isEmpty())
        d.expression.clear();
    changed(row);
    return true;
}

// New rows count as pending because their status is Changed.
bool IndexList::hasPendingChanges() const {
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const IndexRow& r) { return r.status() != IndexStatus::Unchanged; });
}

QString IndexList::script() const {
    QStringList lines;
    for (const IndexRow& r : m_rows)
        lines << indexScriptLines(r);
    // The empty strings after each group become blank lines between the statements.
    return lines.join(QStringLiteral("\r\n"));
}

// reindex is needed because every row's original name now equals its edited name, and new rows now
// exist in the database.
void IndexList::markSaved() {
    for (IndexRow& r : m_rows)
        r.saved = r.index;
    reindex();
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(size() - 1, ColumnCount - 1));
    emit pendingChanged();
}

int IndexList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : size();
}

QVariant IndexList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size())
        return {};
    const IndexRow& r = m_rows[size_t(index.row())];
    const IndexDefinition& d = r.index;
    // Only the three flag columns answer CheckStateRole. Active is shown as the inverse of
    // inactive.
    if (role == Qt::CheckStateRole) {
        switch (index.column()) {
        case Unique:
            return d.unique ? Qt::Checked : Qt::Unchecked;
        case Active:
            return d.inactive ? Qt::Unchecked : Qt::Checked;
        case Descending:
            return d.descending ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }
    // The refusal is shown as the tooltip on every column of a row that backs a key.
    if (role == Qt::ToolTipRole && r.backsKey())
        return keyIndexRefusal(r);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Name:
        return d.name;
    case Table:
        return d.table;
    case Statistics:
        // Missing statistics give an empty variant, so the cell stays blank rather than showing 0.
        return r.statistics ? QVariant(*r.statistics) : QVariant();
    case Fields:
        return d.fields.join(u',');
    default:
        return {};
    }
}

bool IndexList::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= size())
        return false;
    const int row = index.row();
    IndexDefinition& d = m_rows[size_t(row)].index;
    if (role == Qt::CheckStateRole) {
        // The column is checked before editable(), so a check state sent to another column fails
        // without a refusal message.
        const bool on = value.toInt() == Qt::Checked;
        if (index.column() != Unique && index.column() != Active && index.column() != Descending)
            return false;
        if (!editable(row))
            return false;
        if (index.column() == Unique)
            d.unique = on;
        else if (index.column() == Active)
            d.inactive = !on;
        else
            d.descending = on;
        changed(row);
        return true;
    }
    if (role != Qt::EditRole || (index.column() != Name && index.column() != Table))
        return false;
    // Typed names are upper case, as the server takes names without quotes.
    const QString text =
        index.column() == Name ? value.toString().trimmed().toUpper() : value.toString().trimmed();
    QString& target = index.column() == Name ? d.name : d.table;
    // An unchanged value counts as success and is not refused, even for a row that backs a key.
    if (target == text)
        return true;
    if (!editable(row))
        return false;
    target = text;
    changed(row);
    return true;
}

Qt::ItemFlags IndexList::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case Unique:
    case Active:
    case Descending:
        return f | Qt::ItemIsUserCheckable;
    case Name:
    case Table:
    // setData accepts EditRole only for Name and Table, so the field list changes only through
    // setFields.
    case Fields: // its editor is the field picker's button
        return f | Qt::ItemIsEditable;
    default:
        return f;
    }
}

} // namespace qm::tables
