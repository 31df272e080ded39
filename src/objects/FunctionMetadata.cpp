/*
 * Builds the DDL texts of a stored PSQL function and reads its definition from the system tables.
 * headerLines is the shared core: functionHeader returns it unchanged, while generateFunctionDdl
 * and alterFunctionStatement put CREATE OR ALTER or ALTER before its first line and then add AS
 * and the body. FunctionMetadata reads through the caller's transaction and starts it when it is
 * inactive. definition reads the source first, then the argument rows, and it separates the return
 * value from the arguments.
 */
#include "objects/FunctionMetadata.h"

#include "comparer/SqlText.h"
#include "core/Identifiers.h"
#include "fb/Statement.h"
#include "tables/TableMetadata.h"

namespace qm::objects {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The arguments and the return value (position RDB$RETURN_ARGUMENT, no name) in the columns
// readParameter reads.
const QString ArgumentsStatement = QStringLiteral(
    "SELECT TRIM(FA.RDB$ARGUMENT_NAME), TRIM(FA.RDB$FUNCTION_NAME),\n"
    "  FA.RDB$ARGUMENT_POSITION, 0,\n"
    "  TRIM(FA.RDB$FIELD_SOURCE), FA.RDB$DESCRIPTION, FA.RDB$SYSTEM_FLAG,\n"
    "  RF.RDB$FIELD_TYPE, RF.RDB$FIELD_SUB_TYPE, RF.RDB$FIELD_PRECISION, RF.RDB$FIELD_SCALE,\n"
    "  RF.RDB$FIELD_LENGTH, RF.RDB$CHARACTER_LENGTH, RF.RDB$SEGMENT_LENGTH,\n"
    "  FA.RDB$ARGUMENT_MECHANISM, FA.RDB$NULL_FLAG, FA.RDB$DEFAULT_SOURCE,\n"
    "  TRIM(FA.RDB$RELATION_NAME), TRIM(FA.RDB$FIELD_NAME),\n"
    "  TRIM(CS.RDB$CHARACTER_SET_NAME), TRIM(COLL.RDB$COLLATION_NAME),\n"
    "  FA.RDB$COLLATION_ID, RF.RDB$COLLATION_ID,\n"
    "  F.RDB$RETURN_ARGUMENT\n"
    "FROM RDB$FUNCTION_ARGUMENTS FA\n"
    "JOIN RDB$FUNCTIONS F ON F.RDB$FUNCTION_NAME = FA.RDB$FUNCTION_NAME AND F.RDB$PACKAGE_NAME IS NULL\n"
    "LEFT JOIN RDB$FIELDS RF ON (RF.RDB$FIELD_NAME = FA.RDB$FIELD_SOURCE)\n"
    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = RF.RDB$CHARACTER_SET_ID\n"
    "LEFT JOIN RDB$COLLATIONS COLL ON COLL.RDB$CHARACTER_SET_ID = RF.RDB$CHARACTER_SET_ID\n"
    "  AND COLL.RDB$COLLATION_ID = COALESCE(FA.RDB$COLLATION_ID, RF.RDB$COLLATION_ID)\n"
    "WHERE FA.RDB$FUNCTION_NAME = ? AND FA.RDB$PACKAGE_NAME IS NULL\n"
    "ORDER BY FA.RDB$ARGUMENT_POSITION");

// Like ArgumentsStatement, this only matches functions outside packages.
const QString SourceStatement =
    QStringLiteral("SELECT RDB$FUNCTION_SOURCE, RDB$DETERMINISTIC_FLAG FROM RDB$FUNCTIONS\n"
                   "WHERE RDB$FUNCTION_NAME = ? AND RDB$PACKAGE_NAME IS NULL");

constexpr int FunctionDependent = 15;

// With no arguments the header is the quoted name alone, without brackets. With arguments, the
// first line is the name followed by " (" and parameterLines supplies the rest. DETERMINISTIC is
// only added when the flag is set.
QStringList headerLines(const QString& function, const FunctionDefinition& d) {
    QString first = core::quoteIdentifier(function);
    QStringList lines;
    if (d.arguments.empty()) {
        lines << first;
    } else {
        lines << first + QStringLiteral(" (");
        lines << parameterLines(d.arguments);
    }
    lines << comparer::closeLineComment(QStringLiteral("RETURNS ") + d.returns.typeText());
    if (d.deterministic)
        lines << QStringLiteral("DETERMINISTIC");
    return lines;
}

} // namespace

