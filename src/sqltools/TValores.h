#pragma once

#include "fb/Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace qm::sqltools {

// One value the parameter dialog returns: the value (text for "STRING", "INTEGER" and "DATE", a number
// for "NUMERIC"), its type name and the name of the parameter it belongs to.
struct TValores {
    QVariant value;
    QString typeName;
    QString parameterName;
};

// The value to send for a record: "STRING" as text, "NUMERIC" as a decimal with four places, "INTEGER"
// as an integer, "DATE" as a date and time. Throws fb::Error for text that is no such value.
fb::Value parameterValue(const TValores& record);

// A statement whose ":NAME" parameters were turned into the "?" markers the server understands.
struct NamedParameters {
    QString sql;         // the text to prepare
    QStringList names;   // the distinct names, in order of first use (one dialog row each)
    QStringList markers; // the name of each "?", in order
};

// Finds ":NAME" (and bare "?") parameters outside strings, quoted names and comments, in statements
// that begin with SELECT, WITH, INSERT, UPDATE, DELETE or MERGE. Other statements (PSQL bodies, whose
// ":NAME" are variables) come back unchanged and without names.
NamedParameters convertNamedParameters(const QString& sql);

// The values for each marker, taken by parameter name from the records. Throws fb::Error when a name
// has no record or a value cannot be converted.
std::vector<fb::Value> bindParameterValues(const NamedParameters& statement, const QList<TValores>& records);

} // namespace qm::sqltools
