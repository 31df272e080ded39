/*
 * Reads user domains from the system tables into DomainDefinition values and writes CREATE DOMAIN
 * and ALTER DOMAIN text from them. readDomains reuses one prepared statement for every name, and
 * prepares a second statement for array bounds only when it first meets an array domain. Before an
 * ALTER with a new TYPE is built, typeChangeRefusal sorts both types into families and checks
 * conversion, length and digit rules. planDomainAlteration runs that check first, then folds the
 * column's NOT NULL choice into the domain and adds per-column DROP NOT NULL statements.
 */
#include "objects/DomainDdl.h"

#include "comparer/SqlText.h"
#include "core/Identifiers.h"
#include "objects/ColumnValues.h"

#include <memory>

namespace qm::objects {

using core::ColumnType;
using core::quoteIdentifier;
namespace FieldType = fb::FieldType;

namespace {

// CR separates the lines inside one statement (script layout of CREATE, the clauses of ALTER);
// CRLF separates whole statements and the tab layout.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// readDomains reads these columns by position 0 to 16, so their order must not change. The LEFT
// JOINs keep domains with no character set or collation. A name starting with RDB$ or carrying a
// system flag yields no row, so readDomains skips it.
const QString DomainStatement = QStringLiteral(
    "SELECT TRIM(F.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_PRECISION,\n"
    "  F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH,\n"
    "  TRIM(CS.RDB$CHARACTER_SET_NAME), TRIM(CO.RDB$COLLATION_NAME), F.RDB$COLLATION_ID, F.RDB$NULL_FLAG,\n"
    "  F.RDB$DEFAULT_SOURCE, F.RDB$VALIDATION_SOURCE, F.RDB$COMPUTED_SOURCE, F.RDB$DESCRIPTION,\n"
    "  F.RDB$DIMENSIONS\n"
    "FROM RDB$FIELDS F\n"
    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID\n"
    "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID\n"
    "  AND CO.RDB$COLLATION_ID = F.RDB$COLLATION_ID\n"
    "WHERE F.RDB$FIELD_NAME = ? AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'\n"
    "  AND COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0");

// Ordered by dimension so the bounds text lists the dimensions in declared order.
const QString DimensionStatement = QStringLiteral(
    "SELECT RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS WHERE RDB$FIELD_NAME = ? "
    "ORDER BY RDB$DIMENSION");

// The kinds of type that Firebird converts among.
enum class Family { Exact, Float, Double, Date, Time, Timestamp, Text, Boolean, Blob, Other };

// Any field type not listed falls into Other, which convertible only accepts for an identical
// field type.
Family family(const ColumnType& t) {
    switch (t.fieldType) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Int128:
        return Family::Exact;
    case FieldType::Float:
        return Family::Float;
    case FieldType::Double:
        return Family::Double;
    case FieldType::Date:
        return Family::Date;
    case FieldType::Time:
        return Family::Time;
    case FieldType::Timestamp:
        return Family::Timestamp;
    case FieldType::Char:
    case FieldType::VarChar:
    case FieldType::CString:
        return Family::Text;
    case FieldType::Boolean:
        return Family::Boolean;
    case FieldType::Blob:
        return Family::Blob;
    default:
        return Family::Other;
    }
}

// SMALLINT 1, INTEGER 2, BIGINT 3, INT128 4: a stored integer only grows.
int storageRank(const ColumnType& t) {
    // Every type that is not SMALLINT, INTEGER or BIGINT gets 4; callers only use the rank for the
    // Exact family.
    switch (t.fieldType) {
    case FieldType::SmallInt:
        return 1;
    case FieldType::Integer:
        return 2;
    case FieldType::BigInt:
        return 3;
    default:
        return 4;
    }
}

// The characters a text type needs to hold every value of the type (0: it cannot hold them).
int textLengthNeeded(const ColumnType& t) {
    switch (family(t)) {
    case Family::Exact: {
        // Indexed by storage rank: each entry is the digits of the widest value plus a sign, and a
        // negative scale adds one for the decimal point. An INTEGER with scale -2 needs 11 + 1 =
        // 12 characters.
        static const int digits[] = {0, 6, 11, 20, 40};
        return digits[storageRank(t)] + (t.scale < 0 ? 1 : 0);
    }
    case Family::Float:
        return 15;
    case Family::Double:
        return 24;
    case Family::Date:
        return 10;
    case Family::Time:
        return 13;
    case Family::Timestamp:
        return 25;
    default:
        return 0;
    }
}

// Digits before the decimal point of a NUMERIC or DECIMAL.
int integerDigits(const ColumnType& t) {
    // The scale is negative for decimals, so NUMERIC(15,2) with scale -2 gives 15 - 2 = 13 digits.
    return t.effectivePrecision() + t.scale;
}

// Exact to Exact needs a storage rank that does not shrink; exact to FLOAT only from SMALLINT, to
// DOUBLE only from SMALLINT or INTEGER, so BIGINT to DOUBLE is refused. Text targets never reach
// here from typeChangeRefusal.
bool convertible(const ColumnType& from, const ColumnType& to) {
    const Family f = family(from);
    const Family g = family(to);
    switch (f) {
    case Family::Exact:
        if (g == Family::Exact)
            return storageRank(to) >= storageRank(from);
        if (g == Family::Float)
            return storageRank(from) == 1;
        if (g == Family::Double)
            return storageRank(from) <= 2;
        return false;
    case Family::Float:
        return g == Family::Float || g == Family::Double;
    case Family::Date:
        return g == Family::Date || g == Family::Timestamp;
    case Family::Timestamp:
        return g == Family::Date || g == Family::Time || g == Family::Timestamp;
    case Family::Double:
    case Family::Time:
    case Family::Boolean:
        return f == g;
    default:
        return from.fieldType == to.fieldType;
    }
}

// True when the text (after blanks and comments) starts with the keyword.
bool startsWithKeyword(const QString& source, const QString& keyword) {
    // The character after the keyword must not be a letter, digit or underscore, so "DEFAULT_RATE"
    // does not count as starting with DEFAULT.
    const QString t = comparer::skipLeadingComments(source);
    return t.startsWith(keyword, Qt::CaseInsensitive) &&
           (t.size() == keyword.size() ||
            !(t[keyword.size()].isLetterOrNumber() || t[keyword.size()] == u'_'));
}

// A bare expression such as "0" becomes "DEFAULT 0"; text that already starts with DEFAULT is kept
// as it is.
QString defaultClause(const QString& source) {
    const QString t = source.trimmed();
    return comparer::closeLineComment(
        startsWithKeyword(t, QStringLiteral("DEFAULT")) ? t : QStringLiteral("DEFAULT ") + t);
}

// A bare condition such as "VALUE > 0" becomes "CHECK (VALUE > 0)".
QString checkClause(const QString& source) {
    const QString t = source.trimmed();
    return comparer::closeLineComment(
        startsWithKeyword(t, QStringLiteral("CHECK")) ? t : QStringLiteral("CHECK (") + t + u')');
}

} // namespace

