/*
 * Converts, orders and formats single fb::Value cells for the grid. gridColumnKind maps a column's
 * SQL type to a GridColumnKind, which decides summaries, charting and how valueFromEditor parses
 * editor input. compareValues orders integers and decimals exactly by bringing both to one scale
 * in 128-bit arithmetic. formatDecimal writes decimals from their integer units, so rounding never
 * passes through a double. formatNumber and displayText build the grid's display formats on top of
 * formatDecimal.
 */
#include "core/GridValue.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>

namespace qm::core {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

Int128 pow10(int n) {
    Int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Both exact numbers brought to the smaller scale, for comparing and adding.
bool exactParts(const fb::Value& v, Int128& units, int& scale) {
    // Splits an integer (scale 0) or a Decimal into units and scale. Any other kind returns false
    // and leaves the outputs unset.
    if (v.is<int64_t>()) {
        units = v.as<int64_t>();
        scale = 0;
        return true;
    }
    if (v.is<fb::Decimal>()) {
        units = v.as<fb::Decimal>().units;
        scale = v.as<fb::Decimal>().scale;
        return true;
    }
    return false;
}

// The numeric reading used when the two values are not both exact. Booleans count as 1 or 0; any
// other kind counts as 0.
double asDouble(const fb::Value& v) {
    if (v.is<int64_t>())
        return double(v.as<int64_t>());
    if (v.is<fb::Decimal>())
        return v.as<fb::Decimal>().toDouble();
    if (v.is<double>())
        return v.as<double>();
    if (v.is<bool>())
        return v.as<bool>() ? 1 : 0;
    return 0;
}

template <class T> int cmp(const T& a, const T& b) {
    // A three-way result built from operator< alone.
    return a < b ? -1 : (b < a ? 1 : 0);
}

QString groupDigits(const QString& digits, const QLocale& locale) {
    const QString separator = locale.groupSeparator();
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three, counted from the right.
        // "1234567" gets one before index 1 and one before index 4, giving 1,234,567 with the
        // locale's separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QString decimalInput(QString text) {
    text = text.trimmed();
    // A comma is read as the decimal point only when no dot is present. "1,5" becomes 1.5, while
    // "1.234,5" is left for the parser to judge.
    if (text.contains(u',') && !text.contains(u'.'))
        text.replace(u',', u'.');
    return text;
}

} // namespace

GridColumnKind gridColumnKind(const fb::Column& column) {
    using fb::SqlType;
    switch (column.type) {
    case SqlType::Smallint:
    case SqlType::Integer:
    case SqlType::Bigint:
        // Integer storage with a negative scale holds NUMERIC and DECIMAL values, so such columns
        // are treated as decimals.
        return column.scale < 0 ? GridColumnKind::Decimal : GridColumnKind::Integer;
    case SqlType::Float:
    case SqlType::Double:
        return GridColumnKind::Float;
    case SqlType::Date:
        return GridColumnKind::Date;
    case SqlType::Time:
        return GridColumnKind::Time;
    case SqlType::Timestamp:
        return GridColumnKind::Timestamp;
    case SqlType::Boolean:
        return GridColumnKind::Boolean;
    case SqlType::Char:
    case SqlType::Varchar:
        return GridColumnKind::Text;
    case SqlType::Blob:
        return GridColumnKind::Blob;
    default:
        return GridColumnKind::Other;
    }
}

bool isNumericKind(GridColumnKind kind) {
    return kind == GridColumnKind::Integer || kind == GridColumnKind::Decimal ||
           kind == GridColumnKind::Float;
}

bool isChartKind(GridColumnKind kind) {
    return kind == GridColumnKind::Decimal || kind == GridColumnKind::Float;
}

int compareValues(const fb::Value& a, const fb::Value& b) {
    // NULLs sort first, and two NULLs are equal.
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull()) == 0 ? 0 : (a.isNull() ? -1 : 1);
    Int128 ua, ub;
    int sa, sb;
    // Exact against exact: the coarser side is multiplied up to the finer scale. 1.5 (15 at -1)
    // against 2 (2 at 0) compares 15 with 20.
    if (exactParts(a, ua, sa) && exactParts(b, ub, sb)) {
        if (sa > sb)
            ua *= pow10(sa - sb);
        else if (sb > sa)
            ub *= pow10(sb - sa);
        return cmp(ua, ub);
    }
    const bool numA = a.is<int64_t>() || a.is<fb::Decimal>() || a.is<double>();
    const bool numB = b.is<int64_t>() || b.is<fb::Decimal>() || b.is<double>();
    // Any pair that involves a double is compared as doubles.
    if (numA && numB)
        return cmp(asDouble(a), asDouble(b));
    if (a.kind() == b.kind()) {
        switch (a.kind()) {
        case fb::Value::Kind::Boolean:
            return cmp(a.as<bool>(), b.as<bool>());
        case fb::Value::Kind::Date:
            return cmp(a.as<fb::Date>().days, b.as<fb::Date>().days);
        case fb::Value::Kind::Time:
            return cmp(a.as<fb::Time>().fractions, b.as<fb::Time>().fractions);
        case fb::Value::Kind::Timestamp: {
            const auto& x = a.as<fb::Timestamp>();
            const auto& y = b.as<fb::Timestamp>();
            const int d = cmp(x.date.days, y.date.days);
            return d ? d : cmp(x.time.fractions, y.time.fractions);
        }
        case fb::Value::Kind::Text: {
            // Text follows the platform's locale collation, which can differ from plain code-point
            // order; the result is folded to -1, 0 or 1.
            const int c = QString::localeAwareCompare(a.as<QString>(), b.as<QString>());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case fb::Value::Kind::Bytes:
            return cmp(a.as<QByteArray>(), b.as<QByteArray>());
        default:
            break;
        }
    }
    // Values of different non-numeric kinds, or of a kind not listed above, fall back to comparing
    // their text.
    const int c = QString::compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString formatDecimal(const fb::Decimal& value, int minDecimals, int maxDecimals, const QLocale& locale) {
    const int digits = -value.scale;
    Int128 units = value.units;
    int decimals = digits;
    // Too many fraction digits are rounded on the units, half away from zero. For 12.345 with
    // maxDecimals 2: units 12345, factor 10, half 5, and (12345 + 5) / 10 = 1235, written 12.35.
    if (decimals > maxDecimals) {
        const Int128 factor = pow10(decimals - maxDecimals);
        const Int128 half = factor / 2;
        units = units >= 0 ? (units + half) / factor : -((-units + half) / factor);
        decimals = maxDecimals;
    }
    const bool negative = units < 0;
    // Digits are taken from the unsigned magnitude, least significant first.
    UInt128 magnitude = negative ? UInt128(-units) : UInt128(units);
    QString text;
    do {
        text.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude);
    // Left zeros guarantee at least one integer digit: 5 at scale -2 becomes "005", split into "0"
    // and "05".
    while (text.size() <= decimals)
        text.prepend(u'0');
    QString integer = text.left(text.size() - decimals);
    QString fraction = text.right(decimals);
    while (fraction.size() < minDecimals)
        fraction += u'0';
    // negative is judged after rounding, so -0.001 at two places prints 0.00 with no sign.
    QString out = negative && (units != 0) ? locale.negativeSign() : QString();
    out += groupDigits(integer, locale);
    // A value with no fraction digits and minDecimals 0 gets no decimal point.
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    return out;
}

QString formatNumber(const fb::Value& value, const QLocale& locale) {
    if (value.is<fb::Decimal>())
        return formatDecimal(value.as<fb::Decimal>(), 2, 2, locale);
    if (value.is<int64_t>())
        return formatDecimal(fb::Decimal{value.as<int64_t>(), 0}, 2, 2, locale);
    if (value.is<double>()) {
        const double d = value.as<double>();
        // Doubles below 9e15 in magnitude are written with two places and parsed back as a
        // Decimal, so grouping and rounding go through formatDecimal. Larger values, or text that
        // fails to parse, use QLocale with grouping forced on even when the locale's options omit
        // it.
        if (std::abs(d) < 9e15)
            if (const auto exact = fb::Decimal::parse(QString::number(d, 'f', 2)))
                return formatDecimal(*exact, 2, 2, locale);
        QLocale grouped = locale;
        grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
        return grouped.toString(d, 'f', 2);
    }
    return value.toString();
}

QString displayText(const fb::Value& value, const QLocale& locale) {
    switch (value.kind()) {
    case fb::Value::Kind::Null:
        return {};
    case fb::Value::Kind::Decimal: {
        const fb::Decimal& d = value.as<fb::Decimal>();
        // Decimals show at least two places and all of their own; a value at scale -4 keeps four.
        return formatDecimal(d, 2, std::max(2, -d.scale), locale);
    }
    case fb::Value::Kind::Double:
        return formatNumber(value, locale);
    case fb::Value::Kind::Date:
        return value.as<fb::Date>().toQDate().toString(QStringLiteral("dd/MM/yyyy"));
    case fb::Value::Kind::Time:
        return value.as<fb::Time>().toQTime().toString(QStringLiteral("HH:mm:ss"));
    case fb::Value::Kind::Timestamp:
        // The C locale keeps the AM/PM markers from following the user's language.
        return QLocale::c().toString(value.as<fb::Timestamp>().toQDateTime(),
                                     QStringLiteral("dd/MM/yyyy hh:mm AP"));
    default:
        // Integers, booleans, text and bytes use the value's own text, so integers are shown
        // without grouping.
        return value.toString();
    }
}

QString exportText(const fb::Value& value) {
    return value.toString();
}

bool valueFromEditor(const QVariant& input, const fb::Column& column, fb::Value& out) {
    // Invalid or null input sets the cell to NULL and succeeds. The form "return out = x, true"
    // assigns through the comma operator and reports success; paths that return false leave out as
    // it was.
    if (!input.isValid() || input.isNull())
        return out = fb::Value(), true;
    const QString text = input.toString();
    bool ok = false;
    switch (gridColumnKind(column)) {
    case GridColumnKind::Integer: {
        const qlonglong v =
            input.typeId() == QMetaType::QString ? text.trimmed().toLongLong(&ok) : input.toLongLong(&ok);
        if (ok)
            out = fb::Value(int64_t(v));
        return ok;
    }
    case GridColumnKind::Decimal: {
        const auto d = fb::Decimal::parse(decimalInput(text));
        if (!d)
            return false;
        // The parsed decimal is brought to the column's scale; when rescaled yields nothing, the
        // input is refused.
        const auto exact = d->rescaled(column.scale);
        if (exact)
            out = fb::Value(*exact);
        return bool(exact);
    }
    case GridColumnKind::Float: {
        const double v =
            input.typeId() == QMetaType::QString ? decimalInput(text).toDouble(&ok) : input.toDouble(&ok);
        if (ok)
            out = fb::Value(v);
        return ok;
    }
    case GridColumnKind::Date: {
        // Text goes first to fb::Date::parse, and only then is read as dd/MM/yyyy.
        if (input.typeId() != QMetaType::QDate)
            if (const auto d = fb::Date::parse(text))
                return out = fb::Value(*d), true;
        const QDate date = input.typeId() == QMetaType::QDate
                               ? input.toDate()
                               : QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (date.isValid())
            out = fb::Value(fb::Date::fromQDate(date));
        return date.isValid();
    }
    case GridColumnKind::Time: {
        if (input.typeId() == QMetaType::QTime)
            return out = fb::Value(fb::Time::fromQTime(input.toTime())), true;
        const auto t = fb::Time::parse(text);
        if (t)
            out = fb::Value(*t);
        return bool(t);
    }
    case GridColumnKind::Timestamp: {
        if (input.typeId() == QMetaType::QDateTime)
            return out = fb::Value(fb::Timestamp::fromQDateTime(input.toDateTime())), true;
        if (const auto t = fb::Timestamp::parse(text))
            return out = fb::Value(*t), true;
        // After fb::Timestamp::parse, the grid's own patterns are tried in the C locale, the last
        // of them accepting a bare date.
        for (const auto* format :
             {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy hh:mm AP", "dd/MM/yyyy"}) {
            const QDateTime dt = QLocale::c().toDateTime(text.trimmed(), QString::fromLatin1(format));
            if (dt.isValid())
                return out = fb::Value(fb::Timestamp::fromQDateTime(dt)), true;
        }
        return false;
    }
    case GridColumnKind::Boolean: {
        if (input.typeId() == QMetaType::Bool)
            return out = fb::Value(input.toBool()), true;
        // Accepts TRUE/FALSE in any case, or 1/0; anything else is refused.
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("1"))
            return out = fb::Value(true), true;
        if (t == QLatin1String("FALSE") || t == QLatin1String("0"))
            return out = fb::Value(false), true;
        return false;
    }
    case GridColumnKind::Text:
        // Binary character columns take bytes: a byte array is kept as it is, and any other input
        // is encoded as UTF-8.
        if (column.isBinaryText())
            return out = fb::Value(input.typeId() == QMetaType::QByteArray ? input.toByteArray()
                                                                           : text.toUtf8()),
                   true;
        return out = fb::Value(text), true;
    case GridColumnKind::Blob:
        if (column.isTextBlob())
            return out = fb::Value(text), true;
        // Binary blobs take the variant's bytes.
        return out = fb::Value(input.toByteArray()), true;
    case GridColumnKind::Other:
        break;
    }
    // Unknown column types store the input as text.
    return out = fb::Value(text), true;
}

} // namespace qm::core
