/*
 * Reads one legacy external function and its arguments from the system tables into a
 * UdfDefinition, and writes such a definition back as a DECLARE EXTERNAL FUNCTION script. readUdf
 * turns the stored return argument into either RETURNS PARAMETER n, or a return type with its
 * mechanism and FREE_IT flag. It joins the remaining argument declarations into one
 * comma-separated text. udfDeclaration cuts that text apart again with argumentItems and writes
 * one argument per line, so both depend on commas inside parentheses not separating arguments.
 */
#include "objects/UdfDeclaration.h"

#include "core/ColumnTypeName.h"
#include "core/Identifiers.h"
#include "objects/ColumnValues.h"

#include <vector>

namespace qm::objects {

using core::quoteIdentifier;
using core::quoteString;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The mechanism defaults to 1, the by-reference code, for which argumentMechanism adds no words.
struct Argument {
    int position = 0;
    int mechanism = 1;
    QString type;
};

// What an argument declaration adds for its mechanism (by reference, and a BLOB's own, add nothing).
QString argumentMechanism(int mechanism) {
    // Negative codes also fall to the empty default.
    switch (mechanism) {
    case 0:
        return QStringLiteral(" BY VALUE");
    case 2:
        return QStringLiteral(" BY DESCRIPTOR");
    case 4:
        return QStringLiteral(" BY SCALAR_ARRAY");
    case 5:
        return QStringLiteral(" NULL");
    default:
        return {};
    }
}

std::vector<Argument> readArguments(fb::Transaction& transaction, const QString& name,
                                    const QString& defaultCharset) {
    fb::Statement st(transaction);
    // Functions inside packages are left out. Arguments come sorted by position, so they are
    // declared in stored order.
    st.prepare(QStringLiteral(
        "SELECT A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, A.RDB$FIELD_TYPE, A.RDB$FIELD_SUB_TYPE,\n"
        "  A.RDB$FIELD_PRECISION, A.RDB$FIELD_SCALE, A.RDB$FIELD_LENGTH, A.RDB$CHARACTER_LENGTH,\n"
        "  TRIM(CS.RDB$CHARACTER_SET_NAME)\n"
        "FROM RDB$FUNCTION_ARGUMENTS A\n"
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = A.RDB$CHARACTER_SET_ID\n"
        "WHERE A.RDB$FUNCTION_NAME = ? AND A.RDB$PACKAGE_NAME IS NULL\n"
        "ORDER BY A.RDB$ARGUMENT_POSITION"));
    st.execute({fb::Value(name)});
    std::vector<Argument> list;
    while (st.fetch()) {
        core::ColumnType t;
        t.fieldType = columnNumber(st, 2);
        t.subType = columnNumber(st, 3);
        t.precision = columnNumber(st, 4);
        t.scale = columnNumber(st, 5);
        t.byteLength = columnNumber(st, 6);
        t.characterLength = columnNumber(st, 7);
        const QString charset = columnText(st, 8);
        // A character set is kept only for text types, and only when it differs from the database
        // default. An argument in the default set therefore declares none.
        if (t.isText() && !charset.isEmpty() && charset != defaultCharset)
            t.characterSet = charset;
        Argument a;
        a.position = columnNumber(st, 0);
        a.mechanism = columnNumber(st, 1);
        a.type = core::columnTypeDeclaration(t);
        list.push_back(a);
    }
    return list;
}

} // namespace

QString mechanismText(int mechanism) {
    switch (mechanism) {
    case 0:
        return ByValue;
    case 1:
    case -1:
        return ByReference;
    case 2:
    case -2:
        return ByDescriptor;
    default:
        return {};
    }
}

