/*
 * Turns the rows of the new-table window into Firebird DDL. editableCells decides per type which
 * cells a row may fill. changeType clears the other cells when the type changes. typeDeclaration
 * and newColumnDeclaration build one column's text from the cells that are kept. createTableText
 * first collects the primary-key columns, so it knows whether the key goes on a column line or on
 * a PRIMARY KEY line of its own. It then joins the lines with CR LF and appends the generator text
 * of each auto-increment column that is not an identity.
 */
#include "tables/NewTableDdl.h"

#include "core/Identifiers.h"
#include "fb/Statement.h"

namespace qm::tables {

namespace {

// Separator placed between the lines of the CREATE TABLE text.
const QString CRLF = QStringLiteral("\r\n");

// The match is exact and case-sensitive, so "varchar" matches none of the upper-case names.
bool isOneOf(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

// Example: a NUMERIC row with size " 9 " and scale "2" gives "NUMERIC(9,2)", and with an empty
// scale it gives "NUMERIC(9)". Size is ignored for any type outside these three branches.
QString typeDeclaration(const NewTableColumn& c) {
    const QString size = c.size.trimmed();
    const QString scale = c.scale.trimmed();
    const QString subType = c.subType.trimmed();
    QString s = c.type;
    if (isOneOf(c.type, {"VARCHAR", "CHAR", "CSTRING"})) {
        if (!size.isEmpty())
            s += u'(' + size + u')';
    } else if (isOneOf(c.type, {"NUMERIC", "DECIMAL"})) {
        if (!size.isEmpty())
            s += u'(' + size + (scale.isEmpty() ? QString() : u',' + scale) + u')';
    } else if (c.type == QStringLiteral("BLOB")) {
        if (!subType.isEmpty())
            s += QStringLiteral(" SUB_TYPE ") + subType;
        if (!size.isEmpty())
            s += QStringLiteral(" SEGMENT SIZE ") + size;
    }
    // The character set is written only for types whose charset cell is editable, so a leftover
    // value on another type never reaches the text.
    if (editableCells(c.type).charset && !c.charset.trimmed().isEmpty())
        s += QStringLiteral(" CHARACTER SET ") + core::quoteIdentifier(c.charset.trimmed());
    return s;
}

} // namespace

// Any type not named here and refused by canAutoIncrement gets all five flags false.
NewColumnCells editableCells(const QString& type) {
    NewColumnCells cells;
    if (isOneOf(type, {"VARCHAR", "CHAR", "CSTRING"})) {
        cells.size = true;
        cells.charset = true;
    } else if (isOneOf(type, {"NUMERIC", "DECIMAL"})) {
        cells.size = true;
        cells.scale = true;
    } else if (type == QStringLiteral("BLOB")) {
        cells.size = true;
        cells.subType = true;
        cells.charset = true;
    } else if (canAutoIncrement(type)) {
        cells.autoIncrement = true;
    }
    return cells;
}

// Values of the old type, such as a VARCHAR length, would otherwise be written for the new one.
// The auto-increment scheme is dropped too when the new type does not take it.
void changeType(NewTableColumn& c, const QString& type) {
    c.type = type;
    const NewColumnCells cells = editableCells(type);
    if (!cells.size)
        c.size.clear();
    if (!cells.scale)
        c.scale.clear();
    if (!cells.subType)
        c.subType.clear();
    if (!cells.charset)
        c.charset.clear();
    if (!cells.autoIncrement)
        c.autoIncrement.reset();
}

QString newColumnDeclaration(const NewTableColumn& c) {
    const QString name = core::quoteIdentifier(c.name.trimmed()) + u' ';
    // A computed column is declared by its expression alone: type, size and identity are left out
    // even if the row still holds them.
    if (!c.computedBy.trimmed().isEmpty())
        return name + QStringLiteral("COMPUTED BY (") + c.computedBy.trimmed() + u')';
    QString s = name + typeDeclaration(c);
    if (c.autoIncrement && c.autoIncrement->identity)
        s += u' ' + identityClause(c.autoIncrement->scheme.initialValue);
    return s;
}

QString createTableText(const QString& table, const std::vector<NewTableColumn>& columns) {
    QStringList keys;
    for (const NewTableColumn& c : columns)
        if (c.primaryKey)
            keys << core::quoteIdentifier(c.name.trimmed());
    // One key column is declared on its line; several make a key of their own after the columns.
    const bool tableKey = keys.size() > 1;
    QStringList lines{QStringLiteral("CREATE TABLE ") + core::quoteIdentifier(table.trimmed()) + u'('};
    for (size_t i = 0; i < columns.size(); ++i) {
        const NewTableColumn& c = columns[i];
        QString line = newColumnDeclaration(c);
        // Computed columns get no NOT NULL, in line with newColumnDeclaration writing no type for
        // them.
        if (c.notNull && c.computedBy.trimmed().isEmpty())
            line += QStringLiteral(" NOT NULL");
        if (c.primaryKey && !tableKey)
            line += QStringLiteral(" PRIMARY KEY");
        // Every column line but the last gets a comma, and the last gets one too when a
        // table-level PRIMARY KEY line follows.
        if (i + 1 < columns.size() || tableKey)
            line += u',';
        lines << line;
    }
    if (tableKey)
        lines << QStringLiteral("PRIMARY KEY (") + keys.join(u',') + u')';
    lines << QStringLiteral(");");
    QString text = lines.join(CRLF);
    // Generator text uses the trimmed names and is appended right after ");" with nothing added in
    // between; identity and computed columns get none.
    for (const NewTableColumn& c : columns)
        if (c.autoIncrement && !c.autoIncrement->identity && c.computedBy.trimmed().isEmpty())
            text += autoIncrementText(table.trimmed(), c.name.trimmed(), c.autoIncrement->scheme);
    return text;
}

// Runs on the caller's transaction and returns the names sorted.
QStringList characterSetNames(fb::Transaction& transaction) {
    return fb::queryStrings(transaction,
                            QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS "
                                           "ORDER BY RDB$CHARACTER_SET_NAME"));
}

} // namespace qm::tables
