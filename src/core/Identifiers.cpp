/*
 * Decides how names and strings are written into Firebird SQL. A name can stay bare only when it
 * starts with an uppercase ASCII letter, continues with uppercase letters, digits, underscores or
 * dollar signs, and is not a reserved word of the server version; otherwise quoteIdentifier wraps
 * it in double quotes. The reserved sets are built once, on first use. The Firebird 4 set is the
 * Firebird 3 set plus its own words, and reservedWords picks one by the server's major version.
 */
#include "core/Identifiers.h"

namespace qm::core {

namespace {

// Words are read as Latin-1; every entry in these lists is plain ASCII.
QSet<QString> toSet(std::initializer_list<const char*> words) {
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

const QSet<QString>& firebird3Words() {
    // A function-local static: the set is built on the first call and shared afterwards, and C++
    // makes that first initialization thread-safe.
    static const QSet<QString> words = toSet({
        "ADD",
        "ADMIN",
        "ALL",
        "ALTER",
        "AND",
        "ANY",
        "AS",
        "AT",
        "AVG",
        "BEGIN",
        "BETWEEN",
        "BIGINT",
        "BIT_LENGTH",
        "BLOB",
        "BOOLEAN",
        "BOTH",
        "BY",
        "CASE",
        "CAST",
        "CHAR",
        "CHAR_LENGTH",
        "CHARACTER",
        "CHARACTER_LENGTH",
        "CHECK",
        "CLOSE",
        "COLLATE",
        "COLUMN",
        "COMMIT",
        "CONNECT",
        "CONSTRAINT",
        "CORR",
        "COUNT",
        "COVAR_POP",
        "COVAR_SAMP",
        "CREATE",
        "CROSS",
        "CURRENT",
        "CURRENT_CONNECTION",
        "CURRENT_DATE",
        "CURRENT_ROLE",
        "CURRENT_TIME",
        "CURRENT_TIMESTAMP",
        "CURRENT_TRANSACTION",
        "CURRENT_USER",
        "CURSOR",
        "DATE",
        "DAY",
        "DEC",
        "DECIMAL",
        "DECLARE",
        "DEFAULT",
        "DELETE",
        "DELETING",
        "DETERMINISTIC",
        "DISCONNECT",
        "DISTINCT",
        "DOUBLE",
        "DROP",
        "ELSE",
        "END",
        "ESCAPE",
        "EXECUTE",
        "EXISTS",
        "EXTERNAL",
        "EXTRACT",
        "FALSE",
        "FETCH",
        "FILTER",
        "FLOAT",
        "FOR",
        "FOREIGN",
        "FROM",
        "FULL",
        "FUNCTION",
        "GDSCODE",
        "GLOBAL",
        "GRANT",
        "GROUP",
        "HAVING",
        "HOUR",
        "IN",
        "INDEX",
        "INNER",
        "INSENSITIVE",
        "INSERT",
        "INSERTING",
        "INT",
        "INTEGER",
        "INTO",
        "IS",
        "JOIN",
        "LEADING",
        "LEFT",
        "LIKE",
        "LONG",
        "LOWER",
        "MAX",
        "MERGE",
        "MIN",
        "MINUTE",
        "MONTH",
        "NATIONAL",
        "NATURAL",
        "NCHAR",
        "NO",
        "NOT",
        "NULL",
        "NUMERIC",
        "OCTET_LENGTH",
        "OF",
        "OFFSET",
        "ON",
        "ONLY",
        "OPEN",
        "OR",
        "ORDER",
        "OUTER",
        "OVER",
        "PARAMETER",
        "PLAN",
        "POSITION",
        "POST_EVENT",
        "PRECISION",
        "PRIMARY",
        "PROCEDURE",
        "RDB$DB_KEY",
        "RDB$RECORD_VERSION",
        "REAL",
        "RECORD_VERSION",
        "RECREATE",
        "RECURSIVE",
        "REFERENCES",
        "REGR_AVGX",
        "REGR_AVGY",
        "REGR_COUNT",
        "REGR_INTERCEPT",
        "REGR_R2",
        "REGR_SLOPE",
        "REGR_SXX",
        "REGR_SXY",
        "REGR_SYY",
        "RELEASE",
        "RETURN",
        "RETURNING_VALUES",
        "RETURNS",
        "REVOKE",
        "RIGHT",
        "ROLLBACK",
        "ROW",
        "ROW_COUNT",
        "ROWS",
        "SAVEPOINT",
        "SCROLL",
        "SECOND",
        "SELECT",
        "SENSITIVE",
        "SET",
        "SIMILAR",
        "SMALLINT",
        "SOME",
        "SQLCODE",
        "SQLSTATE",
        "START",
        "STDDEV_POP",
        "STDDEV_SAMP",
        "SUM",
        "TABLE",
        "THEN",
        "TIME",
        "TIMESTAMP",
        "TO",
        "TRAILING",
        "TRIGGER",
        "TRIM",
        "TRUE",
        "UNION",
        "UNIQUE",
        "UNKNOWN",
        "UPDATE",
        "UPDATING",
        "UPPER",
        "USER",
        "USING",
        "VALUE",
        "VALUES",
        "VAR_POP",
        "VAR_SAMP",
        "VARCHAR",
        "VARIABLE",
        "VARYING",
        "VIEW",
        "WHEN",
        "WHERE",
        "WHILE",
        "WITH",
        "YEAR",
    });
    return words;
}

const QSet<QString>& firebird4Words() {
    // Version 4 only adds words, so a name that is bare on a version 3 server, such as WINDOW,
    // needs quotes on version 4.
    static const QSet<QString> words = firebird3Words() + toSet({
                                                              "BINARY",
                                                              "DECFLOAT",
                                                              "INT128",
                                                              "LATERAL",
                                                              "LOCAL",
                                                              "LOCALTIME",
                                                              "LOCALTIMESTAMP",
                                                              "PUBLICATION",
                                                              "RESETTING",
                                                              "TIMEZONE_HOUR",
                                                              "TIMEZONE_MINUTE",
                                                              "UNBOUNDED",
                                                              "VARBINARY",
                                                              "WINDOW",
                                                              "WITHOUT",
                                                          });
    return words;
}

bool isPlainStart(QChar c) {
    // Only uppercase ASCII counts, because unquoted names are folded to uppercase. A name in
    // lowercase or with accents must be quoted to keep its spelling, so Total becomes "Total".
    return c >= u'A' && c <= u'Z';
}

bool isPlainPart(QChar c) {
    return isPlainStart(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

} // namespace

const QSet<QString>& reservedWords(int serverMajorVersion) {
    // Any version below 4, including 0 or a negative number, gets the version 3 list.
    return serverMajorVersion >= 4 ? firebird4Words() : firebird3Words();
}

bool isReservedWord(const QString& word, int serverMajorVersion) {
    // The word is upper-cased first, so select and SELECT both match.
    return reservedWords(serverMajorVersion).contains(word.toUpper());
}

bool needsQuotes(const QString& name, int serverMajorVersion) {
    // An empty name, or one that starts with a digit, underscore or dollar sign, is quoted; the
    // empty name becomes a pair of double quotes.
    if (name.isEmpty() || !isPlainStart(name.front()))
        return true;
    for (const QChar c : name) {
        if (!isPlainPart(c))
            return true;
    }
    // No upper-casing is needed here, since the loop has already refused any lowercase letter.
    // RDB$DB_KEY is in the list, so it comes back quoted.
    return reservedWords(serverMajorVersion).contains(name);
}

QString quoteIdentifier(const QString& name, int serverMajorVersion) {
    if (!needsQuotes(name, serverMajorVersion))
        return name;
    QString quoted = name;
    // Embedded double quotes are doubled: my"tab becomes "my""tab".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString quoteString(const QString& text) {
    QString quoted = text;
    // Single quotes are doubled for a string literal: it's becomes 'it''s'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace qm::core