std::optional<UdfDefinition> readUdf(fb::Transaction& transaction, const QString& name, QString* problem) {
    fb::Statement st(transaction);
    st.prepare(QStringLiteral(
        "SELECT TRIM(F.RDB$FUNCTION_NAME), F.RDB$FUNCTION_TYPE, TRIM(F.RDB$QUERY_NAME), F.RDB$DESCRIPTION,\n"
        "  TRIM(F.RDB$MODULE_NAME), TRIM(F.RDB$ENTRYPOINT), F.RDB$RETURN_ARGUMENT, F.RDB$LEGACY_FLAG,\n"
        "  (SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE)\n"
        "FROM RDB$FUNCTIONS F WHERE F.RDB$FUNCTION_NAME = ? AND F.RDB$PACKAGE_NAME IS NULL"));
    st.execute({fb::Value(name)});
    if (!st.fetch()) {
        if (problem)
            *problem = QStringLiteral("A função %1 não existe na base de dados.").arg(name);
        return std::nullopt;
    }
    // Only RDB$LEGACY_FLAG 1 is accepted. Anything else is refused before any field is filled.
    if (columnNumber(st, 7) != 1) {
        if (problem)
            *problem =
                QStringLiteral("A função %1 não é uma UDF (DECLARE EXTERNAL FUNCTION): é uma função PSQL ou "
                               "UDR, que esta janela não edita.")
                    .arg(name);
        return std::nullopt;
    }
    UdfDefinition u;
    u.name = columnText(st, 0);
    u.functionType = columnText(st, 1);
    u.queryName = columnText(st, 2);
    u.description = st.isNull(3) ? QString() : st.value(3).toString();
    u.library = columnText(st, 4);
    u.entryPoint = columnText(st, 5);
    u.returnArgument = columnNumber(st, 6);
    // A NULL database character set is compared as NONE.
    const QString defaultCharset = st.isNull(8) ? QStringLiteral("NONE") : columnText(st, 8);
    // The function's cursor is closed before its arguments are read in the same transaction.
    st.closeCursor();

    const std::vector<Argument> arguments = readArguments(transaction, name, defaultCharset);
    const Argument* returned = nullptr;
    // The loop keeps the last argument whose position matches. With return argument 0, that is the
    // argument at position 0, the return value itself.
    for (const Argument& a : arguments)
        if (a.position == u.returnArgument)
            returned = &a;
    // A BLOB returned with FREE_IT is kept by the server as a last argument freed after the call;
    // "RETURNS BLOB FREE_IT" declares it again. Any other returned argument is RETURNS PARAMETER n.
    const bool lastFreed =
        u.returnArgument > 0 && returned && returned == &arguments.back() && returned->mechanism < 0;
    QStringList inputs;
    for (const Argument& a : arguments) {
        // The returned argument is left out of the inputs when it is position 0 or the freed last
        // argument. An argument returned as RETURNS PARAMETER n stays in the list, because the
        // declaration names it by position.
        if (&a == returned && (u.returnArgument == 0 || lastFreed))
            continue;
        inputs << a.type + argumentMechanism(a.mechanism);
    }
    u.inputs = inputs.join(u',');
    // Example: an INTEGER at position 1 and a BLOB at position 2 with mechanism -1, return
    // argument 2. The BLOB is last and negative, so the inputs become the INTEGER alone, and the
    // output is the BLOB's type, By Reference, with freeIt set.
    if (u.returnArgument > 0 && !lastFreed) {
        u.output = QStringLiteral("PARAMETER ") + QString::number(u.returnArgument);
    } else if (returned) {
        u.output = returned->type;
        u.mechanism = lastFreed ? ByReference : mechanismText(returned->mechanism);
        u.freeIt = returned->mechanism < 0;
    }
    return u;
}

QStringList argumentItems(const QString& inputs) {
    QStringList items;
    QString item;
    int depth = 0;
    // A closing comma is appended so the last item is flushed like the others. An empty text
    // yields one empty item.
    for (const QChar c : inputs + u',') {
        // Depth counts open parentheses, so "INTEGER,NUMERIC(18,2) BY DESCRIPTOR" splits into
        // "INTEGER" and "NUMERIC(18,2) BY DESCRIPTOR". A stray ')' is kept as text but never takes
        // the depth below zero.
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        if (c == u',' && depth == 0) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

QString udfDeclaration(const UdfDefinition& u) {
    QStringList lines{QStringLiteral("DECLARE EXTERNAL FUNCTION ") + quoteIdentifier(u.name)};
    const QStringList items = argumentItems(u.inputs);
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << QStringLiteral("    ") + items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
    QString returns = QStringLiteral("RETURNS ") + u.output;
    // RETURNS PARAMETER n gets neither a mechanism nor FREE_IT. By Reference writes only FREE_IT,
    // and only when freeIt is set. Any other mechanism is appended as stored, with FREE_IT only
    // after By Descriptor, so By Value with freeIt writes no FREE_IT.
    if (!u.output.trimmed().startsWith(QStringLiteral("PARAMETER "), Qt::CaseInsensitive)) {
        if (u.mechanism == ByReference) {
            if (u.freeIt)
                returns += QStringLiteral(" FREE_IT");
        } else if (!u.mechanism.isEmpty()) {
            returns += u' ' + u.mechanism;
            if (u.mechanism == ByDescriptor && u.freeIt)
                returns += QStringLiteral(" FREE_IT");
        }
    }
    lines << returns
          << QStringLiteral("ENTRY_POINT ") + quoteString(u.entryPoint) + QStringLiteral(" MODULE_NAME ") +
                 quoteString(u.library) + u';';
    // The comment is a separate statement, written only when there is a description.
    if (!u.description.isEmpty())
        lines << QStringLiteral("COMMENT ON EXTERNAL FUNCTION ") + quoteIdentifier(u.name) +
                     QStringLiteral(" IS ") + quoteString(u.description) + u';';
    return lines.join(CRLF);
}

} // namespace qm::objects
