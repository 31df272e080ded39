/*
 * Reads a stand-alone stored procedure's parameters, source and field dependencies from the system
 * tables. It turns them into the texts the procedure window needs: the DDL tab, the ALTER
 * statement that saves the procedure, and the call that runs it with the values typed in the run
 * dialog. ProcedureMetadata borrows the caller's transaction, starting it when inactive, and
 * caches the default character set on the first parameters call. readParameter turns each row of
 * ParametersStatement into a ProcedureParameter. Its typeText feeds parameterLines and, through
 * headerLines, both generateProcedureDdl and alterProcedureStatement. The literal helpers build
 * the value texts that procedureCall joins.
 */
#include "objects/ProcedureMetadata.h"

#include "comparer/SqlText.h"
#include "core/Identifiers.h"
#include "fb/Statement.h"
#include "tables/TableMetadata.h"

#include <QRegularExpression>
#include <map>

namespace qm::objects {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The parameters of one direction: the columns of the window's list with the type codes instead of a
// type name made by the query, and what the declaration needs besides (mechanism, NOT NULL, default,
// TYPE OF COLUMN, character set and collation), in parameter order.
const QString ParametersStatement = QStringLiteral(
    "SELECT TRIM(RPP.RDB$PARAMETER_NAME) AS RDB$PARAMETER_NAME,\n"
    "  TRIM(RPP.RDB$PROCEDURE_NAME) AS RDB$PROCEDURE_NAME,\n"
    "  RPP.RDB$PARAMETER_NUMBER, RPP.RDB$PARAMETER_TYPE,\n"
    "  TRIM(RPP.RDB$FIELD_SOURCE) AS RDB$FIELD_SOURCE,\n"
    "  RPP.RDB$DESCRIPTION, RPP.RDB$SYSTEM_FLAG,\n"
    "  RF.RDB$FIELD_TYPE, RF.RDB$FIELD_SUB_TYPE, RF.RDB$FIELD_PRECISION, RF.RDB$FIELD_SCALE,\n"
    "  RF.RDB$FIELD_LENGTH, RF.RDB$CHARACTER_LENGTH, RF.RDB$SEGMENT_LENGTH,\n"
    "  RPP.RDB$PARAMETER_MECHANISM, RPP.RDB$NULL_FLAG, RPP.RDB$DEFAULT_SOURCE,\n"
    "  TRIM(RPP.RDB$RELATION_NAME), TRIM(RPP.RDB$FIELD_NAME),\n"
    "  TRIM(CS.RDB$CHARACTER_SET_NAME), TRIM(COLL.RDB$COLLATION_NAME),\n"
    "  RPP.RDB$COLLATION_ID, RF.RDB$COLLATION_ID\n"
    "FROM RDB$PROCEDURE_PARAMETERS RPP\n"
    "LEFT JOIN RDB$FIELDS RF ON (RF.RDB$FIELD_NAME = RPP.RDB$FIELD_SOURCE)\n"
    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = RF.RDB$CHARACTER_SET_ID\n"
    "LEFT JOIN RDB$COLLATIONS COLL ON COLL.RDB$CHARACTER_SET_ID = RF.RDB$CHARACTER_SET_ID\n"
    "  AND COLL.RDB$COLLATION_ID = COALESCE(RPP.RDB$COLLATION_ID, RF.RDB$COLLATION_ID)\n"
    "WHERE RPP.RDB$PROCEDURE_NAME = ? AND RPP.RDB$PARAMETER_TYPE = ? AND RPP.RDB$PACKAGE_NAME IS NULL\n"
    "ORDER BY RPP.RDB$PARAMETER_NUMBER");

// RDB$PACKAGE_NAME IS NULL keeps out packaged procedures of the same name.
const QString SourceStatement =
    QStringLiteral("SELECT RDB$PROCEDURE_SOURCE, RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES\n"
                   "WHERE RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL");

// The objects with a field dependency, and the object and field pairs; only the procedure's own
// dependencies (a trigger may have the same name).
const QString DependencyObjectsStatement =
    QStringLiteral("SELECT DISTINCT RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES\n"
                   "WHERE RDB$FIELD_NAME IS NOT NULL AND RDB$DEPENDENT_NAME = ? AND RDB$DEPENDENT_TYPE = ?");
// Uses the same filter as the objects query, but gives one row per object and field pair.
// fieldDependencies groups these rows by object.
const QString DependencyFieldsStatement = QStringLiteral(
    "SELECT DISTINCT RDB$DEPENDED_ON_NAME AS DEPENDENT_NAME, RDB$FIELD_NAME FROM RDB$DEPENDENCIES\n"
    "WHERE RDB$FIELD_NAME IS NOT NULL AND RDB$DEPENDENT_NAME = ? AND RDB$DEPENDENT_TYPE = ?");

// NULL reads as an empty text. Any other value is trimmed, which strips the blank padding of CHAR
// columns.
QString text(const fb::Statement& st, int column) {
    return st.isNull(column) ? QString() : st.value(column).toString().trimmed();
}

// NULL, and any text that toInt cannot parse, gives 0. For example, a mechanism column holding 1
// gives 1.
int number(const fb::Statement& st, int column) {
    return st.isNull(column) ? 0 : int(st.value(column).toString().trimmed().toInt());
}

// "\r\n"-separated header lines of one parameter list, "(" or " (" first.
QStringList headerLines(const std::vector<ProcedureParameter>& inputs,
                        const std::vector<ProcedureParameter>& outputs) {
    // Inputs give " (" and then their lines. Outputs add "returns" and "(" as separate lines
    // before theirs, and each parameterLines call ends with ")". With neither, nothing is added
    // and the header goes straight to "as".
    QStringList lines;
    if (!inputs.empty())
        lines << QStringLiteral(" (") << parameterLines(inputs);
    if (!outputs.empty())
        lines << QStringLiteral("returns ") << QStringLiteral("(") << parameterLines(outputs);
    return lines;
}

} // namespace