std::vector<DomainDefinition> readDomains(fb::Transaction& transaction, const QStringList& names) {
    std::vector<DomainDefinition> list;
    // No names returns an empty list without preparing any statement.
    if (names.isEmpty())
        return list;
    fb::Statement st(transaction);
    st.prepare(DomainStatement);
    std::unique_ptr<fb::Statement> dimensions;
    for (const QString& name : names) {
        st.execute({fb::Value(name)});
        // A name with no row is not a user domain and is left out; the result keeps the order of
        // the names found, and a repeated name is read twice.
        if (!st.fetch())
            continue;
        DomainDefinition d;
        d.name = columnText(st, 0);
        ColumnType& t = d.type;
        t.fieldType = columnNumber(st, 1);
        t.subType = columnNumber(st, 2);
        t.precision = columnNumber(st, 3);
        t.scale = columnNumber(st, 4);
        t.byteLength = columnNumber(st, 5);
        t.characterLength = columnNumber(st, 6);
        t.segmentLength = columnNumber(st, 7);
        if (t.isText()) {
            t.characterSet = columnText(st, 8);
            // A collation id of 0 is the character set's default, so the collation name is kept
            // only for other ids.
            if (columnNumber(st, 10) != 0)
                t.collation = columnText(st, 9);
        }
        // A NULL flag reads as 0, so only a stored 1 means NOT NULL.
        d.notNull = columnNumber(st, 11) == 1;
        d.defaultSource = columnText(st, 12);
        d.checkSource = columnText(st, 13);
        d.computedSource = columnText(st, 14);
        // Unlike the other texts, the description is not trimmed.
        d.description = st.isNull(15) ? QString() : st.value(15).toString();
        const bool array = columnNumber(st, 16) > 0;
        // The cursor is closed before the dimension query runs and before the next execute of this
        // statement.
        st.closeCursor();
        if (array) {
            if (!dimensions) {
                dimensions = std::make_unique<fb::Statement>(transaction);
                dimensions->prepare(DimensionStatement);
            }
            dimensions->execute({fb::Value(name)});
            QStringList bounds;
            while (dimensions->fetch())
                bounds << QStringLiteral("%1:%2")
                              .arg(columnNumber(*dimensions, 0))
                              .arg(columnNumber(*dimensions, 1));
            // Bounds 1..3 and 0..2 give "[1:3, 0:2]".
            d.dimensions = u'[' + bounds.join(QStringLiteral(", ")) + u']';
        }
        list.push_back(std::move(d));
    }
    return list;
}

