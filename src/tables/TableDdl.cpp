/*
 * Writes the DDL text of an existing table, plus single statements for adding and dropping keys,
 * dropping a column and moving one. TableStructure::read fills one structure from TableMetadata:
 * fields, unique, primary and foreign keys, checks and the database's default character set.
 * generateTableDdl turns that structure into lines: a banner header, then CREATE TABLE with one
 * line per field. After that come ALTER TABLE sections for each kind of key and for the checks,
 * each under its own banner. The remaining functions build one statement each from names the
 * caller gives, quoting the identifiers.
 */
#include "tables/TableDdl.h"

#include "core/Identifiers.h"
#include "tables/FieldDdl.h"

#include <QLocale>
#include <functional>
#include <utility>

namespace qm::tables {

using core::quoteIdentifier;

namespace {

// A slash, 60 stars and a slash; Banner59 has one star fewer and frames the section titles.
const QString Banner60 = u'/' + QString(60, u'*') + u'/';
const QString Banner59 = u'/' + QString(59, u'*') + u'/';

// The quoted names are joined by a comma with no space, the form used inside the key parentheses.
QString quoteList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names)
        quoted << quoteIdentifier(n);
    return quoted.join(u',');
}

// Each section is a banner, the title, a banner, one statement per key, then CR. An empty key list
// still writes the banners and the title.
void keySection(QStringList& lines, const QString& title, const std::vector<TableKey>& keys,
                const std::function<QString(const TableKey&)>& statement) {
    lines << Banner59 << title << Banner59;
    for (const TableKey& key : keys)
        lines << statement(key);
    lines << CR;
}

// A text from the system tables that ends in a line comment gets a line break, so that what follows it
// is not taken into the comment.
QString endingLineComment(const QString& source) {
    // Only the text after the last line feed is checked, and a "--" anywhere on that line adds the
    // break.
    const QString last = source.section(u'\n', -1);
    return last.contains(QStringLiteral("--")) ? source + u'\n' : source;
}

// "ADD CONSTRAINT name " where the name was given by the user; "ADD " for a server-made name.
QString addConstraint(const QString& name) {
    // Example: a user key "PK_ORDERS" gives "ADD CONSTRAINT PK_ORDERS " (quoted when needed),
    // while "INTEG_12" gives just "ADD ", so the statement names no constraint.
    return isSystemConstraintName(name) ? QStringLiteral("ADD ")
                                        : QStringLiteral("ADD CONSTRAINT ") + quoteIdentifier(name) + u' ';
}

// " USING [DESC] INDEX name" for a key on an index named by the user other than the constraint.
QString usingIndex(const TableKey& key) {
    // No clause is written when the index has no name or has a server-made RDB$ name. None is
    // written either when the index is ascending and shares the constraint's name. A descending
    // index with a name of its own gets "DESC" even when that name is the constraint's.
    if (key.indexName.isEmpty() || key.indexName.startsWith(QStringLiteral("RDB$")) ||
        (key.indexName == key.name && !key.descending))
        return {};
    return QStringLiteral(" USING ") + (key.descending ? QStringLiteral("DESC ") : QString()) +
           QStringLiteral("INDEX ") + quoteIdentifier(key.indexName);
}

// What a column declares after its type: array bounds and BLOB segment size (for a type of its own),
// identity, default, NOT NULL and collation, in the order the server reads them.
QString columnClauses(const TableField& f, bool notNull) {
    QString clauses;
    if (f.identity)
        clauses += u' ' + identityClause(f.identityStart);
    // The stored default text is written whole, keyword included, with a line break added when it
    // ends in a line comment.
    if (!f.defaultSource.isEmpty())
        clauses += u' ' + endingLineComment(f.defaultSource);
    if (notNull)
        clauses += QStringLiteral(" NOT NULL");
    // The collation name is written as read, unquoted.
    if (!f.collation.isEmpty())
        clauses += QStringLiteral(" COLLATE ") + f.collation;
    return clauses;
}

} // namespace

// Returns three lines: banner, the generated-by line, banner. The date uses the default locale's
// short format and the time is HH:mm:ss. With crAfterLast, CR is appended to the last banner
// itself rather than added as a fourth entry.
QStringList generatedByHeader(const QDateTime& when, bool crAfterLast) {
    const QLocale locale;
    const QString line2 = QStringLiteral("/****  Gerado por Quillmarsh em ") +
                          locale.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" as ") +
                          when.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("   ******/");
    return {Banner60, line2, crAfterLast ? Banner60 + CR : Banner60};
}