// Only the name is trimmed, so the case the user typed is kept. For example, "numeric" with
// precision 9 and scale 2 gives "numeric(9,2)", and "varchar" with length 40 gives "varchar(40)".
// Any other name ignores all three numbers.
QString procedureTypeText(const QString& typeName, int length, int precision, int scale) {
    const QString name = typeName.trimmed();
    const QString upper = name.toUpper();
    if (upper == QLatin1String("VARCHAR") || upper == QLatin1String("CHAR"))
        return QStringLiteral("%1(%2)").arg(name).arg(length);
    if (upper == QLatin1String("NUMERIC") || upper == QLatin1String("DECIMAL"))
        return QStringLiteral("%1(%2,%3)").arg(name).arg(precision).arg(scale);
    return name;
}

// The grid's fields are used only after an edit. Otherwise the stored declaration keeps its
// domain, TYPE OF, collation, NOT NULL and default as read.
QString ProcedureParameter::typeText() const {
    return typeEdited ? procedureTypeText(typeName, length, precision, scale)
                      : core::parameterDeclaration(declaration);
}

// The name is upper-cased first, so "varchar" counts. NUMERIC with precision 9 and scale 2 gives
// "9,2"; INTEGER gives "0".
QString ProcedureParameter::sizeText() const {
    const QString upper = typeName.trimmed().toUpper();
    if (upper == QLatin1String("VARCHAR") || upper == QLatin1String("CHAR"))
        return QString::number(length);
    if (upper == QLatin1String("NUMERIC") || upper == QLatin1String("DECIMAL"))
        return QStringLiteral("%1,%2").arg(precision).arg(scale);
    return QStringLiteral("0");
}

// A length of zero or less shows as an empty cell.
QString ProcedureParameter::lengthText() const {
    return length > 0 ? QString::number(length) : QString();
}

QString ProcedureParameter::precisionText() const {
    return precision > 0 ? QString::number(precision) : QString();
}

// Keyed on precision, not scale. An exact numeric with scale 0 still shows "0", while a type that
// read no precision shows nothing.
QString ProcedureParameter::scaleText() const {
    return precision > 0 ? QString::number(scale) : QString();
}

// The "," or ")" is appended after closeLineComment, so a type text ending inside a "--" comment
// cannot hide it. With two parameters, the first line ends in "," and the second in ")". An empty
// vector gives no lines.
QStringList parameterLines(const std::vector<ProcedureParameter>& parameters) {
    QStringList lines;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const ProcedureParameter& p = parameters[i];
        const QString line = QStringLiteral("    ") + core::quoteIdentifier(p.name) + u' ' + p.typeText();
        lines << comparer::closeLineComment(line) +
                     (i + 1 < parameters.size() ? QStringLiteral(",") : QStringLiteral(")"));
    }
    return lines;
}