std::optional<DomainDefinition> readDomain(fb::Transaction& transaction, const QString& name) {
    std::vector<DomainDefinition> list = readDomains(transaction, {name});
    if (list.empty())
        return std::nullopt;
    // Empty when the name is not a user domain.
    return std::move(list.front());
}

QString domainTypeText(const DomainDefinition& domain) {
    QString text = core::columnTypeDeclaration(domain.type, {true});
    if (domain.isArray())
        text += u' ' + domain.dimensions;
    return text;
}

// Clauses follow in the order DEFAULT, NOT NULL, CHECK, then the collation. Script layout gives
// the name, a CR, then "AS type"; tab layout gives " AS ", CRLF, then the type.
QString createDomainStatement(const DomainDefinition& d, CreateLayout layout) {
    QString s =
        QStringLiteral("CREATE DOMAIN ") + quoteIdentifier(d.name) +
        (layout == CreateLayout::Script ? CR + QStringLiteral("AS ") : QStringLiteral(" AS ") + CRLF) +
        domainTypeText(d);
    if (!d.defaultSource.isEmpty())
        s += u' ' + defaultClause(d.defaultSource);
    if (d.notNull)
        s += QStringLiteral(" NOT NULL");
    if (!d.checkSource.isEmpty())
        s += u' ' + checkClause(d.checkSource);
    s += core::collateClause(d.type);
    return s + u';';
}

DomainDefinition withChosenType(const DomainDefinition& domain, const ColumnType& chosen) {
    DomainDefinition d = domain;
    ColumnType t = chosen;
    // The character set and collation come over only when both the old and the chosen type are
    // text.
    if (t.isText() && domain.type.isText()) {
        t.characterSet = domain.type.characterSet;
        t.collation = domain.type.collation;
    }
    // When the declarations read the same, the domain keeps its original type object, so a choice
    // that changes nothing leaves the type untouched.
    if (core::columnTypeDeclaration(t, {true}) != core::columnTypeDeclaration(domain.type, {true}))
        d.type = t;
    return d;
}

QString typeChangeRefusal(const DomainDefinition& from, const DomainDefinition& to) {
    const QString was = core::columnTypeDeclaration(from.type, {true});
    const QString wanted = core::columnTypeDeclaration(to.type, {true});
    if (was == wanted)
        return {};
    const QString name = from.name;
    // Array and BLOB domains are refused before any type comparison.
    if (from.isArray() || from.isBlob())
        return QStringLiteral("O Firebird não muda o tipo de um domínio BLOB ou de matriz: o domínio %1 (%2) "
                              "continua como está.")
            .arg(name, domainTypeText(from));
    // A domain with a non-default collation is refused for any new type, text or not.
    if (!from.type.collation.isEmpty())
        return QStringLiteral("O domínio %1 tem a colação %2, que o Firebird não mantém quando o tipo muda: "
                              "o tipo de %1 não pode ser mudado para %3 aqui.")
            .arg(name, from.type.collation, wanted);
    const QString conversion =
        QStringLiteral("O Firebird não converte o domínio %1 de %2 para %3.").arg(name, was, wanted);
    if (family(to.type) == Family::Text) {
        // A text source needs its own size, so shrinking text is refused. INTEGER to VARCHAR(10)
        // is refused because it needs 11; VARCHAR(11) is accepted.
        const int needed = family(from.type) == Family::Text ? from.type.size() : textLengthNeeded(from.type);
        // Zero means the source family has no text length (BLOB, BOOLEAN or others), so the change
        // is refused.
        if (needed == 0)
            return conversion;
        if (to.type.size() < needed)
            return QStringLiteral(
                       "O novo tamanho do domínio %1 deve ser de pelo menos %2 caracteres (%3 pedido).")
                .arg(name)
                .arg(needed)
                .arg(to.type.size());
        return {};
    }
    if (!convertible(from.type, to.type))
        return conversion;
    // Shrinking integer digits is refused even when storage allows it: NUMERIC(15,2) keeps 13,
    // NUMERIC(12,2) would keep 10.
    if (from.type.isExactNumeric() && to.type.isExactNumeric() &&
        integerDigits(to.type) < integerDigits(from.type))
        return QStringLiteral(
                   "O domínio %1 perderia dígitos antes da vírgula: %2 guarda %3, %4 guardaria %5.")
            .arg(name, was)
            .arg(integerDigits(from.type))
            .arg(wanted)
            .arg(integerDigits(to.type));
    return {};
}

