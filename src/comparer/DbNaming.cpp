#include "comparer/DbNaming.h"

#include <QRegularExpression>
#include <QSet>

namespace qm::comparer {

namespace {

// Words reserved by every Firebird and InterBase version the comparer writes for.
const char* const CommonWords[] = {
    "ADD",
    "ALL",
    "ALTER",
    "AND",
    "ANY",
    "AS",
    "AVG",
    "BEGIN",
    "BETWEEN",
    "BLOB",
    "BY",
    "CAST",
    "CHAR",
    "CHARACTER",
    "CHECK",
    "COLLATE",
    "COMMIT",
    "CONNECT",
    "CONSTRAINT",
    "COUNT",
    "CREATE",
    "CURRENT",
    "CURSOR",
    "DATE",
    "DECIMAL",
    "DECLARE",
    "DEFAULT",
    "DELETE",
    "DISTINCT",
    "DOUBLE",
    "DROP",
    "ELSE",
    "END",
    "ESCAPE",
    "EXECUTE",
    "EXISTS",
    "EXTERNAL",
    "FETCH",
    "FILTER",
    "FLOAT",
    "FOR",
    "FOREIGN",
    "FROM",
    "FULL",
    "FUNCTION",
    "GRANT",
    "GROUP",
    "HAVING",
    "IN",
    "INDEX",
    "INNER",
    "INSERT",
    "INTEGER",
    "INTO",
    "IS",
    "JOIN",
    "LEFT",
    "LIKE",
    "MAX",
    "MIN",
    "NATURAL",
    "NOT",
    "NULL",
    "NUMERIC",
    "OF",
    "ON",
    "ONLY",
    "OPEN",
    "OR",
    "ORDER",
    "OUTER",
    "PLAN",
    "POSITION",
    "POST_EVENT",
    "PRECISION",
    "PRIMARY",
    "PROCEDURE",
    "REFERENCES",
    "RETURNING_VALUES",
    "RETURNS",
    "REVOKE",
    "RIGHT",
    "ROLLBACK",
    "SELECT",
    "SET",
    "SMALLINT",
    "SOME",
    "SUM",
    "TABLE",
    "THEN",
    "TO",
    "TRIGGER",
    "UNION",
    "UNIQUE",
    "UPDATE",
    "UPPER",
    "USER",
    "VALUES",
    "VARCHAR",
    "VARIABLE",
    "VARYING",
    "VIEW",
    "WHEN",
    "WHERE",
    "WHILE",
    "WITH",
};

// Added by Firebird 1.x to 2.5 (reserved from Firebird 1.5 on, and kept by later versions).
const char* const Firebird2Words[] = {
    "BIGINT",
    "BIT_LENGTH",
    "BOTH",
    "CASE",
    "CHAR_LENGTH",
    "CHARACTER_LENGTH",
    "CLOSE",
    "CROSS",
    "CURRENT_CONNECTION",
    "CURRENT_DATE",
    "CURRENT_ROLE",
    "CURRENT_TIME",
    "CURRENT_TIMESTAMP",
    "CURRENT_TRANSACTION",
    "CURRENT_USER",
    "DAY",
    "DELETING",
    "DISCONNECT",
    "EXTRACT",
    "GDSCODE",
    "GLOBAL",
    "HOUR",
    "INSERTING",
    "INT",
    "LEADING",
    "LONG",
    "LOWER",
    "MINUTE",
    "MONTH",
    "NATIONAL",
    "NCHAR",
    "NO",
    "OCTET_LENGTH",
    "RDB$DB_KEY",
    "REAL",
    "RECORD_VERSION",
    "RECREATE",
    "RECURSIVE",
    "RELEASE",
    "ROW_COUNT",
    "ROWS",
    "SAVEPOINT",
    "SECOND",
    "SENSITIVE",
    "SIMILAR",
    "SQLCODE",
    "START",
    "TIME",
    "TIMESTAMP",
    "TRAILING",
    "TRIM",
    "UPDATING",
    "USING",
    "YEAR",
    "DEC",
    "INSENSITIVE",
    "MERGE",
    "SQLSTATE",
    "SCROLL",
};

// Added by Firebird 3.
const char* const Firebird3Words[] = {
    "BOOLEAN",    "CORR",           "COVAR_POP", "COVAR_SAMP",         "DETERMINISTIC", "FALSE",
    "OFFSET",     "OVER",           "PARAMETER", "RDB$RECORD_VERSION", "REGR_AVGX",     "REGR_AVGY",
    "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2",   "REGR_SLOPE",         "REGR_SXX",      "REGR_SXY",
    "REGR_SYY",   "RETURN",         "ROW",       "STDDEV_POP",         "STDDEV_SAMP",   "TRUE",
    "UNKNOWN",    "VALUE",          "VAR_POP",   "VAR_SAMP",
};

template <size_t N> void insertAll(QSet<QString>& set, const char* const (&words)[N]) {
    for (const char* w : words)
        set.insert(QString::fromLatin1(w));
}

const QSet<QString>& wordsFor(TServerVersion version) {
    static const QSet<QString> old = [] {
        QSet<QString> s;
        insertAll(s, CommonWords);
        return s;
    }();
    static const QSet<QString> fb2 = [] {
        QSet<QString> s = old;
        insertAll(s, Firebird2Words);
        return s;
    }();
    static const QSet<QString> fb3 = [] {
        QSet<QString> s = fb2;
        insertAll(s, Firebird3Words);
        return s;
    }();
    switch (version) {
    case TServerVersion::st_InterBase_4x:
    case TServerVersion::st_InterBase_5x:
    case TServerVersion::st_InterBase_6x:
        return old;
    case TServerVersion::st_FireBird_3x:
        return fb3;
    default:
        return fb2;
    }
}

bool isPlainFirst(QChar c) {
    return c == QLatin1Char('$') || c == QLatin1Char('_') || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isPlainNext(QChar c) {
    return isPlainFirst(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

TServerVersion serverVersionFromText(const QString& versionText) {
    static const QRegularExpression re(QStringLiteral("(Firebird|InterBase)\\s+(\\d+)\\.(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(versionText);
    if (!m.hasMatch())
        return TServerVersion::st_FireBird_3x;
    const int major = m.captured(2).toInt();
    const int minor = m.captured(3).toInt();
    if (m.captured(1).compare(QStringLiteral("InterBase"), Qt::CaseInsensitive) == 0) {
        if (major <= 4)
            return TServerVersion::st_InterBase_4x;
        if (major == 5)
            return TServerVersion::st_InterBase_5x;
        if (major == 6)
            return TServerVersion::st_InterBase_6x;
        return minor >= 5 || major > 7 ? TServerVersion::st_InterBase_75 : TServerVersion::st_InterBase_7x;
    }
    if (major >= 3)
        return TServerVersion::st_FireBird_3x;
    if (major == 2)
        return TServerVersion::st_FireBird_2x;
    return minor >= 5 ? TServerVersion::st_FireBird_15 : TServerVersion::st_FireBird_1x;
}

bool isReservedWord(const QString& word, TServerVersion version) {
    return wordsFor(version).contains(word.toUpper());
}

QString quoteIdentifier(const QString& name, int dialect, TServerVersion version) {
    if (dialect != 3 || name.isEmpty())
        return name;
    bool quote = !isPlainFirst(name.at(0));
    for (qsizetype i = 1; !quote && i < name.size(); ++i)
        quote = !isPlainNext(name.at(i));
    if (!quote)
        quote = isReservedWord(name, version);
    if (!quote)
        return name;
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString quoteString(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace qm::comparer
