#pragma once

#include "core/ColumnTypeName.h"
#include "fb/Attachment.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {
class Statement;
}

namespace qm::objects {

// One input or output parameter of a stored procedure, as the parameter grids show it.
struct ProcedureParameter {
    QString name;
    int number = 0;
    QString fieldSource;
    QString description;
    // How the database declares it: domain, TYPE OF, character set, collation, NOT NULL, default.
    core::TypedDeclaration declaration;

    // The grid's columns "Tipo do Parâmetro", "Tamanho do Campo" (characters), "Precisão", "Escala"
    // (decimal places). The output grid may change them; the parameter is then written with that type.
    QString typeName;
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool typeEdited = false;

    // The type text of the parameter's line: the declaration as the database holds it, or, once the
    // type was edited in the grid, the edited type (procedureTypeText).
    QString typeText() const;
    // The size the run dialog is handed: the length of CHAR and VARCHAR, "precision,scale" of NUMERIC
    // and DECIMAL, "0" for every other type.
    QString sizeText() const;
    // The grid's texts of the size columns: empty where they do not apply.
    QString lengthText() const;
    QString precisionText() const;
    QString scaleText() const;
};

// One parameter from a row whose columns are, from the first: name, owner, number, direction, field
// source, description, system flag, the seven type columns of core::readColumnType, mechanism (1: TYPE OF),
// NOT NULL flag, default source, TYPE OF COLUMN relation and field, character set name, collation name,
// the parameter's and its field's collation ids. Procedure and function parameters are read alike.
ProcedureParameter readParameter(const fb::Statement& row, const QString& defaultCharset);

// A type text from the grid's columns: CHAR/VARCHAR with their length, NUMERIC/DECIMAL with precision
// and scale (decimal places), any other name alone.
QString procedureTypeText(const QString& typeName, int length, int precision, int scale);

// The parameter lines of a header: four blanks, the quoted name, a blank, the type text, and "," or, on
// the last line, ")". A line whose text ends inside a "--" comment is closed first.
QStringList parameterLines(const std::vector<ProcedureParameter>& parameters);

// A field the procedure depends on, grouped by object: "Tabela de Dependência", "Campo de Dependência"
// (the fields joined by "," without blanks).
struct ProcedureDependency {
    QString object;
    QString fields;
};

// The fields an object's code uses, grouped by the object they belong to (RDB$DEPENDENCIES; the
// dependent type tells a procedure, 5, from a function, 15, of the same name).
std::vector<ProcedureDependency> fieldDependencies(fb::Transaction& transaction, const QString& name,
                                                   int dependentType);

// The DDL tab: SET TERM, CREATE PROCEDURE with the parameters, "as", the body closed by "^".
QStringList generateProcedureDdl(const QString& procedure, const std::vector<ProcedureParameter>& inputs,
                                 const std::vector<ProcedureParameter>& outputs, const QString& body);
// The statement that saves the procedure: ALTER PROCEDURE with the parameters, "as" and the body, one
// statement without a terminator.
QString alterProcedureStatement(const QString& procedure, const std::vector<ProcedureParameter>& inputs,
                                const std::vector<ProcedureParameter>& outputs, const QString& body);

// How a procedure is run: a selectable one (with SUSPEND) as SELECT name.* FROM name(...), an executable
// one as EXECUTE PROCEDURE name(...), whose single output row is shown. A stored function is run as
// SELECT name(...) FROM RDB$DATABASE.
enum class ProcedureKind { Selectable, Executable, Function };

// What RDB$PROCEDURES holds of the procedure besides its parameters.
struct ProcedureSource {
    bool found = false;
    QString text; // what follows the header's AS
    ProcedureKind kind = ProcedureKind::Selectable;
};

// The statement that runs the procedure with the given value texts (SQL literals or NULL, one per
// input parameter, in order): the first line, then one line per value ending in "," or ")".
QString procedureCall(const QString& procedure, ProcedureKind kind, const QStringList& values);

// The value texts of the run dialog's controls.
// A number typed with the locale's group separator and decimal point, as a literal: "1.234,50" with
// "." and "," becomes 1234.50. Empty: NULL. Anything but digits, one decimal point and a leading sign
// is refused (an empty optional).
std::optional<QString> numberLiteral(const QString& text, QChar groupSeparator, QChar decimalPoint);
// A date as the server reads it in any dialect: 'mm/dd/yyyy'.
QString dateLiteral(const QDate& date);
// A text as a string literal; empty: NULL.
QString textLiteral(const QString& text);

// Reads one procedure from the system tables in a transaction owned by the caller (started when
// needed). The name goes to the server as a parameter.
class ProcedureMetadata {
public:
    ProcedureMetadata(fb::Transaction& transaction, const QString& procedure);

    // Input (direction 0) or output (1) parameters in their order.
    std::vector<ProcedureParameter> parameters(int direction);
    // The source after the header's AS and how the procedure runs.
    ProcedureSource source();
    // Objects with the fields the procedure uses, in the order the server gives them.
    std::vector<ProcedureDependency> dependencies();

private:
    fb::Transaction& transaction();

    fb::Transaction& m_transaction;
    QString m_procedure;
    QString m_defaultCharset;
    bool m_charsetRead = false;
};

} // namespace qm::objects