QStringList generateProcedureDdl(const QString& procedure, const std::vector<ProcedureParameter>& inputs,
                                 const std::vector<ProcedureParameter>& outputs, const QString& body) {
    // The result is "SET TERM ^ ;", two blank lines, the CREATE line, the header lines, "as", the
    // body closed by "^", then "SET TERM ; ^".
    QStringList lines{QStringLiteral("SET TERM ^ ;"), QString(), QString(),
                      QStringLiteral("CREATE PROCEDURE ") + core::quoteIdentifier(procedure)};
    lines << headerLines(inputs, outputs);
    lines << QStringLiteral("as");
    // closeLineComment keeps a trailing "--" comment in the body from swallowing the "^".
    lines << comparer::closeLineComment(body) + u'^';
    lines << QStringLiteral("SET TERM ; ^");
    return lines;
}

// Unlike the DDL, the body is added as it is, with no closeLineComment and no terminator. All
// lines are joined with CRLF into one text.
QString alterProcedureStatement(const QString& procedure, const std::vector<ProcedureParameter>& inputs,
                                const std::vector<ProcedureParameter>& outputs, const QString& body) {
    QStringList lines{QStringLiteral("ALTER PROCEDURE ") + core::quoteIdentifier(procedure)};
    lines << headerLines(inputs, outputs);
    lines << QStringLiteral("as");
    lines << body;
    return lines.join(CRLF);
}

// With values "1" and "NULL", Executable gives "EXECUTE PROCEDURE P(" CRLF "1," CRLF "NULL)".
// Selectable gives "SELECT P.* FROM P(" followed by the same lines.
QString procedureCall(const QString& procedure, ProcedureKind kind, const QStringList& values) {
    const QString name = core::quoteIdentifier(procedure);
    if (kind == ProcedureKind::Function) {
        // A function is called with its brackets even without arguments.
        QString call = QStringLiteral("SELECT ") + name + u'(';
        // Commas go between the values and ")" is added after the loop, so an empty list still
        // yields "name()".
        for (qsizetype i = 0; i < values.size(); ++i)
            call += CRLF + values[i] + (i + 1 < values.size() ? QStringLiteral(",") : QString());
        return call + QStringLiteral(") FROM RDB$DATABASE");
    }
    QString text = kind == ProcedureKind::Executable
                       ? QStringLiteral("EXECUTE PROCEDURE ") + name
                       : QStringLiteral("SELECT ") + name + QStringLiteral(".* FROM ") + name;
    // A procedure called without values is named without brackets.
    if (values.isEmpty())
        return text;
    text += u'(';
    for (qsizetype i = 0; i < values.size(); ++i)
        text += CRLF + values[i] + (i + 1 < values.size() ? QStringLiteral(",") : QStringLiteral(")"));
    return text;
}

// Blank input gives the literal NULL, not an empty optional. With "." as group separator and ","
// as decimal point, "-,5" becomes "-.5" and is accepted, while "1,2,3" becomes "1.2.3" and is
// refused.
std::optional<QString> numberLiteral(const QString& input, QChar groupSeparator, QChar decimalPoint) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return QStringLiteral("NULL");
    // Group separators are removed wherever they appear, not only between groups of three. So
    // "12.34" with "." as group separator reads as 1234.
    text.remove(groupSeparator);
    text.replace(decimalPoint, u'.');
    // Accepts "5", "5.", ".5" and a leading sign. Rejects exponents, a lone "." and blanks left
    // inside the number.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text;
}

QString dateLiteral(const QDate& date) {
    // Month, then day, then a four-digit year, each zero-padded, between single quotes.
    return u'\'' + date.toString(QStringLiteral("MM/dd/yyyy")) + u'\'';
}

// An empty text becomes NULL, so the dialog never passes an empty string literal.
QString textLiteral(const QString& text) {
    return text.isEmpty() ? QStringLiteral("NULL") : core::quoteString(text);
}

