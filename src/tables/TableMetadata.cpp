/*
 * Reads a table's description from the Firebird system tables through one transaction, started on
 * first use when not active. LoadFieldList runs one query over the table's fields joined to their
 * sources and character sets, then one more query per array field for its bounds.
 * LoadConstraintList groups one row per key segment into keys, and LoadCheckList orders checks by
 * the number ending their trigger names. The other methods return lists of names or a domain's
 * type. Every value read goes through text or number, which turn NULL into an empty string or 0.
 */
#include "tables/TableMetadata.h"

#include "fb/Statement.h"

#include <algorithm>
#include <map>

namespace qm::tables {

namespace {

// Trimmed because system-table names come padded with spaces.
QString text(const fb::Statement& st, int column) {
    return st.isNull(column) ? QString() : st.value(column).toString().trimmed();
}

// Text that is not a whole number also gives 0, since toInt then fails.
int number(const fb::Statement& st, int column) {
    return st.isNull(column) ? 0 : st.value(column).toString().trimmed().toInt();
}

// Seven columns from `first` on: type, sub-type, precision, scale, length, character length, segment
// length.
core::ColumnType readType(const fb::Statement& st, int first) {
    // The order must match the seven consecutive columns that FieldsStatement and the domainInfo
    // query place at first.
    core::ColumnType type;
    type.fieldType = number(st, first);
    type.subType = number(st, first + 1);
    type.precision = number(st, first + 2);
    type.scale = number(st, first + 3);
    type.byteLength = number(st, first + 4);
    type.characterLength = number(st, first + 5);
    type.segmentLength = number(st, first + 6);
    return type;
}

// Columns by index: 0 name, 1 to 7 the type, 8 domain null flag, 9 column null flag, 10 field
// source, 11 position, 12 computed source, 13 character set, 14 default. Then 15 dimensions, 16 to
// 18 the collation ids and name, 19 identity type, 20 the generator's initial value. LoadFieldList
// reads them by these numbers.
const QString FieldsStatement = QStringLiteral(
    "SELECT r.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION,\n"
    "  f.RDB$FIELD_SCALE, f.RDB$FIELD_LENGTH, f.RDB$CHARACTER_LENGTH, f.RDB$SEGMENT_LENGTH,\n"
    "  f.RDB$NULL_FLAG, r.RDB$NULL_FLAG, f.RDB$FIELD_NAME, r.RDB$FIELD_POSITION, f.RDB$COMPUTED_SOURCE,\n"
    "  cset.RDB$CHARACTER_SET_NAME, r.RDB$DEFAULT_SOURCE, f.RDB$DIMENSIONS,\n"
    "  r.RDB$COLLATION_ID, f.RDB$COLLATION_ID,\n"
    "  (SELECT c.RDB$COLLATION_NAME FROM RDB$COLLATIONS c WHERE c.RDB$CHARACTER_SET_ID = "
    "f.RDB$CHARACTER_SET_ID\n"
    "     AND c.RDB$COLLATION_ID = r.RDB$COLLATION_ID),\n"
    "  r.RDB$IDENTITY_TYPE,\n"
    "  (SELECT g.RDB$INITIAL_VALUE FROM RDB$GENERATORS g WHERE g.RDB$GENERATOR_NAME = r.RDB$GENERATOR_NAME)\n"
    "FROM RDB$RELATION_FIELDS r\n"
    "LEFT JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME\n"
    "LEFT JOIN RDB$CHARACTER_SETS cset ON f.RDB$CHARACTER_SET_ID = cset.RDB$CHARACTER_SET_ID\n"
    "WHERE r.RDB$RELATION_NAME = ?\n"
    "ORDER BY r.RDB$FIELD_POSITION");

// One row per key segment; the referenced table and field are those of the key the foreign key points
// to, at the same segment position.
const QString KeyStatement = QStringLiteral(
    "SELECT RS.RDB$CONSTRAINT_NAME, RS.RDB$INDEX_NAME, S.RDB$FIELD_NAME,\n"
    "  RC.RDB$UPDATE_RULE, RC.RDB$DELETE_RULE,\n"
    "  (SELECT RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS\n"
    "    WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND RDB$CONSTRAINT_NAME = RC.RDB$CONST_NAME_UQ),\n"
    "  (SELECT S_1.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS RS_1\n"
    "    LEFT JOIN RDB$INDEX_SEGMENTS S_1 ON RS_1.RDB$INDEX_NAME = S_1.RDB$INDEX_NAME\n"
    "    WHERE RS_1.RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND RS_1.RDB$CONSTRAINT_NAME = RC.RDB$CONST_NAME_UQ\n"
    "      AND S_1.RDB$FIELD_POSITION = S.RDB$FIELD_POSITION),\n"
    "  (SELECT RDB$INDEX_TYPE FROM RDB$INDICES WHERE RDB$INDEX_NAME = RS.RDB$INDEX_NAME)\n"
    "FROM RDB$RELATION_CONSTRAINTS RS\n"
    "LEFT JOIN RDB$INDEX_SEGMENTS S ON RS.RDB$INDEX_NAME = S.RDB$INDEX_NAME\n"
    "LEFT JOIN RDB$REF_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = RS.RDB$CONSTRAINT_NAME\n"
    "WHERE RS.RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND RS.RDB$RELATION_NAME = ?\n"
    "  AND RS.RDB$CONSTRAINT_TYPE = ?\n"
    "ORDER BY RS.RDB$CONSTRAINT_NAME, S.RDB$FIELD_POSITION");

// The check's text is that of its BEFORE INSERT trigger (the BEFORE UPDATE one holds the same).
const QString CheckStatement = QStringLiteral(
    "SELECT RC.RDB$CONSTRAINT_NAME, T.RDB$TRIGGER_NAME, T.RDB$TRIGGER_SOURCE\n"
    "FROM RDB$RELATION_CONSTRAINTS RC\n"
    "JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME\n"
    "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\n"
    "WHERE RC.RDB$RELATION_NAME = ? AND RC.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = 1");

// Bounds of one field source, one row per dimension in order.
const QString DimensionsStatement =
    QStringLiteral("SELECT RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS\n"
                   "WHERE RDB$FIELD_NAME = ? ORDER BY RDB$DIMENSION");

// The number at the end of a server-made name ("CHECK_12" -> 12), for ordering by creation.
qint64 trailingNumber(const QString& name) {
    // Example: "CHECK_12" stops at the underscore and gives 12. A name with no trailing digits
    // gives 0, from an empty string.
    qsizetype i = name.size();
    while (i > 0 && name[i - 1].isDigit())
        --i;
    return name.mid(i).toLongLong();
}

} // namespace

// Names counted here as server-made are the ones addConstraint leaves out of the DDL.
bool isSystemConstraintName(const QString& name) {
    return name.startsWith(QStringLiteral("INTEG_")) || name.startsWith(QStringLiteral("RDB$"));
}

QString TableField::sizeText() const {
    return type.isCharacter() ? QString::number(type.size()) : QString();
}

QString TableField::precisionText() const {
    return type.isExactNumeric() ? QString::number(type.effectivePrecision()) : QString();
}

QString TableField::scaleText() const {
    // Scale is stored negative, so a stored -2 shows as "2".
    return type.isExactNumeric() ? QString::number(-type.scale) : QString();
}

TableMetadata::TableMetadata(fb::Transaction& transaction, const QString& table)
    : m_transaction(transaction), m_table(table) {}

// Every query goes through here, so an inactive transaction is started again before use.
fb::Transaction& TableMetadata::transaction() {
    if (!m_transaction.isActive())
        m_transaction.start();
    return m_transaction;
}

std::vector<TableField> TableMetadata::LoadFieldList(const QStringList& primaryKeyFields,
                                                     const QStringList& foreignKeyFields) {
    std::vector<TableField> fields;
    // An empty table name gives an empty list without running a query.
    if (m_table.isEmpty())
        return fields;
    fb::Statement st(transaction());
    st.prepare(FieldsStatement);
    st.execute({fb::Value(m_table)});
    while (st.fetch()) {
        TableField f;
        f.name = text(st, 0);
        f.type = readType(st, 1);
        // A flag of 1 means NOT NULL. The domain's flag and the column's own are kept apart so
        // that generateTableDdl can write only the column's own.
        f.domainNotNull = number(st, 8) == 1;
        f.ownNotNull = number(st, 9) == 1;
        f.notNull = f.domainNotNull || f.ownNotNull;
        f.fieldSource = text(st, 10);
        // A source named RDB$... belongs to a column declared by type, so only other sources count
        // as a domain.
        f.domain = f.fieldSource.startsWith(QStringLiteral("RDB$")) ? QString() : f.fieldSource;
        // The stored position plus one, so a stored 0 becomes 1.
        f.position = number(st, 11) + 1;
        f.computedBy = text(st, 12);
        f.charset = text(st, 13);
        f.defaultSource = text(st, 14);
        if (number(st, 15) > 0)
            f.dimensions << QString(); // read below, once this statement is done
        // A collation of the column's own: one that is not that of its domain (or, for a column
        // declared by type, not the character set's default, number 0).
        if (!st.isNull(16) && f.computedBy.isEmpty()) {
            const int base = f.domain.isEmpty() ? 0 : number(st, 17);
            // Example: a domain column whose collation id and its domain's are both 3 gets none.
            // With a column id of 5, it gets the name from column 18.
            if (number(st, 16) != base)
                f.collation = text(st, 18);
        }
        // A NULL identity type means no identity, and the start value then reads 0.
        f.identity = !st.isNull(19);
        f.identityStart = st.isNull(20) ? 0 : st.value(20).toString().trimmed().toLongLong();
        f.typeName = core::columnTypeName(f.type);
        f.primaryKey = primaryKeyFields.contains(f.name);
        f.foreignKey = foreignKeyFields.contains(f.name);
        fields.push_back(std::move(f));
    }
    // Bounds are read only after every field row has been fetched, each array field with its own
    // statement on the same transaction.
    for (TableField& f : fields) {
        if (f.dimensions.isEmpty())
            continue;
        f.dimensions.clear();
        fb::Statement bounds(transaction());
        bounds.prepare(DimensionsStatement);
        bounds.execute({fb::Value(f.fieldSource)});
        while (bounds.fetch()) {
            const int lower = number(bounds, 0);
            const int upper = number(bounds, 1);
            // Example: bounds 1 and 10 give "10", while 0 and 9 give "0:9", so the type name ends
            // in " [10, 0:9]".
            f.dimensions << (lower == 1 ? QString::number(upper)
                                        : QStringLiteral("%1:%2").arg(lower).arg(upper));
        }
        f.typeName += QStringLiteral(" [") + f.dimensions.join(QStringLiteral(", ")) + u']';
    }
    return fields;
}

std::vector<TableCheck> TableMetadata::LoadCheckList() {
    // Each check is paired with the number ending its trigger name. stable_sort keeps query order
    // among equal numbers, such as names with no digits.
    struct Found {
        qint64 order;
        TableCheck check;
    };
    std::vector<Found> found;
    fb::Statement st(transaction());
    st.prepare(CheckStatement);
    st.execute({fb::Value(m_table)});
    while (st.fetch())
        found.push_back({trailingNumber(text(st, 1)), {text(st, 0), text(st, 2)}});
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.order < b.order; });
    std::vector<TableCheck> checks;
    for (Found& f : found)
        checks.push_back(std::move(f.check));
    return checks;
}