QStringList functionHeader(const QString& function, const FunctionDefinition& definition) {
    return headerLines(function, definition);
}

QStringList generateFunctionDdl(const QString& function, const FunctionDefinition& definition,
                                const QString& body) {
    QStringList header = headerLines(function, definition);
    // The first header line starts with the quoted name, so the prepend gives the full "CREATE OR
    // ALTER FUNCTION name" line.
    header.first().prepend(QStringLiteral("CREATE OR ALTER FUNCTION "));
    // SET TERM makes "^" the terminator, so the semicolons inside the body do not end the
    // statement. That is why the body line ends with "^" and the terminator is restored at the
    // end.
    QStringList lines{QStringLiteral("SET TERM ^ ;"), QString()};
    lines << header << QStringLiteral("AS") << comparer::closeLineComment(body) + u'^';
    lines << QString() << QStringLiteral("SET TERM ; ^");
    return lines;
}

// Unlike the DDL tab, this has no SET TERM and no terminator, because it is run as one statement.
// The body is appended as given.
QString alterFunctionStatement(const QString& function, const FunctionDefinition& definition,
                               const QString& body) {
    QStringList lines = headerLines(function, definition);
    lines.first().prepend(QStringLiteral("ALTER FUNCTION "));
    lines << QStringLiteral("AS") << body;
    return lines.join(CRLF);
}

QStringList newFunctionTemplate() {
    return {QStringLiteral("CREATE FUNCTION NOVA_FUNCAO ("),
            QStringLiteral("    NOVO_PARAMETRO integer)"),
            QStringLiteral("RETURNS integer"),
            QStringLiteral("AS"),
            QStringLiteral("declare variable NOVA_VARIAVEL integer;"),
            QStringLiteral("begin"),
            QStringLiteral("  /* Texto da Função */"),
            QStringLiteral("  return NOVO_PARAMETRO;"),
            QStringLiteral("end")};
}

FunctionMetadata::FunctionMetadata(fb::Transaction& transaction, const QString& function)
    : m_transaction(transaction), m_function(function) {}

// The transaction is started on first use and whenever it is found inactive, so each reader call
// works on an active transaction.
fb::Transaction& FunctionMetadata::transaction() {
    if (!m_transaction.isActive())
        m_transaction.start();
    return m_transaction;
}

// If RDB$FUNCTIONS has no row, the result keeps found false and has no arguments or body. The
// first statement lives in its own block so that it is gone before the second one is prepared.
FunctionDefinition FunctionMetadata::definition() {
    FunctionDefinition d;
    {
        fb::Statement st(transaction());
        st.prepare(SourceStatement);
        st.execute({fb::Value(m_function)});
        if (!st.fetch())
            return d;
        d.found = true;
        d.body = st.isNull(0) ? QString() : st.value(0).toString();
        // The flag is compared as trimmed text; null or anything but 1 leaves the function
        // non-deterministic.
        d.deterministic = !st.isNull(1) && st.value(1).toString().trimmed().toInt() == 1;
    }
    // The database's default character set is passed to every readParameter call.
    const QString charset = tables::TableMetadata(transaction(), {}).defaultCharset();
    fb::Statement st(transaction());
    st.prepare(ArgumentsStatement);
    st.execute({fb::Value(m_function)});
    while (st.fetch()) {
        // RDB$RETURN_ARGUMENT is the same on every row, and null counts as 0. A row at that
        // position with no name is the return value; every other row is an argument, in position
        // order.
        const int returnPosition = st.isNull(23) ? 0 : st.value(23).toString().trimmed().toInt();
        ProcedureParameter p = readParameter(st, charset);
        if (p.number == returnPosition && p.name.isEmpty())
            d.returns = std::move(p);
        else
            d.arguments.push_back(std::move(p));
    }
    return d;
}

// The work is delegated to fieldDependencies, using this function's name and the FunctionDependent
// kind.
std::vector<ProcedureDependency> FunctionMetadata::dependencies() {
    return fieldDependencies(transaction(), m_function, FunctionDependent);
}

} // namespace qm::objects
