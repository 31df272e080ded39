/*
 * Builds the SQL text the field editor runs to add a column to a table, and the generator, trigger
 * and procedure texts that feed an auto-increment column. typePage decides which type parameters
 * columnStatement appends, and canAutoIncrement and domainAllowsAutoIncrement decide when an
 * auto-increment scheme may be offered. autoIncrementText assembles that scheme from
 * autoIncrementTrigger and autoIncrementProcedure. domainInfoText describes a domain in the
 * leading-space form that domainAllowsAutoIncrement compares against. Identifiers go through
 * quoteIdentifier, and line breaks use CR.
 */
#include "tables/FieldDdl.h"

#include "core/Identifiers.h"
#include "tables/TableDdl.h"

namespace qm::tables {

using core::quoteIdentifier;

// typePage and canAutoIncrement compare these exact spellings, so a renamed entry here loses its
// parameters or its auto-increment there.
QStringList fieldEditorTypes() {
    return {QStringLiteral("SMALLINT"),
            QStringLiteral("INTEGER"),
            QStringLiteral("BIGINT"),
            QStringLiteral("FLOAT"),
            QStringLiteral("DOUBLE PRECISION"),
            QStringLiteral("NUMERIC"),
            QStringLiteral("DECIMAL"),
            QStringLiteral("DATE"),
            QStringLiteral("TIME"),
            QStringLiteral("TIMESTAMP"),
            QStringLiteral("CHAR"),
            QStringLiteral("VARCHAR"),
            QStringLiteral("BLOB")};
}

// The comparison is exact and case-sensitive, so FLOAT, DATE, a lower-case name or an unknown name
// all get None and take no parameters.
TypePage typePage(const QString& typeName) {
    if (typeName == QStringLiteral("NUMERIC") || typeName == QStringLiteral("DECIMAL"))
        return TypePage::PrecisionScale;
    if (typeName == QStringLiteral("CHAR") || typeName == QStringLiteral("VARCHAR"))
        return TypePage::Length;
    if (typeName == QStringLiteral("BLOB"))
        return TypePage::Segment;
    return TypePage::None;
}

bool canAutoIncrement(const QString& typeName) {
    return typeName == QStringLiteral("SMALLINT") || typeName == QStringLiteral("INTEGER") ||
           typeName == QStringLiteral("BIGINT");
}

// A computed expression wins over a domain, and a domain wins over a type. Both early returns stop
// before the CR, so NOT NULL and PRIMARY KEY are dropped for them. Parameters are pasted as typed.
// For example, type NUMERIC with precision 15, scale 2 and notNull gives "ADD C NUMERIC(15,2)",
// then CR, then "NOT NULL ".
QString columnStatement(const FieldChoice& c) {
    const QString head = QStringLiteral("ALTER TABLE ") + quoteIdentifier(c.table) + CR +
                         QStringLiteral("ADD ") + quoteIdentifier(c.column) + u' ';
    if (!c.computedBy.isEmpty())
        return head + QStringLiteral("COMPUTED BY (") + c.computedBy + u')';
    if (!c.domain.isEmpty())
        return head + quoteIdentifier(c.domain);
    QString s = head + c.type;
    switch (typePage(c.type)) {
    case TypePage::PrecisionScale:
        s += u'(' + c.precision + u',' + c.scale + u')';
        break;
    case TypePage::Length:
        s += u'(' + c.length + u')';
        break;
    case TypePage::Segment:
        s += QStringLiteral(" SUB_TYPE ") + c.subType + QStringLiteral(" SEGMENT SIZE ") + c.segmentSize;
        break;
    case TypePage::None:
        break;
    }
    // The CR always follows the type, so a column with neither flag ends in a bare line break.
    s += CR;
    if (c.notNull)
        s += QStringLiteral("NOT NULL ");
    if (c.primaryKey)
        s += QStringLiteral("PRIMARY KEY");
    return s;
}

// The table name is used as given and is not quoted: table CLIENTES gives GEN_CLIENTES_ID. The
// result is quoted only where a statement uses it.
QString defaultGeneratorName(const QString& table) {
    return QStringLiteral("GEN_") + table + QStringLiteral("_ID");
}

// SET TERM switches the terminator to ^ so the semicolons inside the body do not end the CREATE
// TRIGGER. The trigger name is table + "_BI", quoted as one identifier. The generator is used only
// when the inserted value is NULL, so an explicit value is kept.
QString autoIncrementTrigger(const QString& table, const QString& column, const QString& generator) {
    const QString t = quoteIdentifier(table);
    const QString f = quoteIdentifier(column);
    return QStringLiteral("SET TERM ^;") + CR + QStringLiteral("CREATE TRIGGER ") +
           quoteIdentifier(table + QStringLiteral("_BI")) + QStringLiteral(" FOR ") + t + CR +
           QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 ") + CR + QStringLiteral("AS ") + CR +
           QStringLiteral("BEGIN ") + CR + QStringLiteral("  IF (NEW.") + f +
           QStringLiteral(" IS NULL) THEN ") + CR + QStringLiteral("    NEW.") + f +
           QStringLiteral(" = GEN_ID(") + quoteIdentifier(generator) + QStringLiteral(",1); ") + CR +
           QStringLiteral("END^") + CR + QStringLiteral("SET TERM ;^") + CR;
}

// The procedure returns the next generator value, with a step of 1. SUSPEND makes it return a row,
// so it is selected from rather than executed.
QString autoIncrementProcedure(const QString& table, const QString& generator) {
    return QStringLiteral("SET TERM ^;") + CR + QStringLiteral("CREATE PROCEDURE ") +
           quoteIdentifier(QStringLiteral("SP_GEN_") + table + QStringLiteral("_ID")) + u' ' + CR +
           QStringLiteral("RETURNS (ID INTEGER) ") + CR + QStringLiteral("AS ") + CR +
           QStringLiteral("BEGIN ") + CR + QStringLiteral("  ID = GEN_ID(") + quoteIdentifier(generator) +
           QStringLiteral(", 1); ") + CR + QStringLiteral("  SUSPEND; ") + CR +
           QStringLiteral("END^  SET TERM ;^") + CR;
}

// Each requested part is appended in the order generator, trigger, procedure, each preceded by CR;
// with no flag set the result is empty. The initial value is trimmed and parsed as an integer, so
// " 100 " gives 100, and text that does not parse gives 0.
QString autoIncrementText(const QString& table, const QString& column, const AutoIncrement& scheme) {
    QString s;
    const QString g = quoteIdentifier(scheme.generator);
    if (scheme.newGenerator)
        s += CR + QStringLiteral("CREATE GENERATOR ") + g + u';' + CR + QStringLiteral("SET GENERATOR ") + g +
             QStringLiteral(" TO ") + QString::number(scheme.initialValue.trimmed().toLongLong()) + u';';
    if (scheme.trigger)
        s += CR + autoIncrementTrigger(table, column, scheme.generator);
    if (scheme.procedure)
        s += CR + autoIncrementProcedure(table, scheme.generator);
    return s;
}

// All three names are quoted, so a mixed-case or reserved name survives the rename.
QString renameFieldStatement(const QString& table, const QString& oldName, const QString& newName) {
    return QStringLiteral("ALTER TABLE %1 ALTER %2 TO %3;")
        .arg(quoteIdentifier(table), quoteIdentifier(oldName), quoteIdentifier(newName));
}

// A domain that was not found gives an empty string, which domainAllowsAutoIncrement rejects. The
// leading space lets the text follow a label directly. Exact numerics and character types carry
// their parameters, a BLOB gets its subtype and segment length, and other types show only their
// name.
QString domainInfoText(const DomainInfo& info) {
    if (!info.found)
        return {};
    const QString name = core::columnTypeName(info.type);
    QString s;
    if (info.type.isExactNumeric() || info.type.isCharacter())
        s = u' ' + core::columnTypeDeclaration(info.type);
    else if (info.type.fieldType == fb::FieldType::Blob)
        s = QStringLiteral(" BLOB SUB_TYPE %1 SEGMENT SIZE %2")
                .arg(info.type.subType)
                .arg(info.type.segmentLength);
    else
        s = u' ' + name;
    if (info.notNull)
        s += QStringLiteral(" NOT NULL");
    if (!info.computedBy.isEmpty())
        s += CR + QStringLiteral("COMPUTED BY ") + info.computedBy;
    return s;
}

// The match is exact on domainInfoText's output, so any suffix changes the result: " INTEGER"
// gives true, but " INTEGER NOT NULL" or a computed domain gives false.
bool domainAllowsAutoIncrement(const QString& infoText) {
    return infoText == QStringLiteral(" SMALLINT") || infoText == QStringLiteral(" INTEGER") ||
           infoText == QStringLiteral(" BIGINT");
}

} // namespace qm::tables