// Rows come sorted by constraint name, then segment. Consecutive rows with one name make one key,
// and a new name starts the next key.
std::vector<TableKey> TableMetadata::LoadConstraintList(const QString& keyType) {
    std::vector<TableKey> keys;
    fb::Statement st(transaction());
    st.prepare(KeyStatement);
    st.execute({fb::Value(m_table), fb::Value(keyType)});
    while (st.fetch()) {
        const QString name = text(st, 0);
        if (keys.empty() || keys.back().name != name) {
            keys.push_back(TableKey{});
            keys.back().name = name;
        }
        TableKey& key = keys.back();
        const auto join = [](QString& list, const QString& item) {
            if (!list.isEmpty())
                list += u',';
            list += item;
        };
        join(key.fields, text(st, 2));
        key.fieldNames << text(st, 2);
        // The referenced field is NULL for keys that point nowhere, so their refer lists stay
        // empty.
        if (!st.isNull(6)) {
            join(key.referFields, text(st, 6));
            key.referFieldNames << text(st, 6);
        }
        // These values repeat on every segment row of a key, so each row overwrites them with the
        // same text.
        key.indexName = text(st, 1);
        key.onUpdate = text(st, 3);
        key.onDelete = text(st, 4);
        key.referTable = text(st, 5);
        // An index type of 1 is read as descending.
        key.descending = number(st, 7) == 1;
    }
    return keys;
}