QString alterDomainStatement(const DomainDefinition& from, const DomainDefinition& to) {
    QStringList clauses;
    // The statement still names the domain by its old name; the TO clause renames it.
    if (to.name != from.name)
        clauses << QStringLiteral("TO ") + quoteIdentifier(to.name);
    if (core::columnTypeDeclaration(to.type, {true}) != core::columnTypeDeclaration(from.type, {true}))
        clauses << QStringLiteral("TYPE ") + core::columnTypeDeclaration(to.type, {true});
    // Sources are compared trimmed, so differences only in surrounding blanks add no clause.
    if (to.defaultSource.trimmed() != from.defaultSource.trimmed())
        clauses << (to.defaultSource.trimmed().isEmpty()
                        ? QStringLiteral("DROP DEFAULT")
                        : QStringLiteral("SET ") + defaultClause(to.defaultSource));
    if (to.checkSource.trimmed() != from.checkSource.trimmed()) {
        // A changed check drops the old constraint before adding the new one; an emptied check
        // only drops it.
        if (!from.checkSource.trimmed().isEmpty())
            clauses << QStringLiteral("DROP CONSTRAINT");
        if (!to.checkSource.trimmed().isEmpty())
            clauses << QStringLiteral("ADD CONSTRAINT ") + checkClause(to.checkSource);
    }
    if (to.notNull != from.notNull)
        clauses << (to.notNull ? QStringLiteral("SET NOT NULL") : QStringLiteral("DROP NOT NULL"));
    if (clauses.isEmpty())
        return {};
    return QStringLiteral("ALTER DOMAIN ") + quoteIdentifier(from.name) + u' ' + clauses.join(CR) + u';';
}

std::vector<DomainColumn> columnsWithOwnNotNull(fb::Transaction& transaction, const QString& domain) {
    fb::Statement st(transaction);
    st.prepare(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                              "WHERE RDB$FIELD_SOURCE = ? AND RDB$NULL_FLAG = 1 "
                              "ORDER BY RDB$RELATION_NAME, RDB$FIELD_POSITION"));
    // Matches columns whose source is the domain and whose own null flag is 1, ordered by table
    // and then column position.
    st.execute({fb::Value(domain)});
    std::vector<DomainColumn> columns;
    while (st.fetch())
        columns.emplace_back(st.value(0).toString(), st.value(1).toString());
    return columns;
}

AlterDomainPlan planDomainAlteration(const DomainAlteration& a) {
    AlterDomainPlan plan;
    plan.refusal = typeChangeRefusal(a.from, a.to);
    if (!plan.refusal.isEmpty())
        return plan;
    DomainDefinition to = a.to;
    // The wanted notNull is ignored. The domain keeps its flag unless the column's mark changed:
    // false to true adds SET NOT NULL, true to false adds DROP NOT NULL.
    to.notNull = a.from.notNull;
    QStringList statements;
    const bool dropColumnMarks = a.columnNotNullBefore && !a.columnNotNullAfter;
    if (a.columnNotNullAfter && !a.columnNotNullBefore)
        to.notNull = true;
    else if (dropColumnMarks)
        to.notNull = false;
    const QString alter = alterDomainStatement(a.from, to);
    if (!alter.isEmpty())
        statements << alter;
    // Dropping NOT NULL from the domain alone would leave these columns with their own NOT NULL,
    // so each one gets its own DROP NOT NULL after the ALTER DOMAIN.
    if (dropColumnMarks)
        for (const auto& [table, column] : a.columnsWithOwnNotNull)
            statements << QStringLiteral("ALTER TABLE ") + quoteIdentifier(table) +
                              QStringLiteral(" ALTER COLUMN ") + quoteIdentifier(column) +
                              QStringLiteral(" DROP NOT NULL;");
    plan.script = statements.join(CRLF);
    return plan;
}

} // namespace qm::objects