// Column numbers follow ParametersStatement: 7 starts the type columns, 14 is the mechanism, and
// 17 and 18 are the TYPE OF COLUMN relation and field. A TYPE OF COLUMN reference sets typeOf even
// when the mechanism is 0, and it wins over a domain. A field source beginning with "RDB$" is
// never taken as a domain.
ProcedureParameter readParameter(const fb::Statement& st, const QString& defaultCharset) {
    ProcedureParameter p;
    p.name = text(st, 0);
    p.number = number(st, 2);
    p.fieldSource = text(st, 4);
    p.description = text(st, 5);
    core::TypedDeclaration& d = p.declaration;
    d.type = core::readColumnType(st, 7);
    d.typeOf = number(st, 14) == 1;
    d.notNull = number(st, 15) == 1;
    d.defaultSource = st.isNull(16) ? QString() : st.value(16).toString();
    d.typeOfRelation = text(st, 17);
    d.typeOfColumn = text(st, 18);
    if (!d.typeOfRelation.isEmpty())
        d.typeOf = true;
    else if (!p.fieldSource.startsWith(QLatin1String("RDB$")))
        d.domain = p.fieldSource;
    d.characterSet = text(st, 19);
    d.defaultCharacterSet = defaultCharset;
    // A collation of its own: one named on the parameter over its domain's; for a type of its own,
    // any but its character set's default; a column's type brings its collation along.
    const int parameterCollation = number(st, 21);
    const int fieldCollation = number(st, 22);
    // For example, a domain parameter whose own id 3 equals its domain's 3 gets no collation,
    // while 4 against 3 takes the joined name. A type of its own with no parameter id falls back
    // to its field's id, and 0 there gives none.
    if (!d.typeOfRelation.isEmpty())
        d.collation.clear();
    else if (!d.domain.isEmpty())
        d.collation = !st.isNull(21) && parameterCollation != fieldCollation ? text(st, 20) : QString();
    else
        d.collation = (st.isNull(21) ? fieldCollation : parameterCollation) != 0 ? text(st, 20) : QString();
    // The grid columns start from the stored type, so an unedited grid shows the database's
    // values. RDB$FIELD_SCALE is stored negative, hence the sign flip.
    p.typeName = core::columnTypeName(d.type, core::TypeNameVariant::Domain);
    p.length = d.type.size();
    // Other types keep precision and scale at 0, which leaves precisionText and scaleText empty.
    if (d.type.isExactNumeric()) {
        p.precision = d.type.effectivePrecision();
        p.scale = -d.type.scale;
    }
    return p;
}

ProcedureMetadata::ProcedureMetadata(fb::Transaction& transaction, const QString& procedure)
    : m_transaction(transaction), m_procedure(procedure) {}

// Starts the borrowed transaction only when it is inactive, as PackageMetadata does. The caller
// keeps ownership.
fb::Transaction& ProcedureMetadata::transaction() {
    if (!m_transaction.isActive())
        m_transaction.start();
    return m_transaction;
}

// The default character set is read on the first call only, then reused for both directions and
// every parameter's declaration. Direction 0 gives the inputs and 1 the outputs, each ordered by
// parameter number.
std::vector<ProcedureParameter> ProcedureMetadata::parameters(int direction) {
    if (!m_charsetRead) {
        m_defaultCharset = tables::TableMetadata(transaction(), {}).defaultCharset();
        m_charsetRead = true;
    }
    std::vector<ProcedureParameter> list;
    fb::Statement st(transaction());
    st.prepare(ParametersStatement);
    st.execute({fb::Value(m_procedure), fb::Value(direction)});
    while (st.fetch())
        list.push_back(readParameter(st, m_defaultCharset));
    return list;
}

// found stays false when no stand-alone procedure has this name. text is empty when the stored
// source is NULL.
ProcedureSource ProcedureMetadata::source() {
    ProcedureSource result;
    fb::Statement st(transaction());
    st.prepare(SourceStatement);
    st.execute({fb::Value(m_procedure)});
    if (!st.fetch())
        return result;
    result.found = true;
    result.text = st.isNull(0) ? QString() : st.value(0).toString();
    // Type 2 is executable; procedures without a type are run as selectable ones.
    result.kind = number(st, 1) == 2 ? ProcedureKind::Executable : ProcedureKind::Selectable;
    return result;
}

// Dependent type 5 keeps a function or trigger of the same name out of the result.
std::vector<ProcedureDependency> ProcedureMetadata::dependencies() {
    return fieldDependencies(transaction(), m_procedure, 5);
}

// Runs two queries with the same parameters. The first fixes the object order, and the second
// collects each object's fields in a map, in the order the rows arrive. An object missing from the
// second query gets an empty text, because operator[] inserts an empty list. Rows (T, A), (T, B),
// (U, C) give T with "A,B" and U with "C".
std::vector<ProcedureDependency> fieldDependencies(fb::Transaction& transaction, const QString& name,
                                                   int dependentType) {
    std::vector<ProcedureDependency> rows;
    const std::vector<fb::Value> params{fb::Value(name), fb::Value(dependentType)};
    for (const QString& object : fb::queryStrings(transaction, DependencyObjectsStatement, params))
        rows.push_back({object, {}});
    std::map<QString, QStringList> fields;
    fb::Statement st(transaction);
    st.prepare(DependencyFieldsStatement);
    st.execute(params);
    while (st.fetch())
        fields[text(st, 0)] << text(st, 1);
    for (ProcedureDependency& row : rows)
        row.fields = fields[row.object].join(u',');
    return rows;
}

} // namespace qm::objects