// Computed and domain columns return early, written without type, array bounds, segment size or
// character set.
QString columnDeclaration(const TableField& field, const QString& defaultCharset) {
    const QString name = quoteIdentifier(field.name) + u' ';
    if (!field.computedBy.isEmpty())
        return name + QStringLiteral("COMPUTED BY ") + field.computedBy;
    if (!field.domain.isEmpty())
        return name + quoteIdentifier(field.domain);
    QString declaration = name + core::columnTypeDeclaration(field.type);
    if (!field.dimensions.isEmpty())
        declaration += QStringLiteral(" [") + field.dimensions.join(QStringLiteral(", ")) + u']';
    // A segment length of 0 counts as unset and is left out.
    if (field.type.fieldType == fb::FieldType::Blob && field.type.segmentLength > 0)
        declaration += QStringLiteral(" SEGMENT SIZE %1").arg(field.type.segmentLength);
    // The character set is written only for character and text-BLOB columns, and only when both
    // names are known and differ. Example: a UTF8 column in a UTF8 database writes none.
    const bool text = field.type.isCharacter() || (field.type.fieldType == fb::FieldType::Blob &&
                                                   field.type.subType == fb::BlobSubType::Text);
    if (text && !field.charset.isEmpty() && !defaultCharset.isEmpty() && field.charset != defaultCharset)
        declaration += QStringLiteral(" CHARACTER SET ") + field.charset;
    return declaration;
}

// Each list comes from its own query on the metadata's transaction, in the order shown.
TableStructure TableStructure::read(TableMetadata& metadata) {
    TableStructure s;
    s.table = metadata.table();
    s.defaultCharset = metadata.defaultCharset();
    s.fields = metadata.LoadFieldList();
    s.uniqueKeys = metadata.LoadConstraintList(UniqueKey);
    s.primaryKeys = metadata.LoadConstraintList(PrimaryKey);
    s.foreignKeys = metadata.LoadConstraintList(ForeignKey);
    s.checks = metadata.LoadCheckList();
    return s;
}

QStringList generateTableDdl(const TableStructure& s, const QDateTime& when) {
    const QString table = quoteIdentifier(s.table);
    QStringList lines = generatedByHeader(when, false);
    // CR is its own list entry, so the text has a blank line between the opening line and the
    // first field.
    lines << QStringLiteral("CREATE TABLE ") + table + u'(' << CR;
    for (size_t i = 0; i < s.fields.size(); ++i) {
        const TableField& f = s.fields[i];
        const bool last = i + 1 == s.fields.size();
        // A domain carries its own NOT NULL; a column over a nullable domain writes its own, so that
        // the text recreates it. A computed column has none.
        const bool notNull =
            f.computedBy.isEmpty() && (f.domain.isEmpty() ? f.notNull : f.ownNotNull && !f.domainNotNull);
        QString line = columnDeclaration(f, s.defaultCharset);
        if (f.computedBy.isEmpty())
            line += columnClauses(f, notNull);
        // The last field gets no comma; a space is added unless the line already ends in NOT NULL.
        // Example: "ID INTEGER" becomes "ID INTEGER ", while "NAME VARCHAR(40) NOT NULL" stays as
        // it is.
        line += last ? (line.endsWith(QStringLiteral("NOT NULL")) ? QString() : QStringLiteral(" "))
                     : QStringLiteral(",");
        lines << line;
    }
    lines << QStringLiteral(");") << CR;
    // Every key and check statement starts from this prefix.
    const QString alter = QStringLiteral("ALTER TABLE ") + table + u' ';
    // Sections come in this fixed order: unique keys, primary keys, foreign keys, then checks.
    keySection(lines, QStringLiteral("/****             Chave(s) Únicas(s)                    ****/"),
               s.uniqueKeys, [&](const TableKey& k) {
                   return alter + addConstraint(k.name) + QStringLiteral("UNIQUE (") +
                          quoteList(k.fieldNames) + u')' + usingIndex(k) + u';';
               });
    keySection(lines, QStringLiteral("/****             Chave(s) Primária(s)                  ****/"),
               s.primaryKeys, [&](const TableKey& k) {
                   return alter + addConstraint(k.name) + QStringLiteral("PRIMARY KEY (") +
                          quoteList(k.fieldNames) + u')' + usingIndex(k) + u';';
               });
    keySection(lines, QStringLiteral("/****             Chave(s) Estrangeira(s)               ****/"),
               s.foreignKeys, [&](const TableKey& k) {
                   QString text = alter + addConstraint(k.name) + QStringLiteral("FOREIGN KEY (") +
                                  quoteList(k.fieldNames) + QStringLiteral(") REFERENCES ") +
                                  quoteIdentifier(k.referTable) + QStringLiteral(" (") +
                                  quoteList(k.referFieldNames) + u')';
                   // RESTRICT is what the server stores for a key declared without a rule.
                   for (const auto& [word, rule] : {std::pair{QStringLiteral(" ON UPDATE "), k.onUpdate},
                                                    std::pair{QStringLiteral(" ON DELETE "), k.onDelete}})
                       if (!rule.isEmpty() && rule != QStringLiteral("RESTRICT") &&
                           rule != QStringLiteral("NO ACTION"))
                           text += word + rule;
                   return text + usingIndex(k) + u';';
               });
    // The check section is written inline rather than through keySection. Each check's trigger
    // source follows ADD directly, with a line break when it ends in a line comment.
    lines << Banner59 << QStringLiteral("/****             Checagem(ns)                          ****/")
          << Banner59;
    for (const TableCheck& c : s.checks)
        lines << alter + addConstraint(c.name) + endingLineComment(c.source) + u';';
    // The closing CR matches the one keySection writes after each key section.
    lines << CR;
    return lines;
}

