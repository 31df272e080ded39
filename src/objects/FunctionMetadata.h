#pragma once

#include "objects/ProcedureMetadata.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {
class Transaction;
}

namespace qm::objects {

// A stored (PSQL) function as the function window shows it: its arguments, what it returns and the
// text after the header's AS.
struct FunctionDefinition {
    bool found = false;
    std::vector<ProcedureParameter> arguments;
    ProcedureParameter returns; // no name; its declaration is the RETURNS type
    bool deterministic = false;
    QString body;
};

// The header: the quoted name, the arguments one a line in brackets (none: no brackets), "RETURNS"
// with the type and, when set, "DETERMINISTIC".
QStringList functionHeader(const QString& function, const FunctionDefinition& definition);
// The DDL tab: SET TERM, CREATE OR ALTER FUNCTION with the header, AS, the body closed by "^", SET TERM.
QStringList generateFunctionDdl(const QString& function, const FunctionDefinition& definition,
                                const QString& body);
// The statement that saves the function: ALTER FUNCTION with the header, AS and the body, one statement
// without a terminator.
QString alterFunctionStatement(const QString& function, const FunctionDefinition& definition,
                               const QString& body);
// The text a new function starts from.
QStringList newFunctionTemplate();

// Reads one stored function outside packages in a transaction owned by the caller (started when
// needed).
class FunctionMetadata {
public:
    FunctionMetadata(fb::Transaction& transaction, const QString& function);

    FunctionDefinition definition();
    // Objects with the fields the function uses, in the order the server gives them.
    std::vector<ProcedureDependency> dependencies();

private:
    fb::Transaction& transaction();

    fb::Transaction& m_transaction;
    QString m_function;
};

} // namespace qm::objects
