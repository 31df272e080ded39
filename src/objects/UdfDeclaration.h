#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace fb {
class Transaction;
}

namespace qm::objects {

// An external function (UDF) as the UDFs window shows and declares it.
struct UdfDefinition {
    QString name;           // FUNCTION_NAME
    QString functionType;   // FUNCTION_TYPE, as stored
    QString queryName;      // QUERY_NAME, as stored
    QString description;    // DESCRIPTION
    QString library;        // LIBRARY_NAME (module)
    QString entryPoint;     // ENTRYPOINT
    int returnArgument = 0; // RETURN_ARGUMENT: 0, or the argument returned (RETURNS PARAMETER n)
    // INPUTFIELDS: the argument declarations joined by "," ("INTEGER,CSTRING(20) NULL,
    // DOUBLE PRECISION BY DESCRIPTOR"); each keeps its mechanism and a character set that is not the
    // database's default.
    QString inputs;
    // OUTPUTFIELD: the return type, or "PARAMETER n".
    QString output;
    // RETURN_MECHANISM: "By Value", "By Reference" or "By Descriptor".
    QString mechanism;
    bool freeIt = false; // FREEIT: the server frees the returned value
};

inline const QString ByValue = QStringLiteral("By Value");
inline const QString ByReference = QStringLiteral("By Reference");
inline const QString ByDescriptor = QStringLiteral("By Descriptor");

// The mechanism text of a return value: 0 "By Value", 1 or -1 "By Reference", 2 or -2 "By Descriptor";
// empty for any other.
QString mechanismText(int mechanism);

// Reads a UDF. Nothing, with the reason in `problem`, when there is no function of that name or it is
// not an external function of a library (a PSQL or UDR function). Throws fb::Error.
std::optional<UdfDefinition> readUdf(fb::Transaction& transaction, const QString& name,
                                     QString* problem = nullptr);

// The argument items of an INPUTFIELDS text: cut at the commas outside parentheses, each kept exactly.
QStringList argumentItems(const QString& inputs);

// The declaration, line by line (CR LF): DECLARE EXTERNAL FUNCTION, the argument lines, RETURNS and
// ENTRY_POINT ... MODULE_NAME ...;, then a COMMENT ON EXTERNAL FUNCTION when it has a description.
QString udfDeclaration(const UdfDefinition& udf);

} // namespace qm::objects