// Field names of every key of that type, in key order; a field that belongs to two keys appears
// twice.
QStringList TableMetadata::GetKeyFieldList(const QString& keyType) {
    QStringList names;
    for (const TableKey& key : LoadConstraintList(keyType))
        names += key.fieldNames;
    return names;
}

QStringList TableMetadata::names(const QString& sql, const std::vector<fb::Value>& params) {
    return fb::queryStrings(transaction(), sql, params);
}

QString TableMetadata::defaultCharset() {
    const QStringList name = names(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    // A NULL or empty default character set is reported as NONE.
    return name.isEmpty() || name.first().isEmpty() ? QStringLiteral("NONE") : name.first();
}

QStringList TableMetadata::FillTableNames() {
    return names(
        QStringLiteral("SELECT RDB$RELATION_NAME AS TABLENAME FROM RDB$RELATIONS WHERE RDB$FLAGS = 1 "
                       "ORDER BY RDB$RELATION_NAME"));
}

QStringList TableMetadata::fieldNames(const QString& table) {
    return names(QStringLiteral("SELECT RDB$FIELD_NAME AS NOME_CAMPO FROM RDB$RELATION_FIELDS "
                                "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                 {fb::Value(table)});
}

QStringList TableMetadata::domainNames() {
    return names(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS DOMAIN_NAME FROM RDB$FIELDS "
                                "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$FIELD_NAME NOT LIKE 'RDB$%' "
                                "ORDER BY RDB$FIELD_NAME"));
}

QStringList TableMetadata::generatorNames() {
    return names(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0"));
}

// found stays false, with the other members left at their defaults, when no non-system field
// source has that name.
DomainInfo TableMetadata::domainInfo(const QString& domain) {
    DomainInfo info;
    fb::Statement st(transaction());
    st.prepare(QStringLiteral(
        "SELECT RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$FIELD_LENGTH,\n"
        "  RDB$CHARACTER_LENGTH, RDB$SEGMENT_LENGTH, RDB$NULL_FLAG, RDB$COMPUTED_SOURCE\n"
        "FROM RDB$FIELDS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$FIELD_NAME = ?"));
    st.execute({fb::Value(domain)});
    if (st.fetch()) {
        info.found = true;
        info.type = readType(st, 0);
        info.notNull = number(st, 7) == 1;
        info.computedBy = text(st, 8);
    }
    return info;
}

} // namespace qm::tables