// Example: a primary key on ORDERS is named "PK_ORDERS". Any type other than primary or foreign
// key gets the UQ_ prefix, and the table name is used exactly as given.
QString newKeyName(const QString& keyType, const QString& table) {
    if (keyType == PrimaryKey)
        return QStringLiteral("PK_") + table;
    if (keyType == ForeignKey)
        return QStringLiteral("FK_") + table;
    return QStringLiteral("UQ_") + table;
}

// Primary and unique keys fit on one line, while a foreign key is split over CR-separated lines.
// No statement ends in a semicolon, and an empty field or referenced name leaves its parentheses
// empty.
QString newKeyStatement(const QString& table, const NewKey& key) {
    const QString t = quoteIdentifier(table);
    const QString name = quoteIdentifier(key.name);
    const QString field = key.field.isEmpty() ? QString() : quoteIdentifier(key.field);
    if (key.type == PrimaryKey)
        return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(t, name, field);
    if (key.type == UniqueKey)
        return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3)").arg(t, name, field);
    QString s = QStringLiteral("ALTER TABLE ") + t + CR + QStringLiteral(" ADD CONSTRAINT ") + name + CR +
                QStringLiteral(" FOREIGN KEY (") + field + u')' + CR + QStringLiteral(" REFERENCES ") +
                (key.referTable.isEmpty() ? QString() : quoteIdentifier(key.referTable)) + u'(' +
                (key.referField.isEmpty() ? QString() : quoteIdentifier(key.referField)) + u')';
    // An empty rule or NO ACTION writes no line; any other rule, RESTRICT included, is written.
    if (!key.onUpdate.isEmpty() && key.onUpdate != QStringLiteral("NO ACTION"))
        s += CR + QStringLiteral("ON UPDATE ") + key.onUpdate;
    if (!key.onDelete.isEmpty() && key.onDelete != QStringLiteral("NO ACTION"))
        s += CR + QStringLiteral("ON DELETE ") + key.onDelete;
    return s;
}

QString newKeyCaption(const NewKey& key) {
    if (key.type == PrimaryKey)
        return QStringLiteral("Criar Nova Chave Primária ") + key.name;
    if (key.type == UniqueKey)
        return QStringLiteral("Criar Nova Chave Única ") + key.name;
    return QStringLiteral("Criar Nova Chave Estrangeira ") + key.name;
}

// Builds four texts: a confirmation question, a short title, the statement, and a caption, with
// the key type choosing the wording. The name is shown unquoted in the messages and quoted in the
// statement.
DropKey dropKey(const QString& keyType, const QString& table, const QString& name) {
    const QString statement = QStringLiteral("ALTER TABLE ") + quoteIdentifier(table) +
                              QStringLiteral(" DROP CONSTRAINT ") + quoteIdentifier(name);
    if (keyType == PrimaryKey)
        return {QStringLiteral("Deseja realmente apagar a chave primária '") + name + QStringLiteral("'?"),
                QStringLiteral("Apagar chave primária"), statement + u';',
                QStringLiteral("Apagar Chave Primária ") + name};
    if (keyType == ForeignKey)
        return {QStringLiteral("Deseja realmente apagar a chave estrangeira '") + name + QStringLiteral("'?"),
                QStringLiteral("Apagar chave estrangeira"), statement,
                QStringLiteral("Apagar Chave Estrangeira ") + name};
    return {QStringLiteral("Deseja realmente apagar a chave única '") + name + QStringLiteral("'?"),
            QStringLiteral("Apagar chave única"), statement, QStringLiteral("Apagar Chave Única ") + name};
}

// Ends in a semicolon, unlike fieldPositionStatement.
QString dropFieldStatement(const QString& table, const QString& column) {
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(table) + QStringLiteral(" DROP ") +
           quoteIdentifier(column) + u';';
}

// Example: table T, column C and position 3 give "ALTER TABLE T ALTER COLUMN C POSITION 3".
QString fieldPositionStatement(const QString& table, const QString& column, int position) {
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3")
        .arg(quoteIdentifier(table), quoteIdentifier(column))
        .arg(position);
}

} // namespace qm::tables
