/*
 * Turns what the parameter dialog collects into server values, and rewrites typed ":NAME"
 * parameters as "?" markers. convertNamedParameters() scans the text once, copying strings, quoted
 * names and comments unchanged, and records a marker name for each "?" it writes.
 * bindParameterValues() then walks those markers in order, finds each one's record by name and
 * converts it with parameterValue(), so the values line up with the markers in the prepared text.
 */
#include "sqltools/TValores.h"

#include "fb/Error.h"

#include <QDateTime>

#include <cmath>

namespace qm::sqltools {

namespace {

// Tries each "dd/MM/yyyy" pattern first as a date and time and then as a bare date, and only after
// that the fb parsers; the first success wins, and a bare date gets an empty time.
std::optional<fb::Timestamp> parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return fb::Timestamp::fromQDateTime(dt);
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return fb::Timestamp{fb::Date::fromQDate(d), {}};
    }
    if (auto ts = fb::Timestamp::parse(t))
        return ts;
    if (auto d = fb::Date::parse(t))
        return fb::Timestamp{*d, {}};
    return std::nullopt;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QString firstWord(const QString& sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && isWordChar(sql[end]))
        ++end;
    return sql.mid(i, end - i).toUpper();
}

} // namespace

fb::Value parameterValue(const TValores& record) {
    const QString type = record.typeName.toUpper();
    const QString text = record.value.toString();
    if (type == QLatin1String("NUMERIC")) {
        bool ok = false;
        const double v = record.value.toDouble(&ok);
        // The bound keeps v * 10000 inside int64: 9e14 scaled is 9e18, which is below the int64
        // limit.
        if (!ok || !std::isfinite(v) || std::fabs(v) > 9.0e14)
            throw fb::Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        // Four decimal places: 12.345 becomes 123450 with exponent -4, and any further digits are
        // rounded away.
        return fb::Decimal{int64_t(std::llround(v * 10000.0)), -4};
    }
    if (type == QLatin1String("INTEGER")) {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw fb::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return int64_t(v);
    }
    if (type == QLatin1String("DATE")) {
        const auto ts = parseDateTime(text);
        if (!ts)
            throw fb::Error(QStringLiteral("'%1' is not a valid date").arg(text));
        return *ts;
    }
    // Any other type name, such as "STRING", is sent as text.
    return text;
}

NamedParameters convertNamedParameters(const QString& sql) {
    NamedParameters result{sql, {}, {}};
    static const QStringList dml = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                    QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                    QStringLiteral("DELETE"), QStringLiteral("MERGE")};
    // Only statements with these first words get parameters; any other statement keeps its text
    // and comes back with empty lists.
    if (!dml.contains(firstWord(sql)))
        return result;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote is an escaped quote and does not close the literal; an unclosed
            // literal runs to the end.
            qsizetype end = i + 1;
            while (end < n) {
                if (sql[end] == c) {
                    if (end + 1 < n && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, n);
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype end = i + 1;
            while (end < n && isWordChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1).toUpper();
            if (!result.names.contains(name))
                result.names << name;
            result.markers << name;
            out += u'?';
            i = end;
        } else if (c == u'?') {
            // Numbered by marker position, so "?, :X, ?" gives the markers PARAM_1, X and PARAM_3.
            const QString name = QStringLiteral("PARAM_%1").arg(result.markers.size() + 1);
            result.names << name;
            result.markers << name;
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    result.sql = out;
    return result;
}

std::vector<fb::Value> bindParameterValues(const NamedParameters& statement, const QList<TValores>& records) {
    std::vector<fb::Value> values;
    for (const QString& name : statement.markers) {
        // Names match regardless of case and the first matching record is used; a name used twice
        // converts the same record twice.
        auto it = std::find_if(records.begin(), records.end(), [&](const TValores& r) {
            return r.parameterName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == records.end())
            throw fb::Error(QStringLiteral("Parameter %1 has no value").arg(name));
        values.push_back(parameterValue(*it));
    }
    return values;
}

} // namespace qm::sqltools
