/*
 * Converts the server's date, time, timestamp and exact decimal forms to and from Qt types and
 * text, and turns a Value into canonical text or a QVariant. Dates are day counts offset from
 * QDate's Julian day, and times are ten-thousandths of a second since midnight, so a round trip
 * through QTime keeps only milliseconds. Every parser returns nullopt on malformed or out-of-range
 * text rather than throwing, and Timestamp::parse is built on Date::parse and Time::parse. Text
 * output is written into a std::string by the format helpers first and then wrapped as Latin-1.
 */
#include "fb/Value.h"

#include "fb/Format.h"

#include <cmath>
#include <limits>

namespace fb {

namespace {

// QDate's Julian day of 17 November 1858, the server's day zero.
constexpr qint64 DayZero = 2400001;

// Plain repeated multiplication: n of 18 gives 10^18, the largest power of ten an int64_t can
// hold.
constexpr int64_t pow10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// On failure QString::toInt leaves out at 0, so callers must test the returned flag, not the
// value.
bool parseInt(QStringView text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

} // namespace

// The Julian day of 17 November 1858 maps to 0 and the next day to 1; earlier dates give negative
// counts.
Date Date::fromQDate(const QDate& date) {
    return Date{int32_t(date.toJulianDay() - DayZero)};
}

QDate Date::toQDate() const {
    return QDate::fromJulianDay(days + DayZero);
}

QString Date::toString() const {
    std::string out;
    format::appendDate(out, days);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Requires exactly three numeric parts; QDate's validity check then rejects impossible days such
// as month 2, day 30.
std::optional<Date> Date::parse(QStringView text) {
    const auto parts = text.trimmed().split(u'-');
    int y, m, d;
    if (parts.size() != 3 || !parseInt(parts[0], y) || !parseInt(parts[1], m) || !parseInt(parts[2], d))
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return fromQDate(date);
}

Time Time::fromQTime(const QTime& time) {
    // Milliseconds times ten: 1.5 s after midnight is 1500 ms and becomes 15000 fractions.
    return Time{uint32_t(time.msecsSinceStartOfDay()) * 10};
}

// For 01:02:03 with 5 ten-thousandths: (62 * 60 + 3) * 10000 + 5 = 37230005. The largest valid
// time, 86399 seconds, stays well inside int.
Time Time::fromParts(int hour, int minute, int second, int tenThousandths) {
    return Time{uint32_t(((hour * 60 + minute) * 60 + second) * FractionsPerSecond + tenThousandths)};
}

// Integer division drops the last digit, so 15009 fractions become 1500 ms.
QTime Time::toQTime() const {
    return QTime::fromMSecsSinceStartOfDay(int(fractions / 10));
}

QString Time::toString() const {
    std::string out;
    format::appendTime(out, fractions);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Seconds and fraction are optional. The fraction is padded or cut to four digits, so ".5" reads
// as 5000 and ".123456" as 1234. A signed fraction such as "-5" pads to -500 and is rejected.
std::optional<Time> Time::parse(QStringView text) {
    text = text.trimmed();
    const auto parts = text.split(u':');
    int h, m, s = 0, frac = 0;
    if (parts.size() < 2 || parts.size() > 3 || !parseInt(parts[0], h) || !parseInt(parts[1], m))
        return std::nullopt;
    if (parts.size() == 3) {
        const auto secParts = parts[2].split(u'.');
        if (secParts.size() > 2 || !parseInt(secParts[0], s))
            return std::nullopt;
        if (secParts.size() == 2) {
            QString digits = secParts[1].toString().left(4);
            while (digits.size() < 4)
                digits += u'0';
            if (!parseInt(digits, frac) || frac < 0)
                return std::nullopt;
        }
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return fromParts(h, m, s, frac);
}

Timestamp Timestamp::fromQDateTime(const QDateTime& dateTime) {
    return Timestamp{Date::fromQDate(dateTime.date()), Time::fromQTime(dateTime.time())};
}

QDateTime Timestamp::toQDateTime() const {
    return QDateTime(date.toQDate(), time.toQTime());
}

QString Timestamp::toString() const {
    return date.toString() + u' ' + time.toString();
}

std::optional<Timestamp> Timestamp::parse(QStringView text) {
    text = text.trimmed();
    // A space is preferred as the separator; otherwise an ISO 'T' between date and time is
    // accepted.
    const qsizetype split = text.indexOf(u' ') >= 0 ? text.indexOf(u' ') : text.indexOf(u'T');
    const auto date = Date::parse(split < 0 ? text : text.left(split));
    if (!date)
        return std::nullopt;
    // A bare date gives midnight.
    if (split < 0)
        return Timestamp{*date, Time{}};
    const auto time = Time::parse(text.mid(split + 1));
    if (!time)
        return std::nullopt;
    return Timestamp{*date, *time};
}

QString Decimal::toString() const {
    std::string out;
    format::appendDecimal(out, units, scale);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

double Decimal::toDouble() const {
    // scale is never positive, so units 12345 with scale -2 gives 123.45, within double precision.
    return double(units) * std::pow(10.0, scale);
}

// Accepts an optional sign, digits and at most one point; a second point fails the digit test.
// Every digit after the point lowers scale by one, so "-12.50" gives magnitude 1250, scale -2,
// units -1250.
std::optional<Decimal> Decimal::parse(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    uint64_t magnitude = 0;
    int scale = 0;
    bool point = false, anyDigit = false;
    for (QChar c : text) {
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit())
            return std::nullopt;
        anyDigit = true;
        const unsigned digit = unsigned(c.unicode() - u'0');
        // Checked before multiplying, so the uint64 magnitude never wraps.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        if (point)
            --scale;
    }
    // A negative value may reach 2^63; unsigned negation then lands exactly on INT64_MIN.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (!anyDigit || magnitude > limit)
        return std::nullopt;
    return Decimal{negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude), scale};
}

// A smaller newScale multiplies: {125, -1} to -3 gives 12500. A larger one divides only without
// remainder: {1250, -3} to -1 gives 125, while {1251, -3} fails.
std::optional<Decimal> Decimal::rescaled(int newScale) const {
    if (newScale == scale)
        return *this;
    if (newScale < scale) {
        const int64_t factor = pow10(scale - newScale);
        if (scale - newScale > 18 || units > std::numeric_limits<int64_t>::max() / factor ||
            units < std::numeric_limits<int64_t>::min() / factor)
            return std::nullopt;
        return Decimal{units * factor, newScale};
    }
    if (newScale - scale > 18)
        return units == 0 ? std::optional(Decimal{0, newScale}) : std::nullopt;
    const int64_t factor = pow10(newScale - scale);
    if (units % factor != 0)
        return std::nullopt;
    return Decimal{units / factor, newScale};
}

// Booleans become TRUE/FALSE, doubles go through format::appendDouble, and bytes become lowercase
// hex.
QString Value::toString() const {
    struct Visitor {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(bool v) const { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
        QString operator()(int64_t v) const { return QString::number(v); }
        QString operator()(const Decimal& v) const { return v.toString(); }
        QString operator()(double v) const {
            std::string out;
            format::appendDouble(out, v);
            return QString::fromStdString(out);
        }
        QString operator()(const Date& v) const { return v.toString(); }
        QString operator()(const Time& v) const { return v.toString(); }
        QString operator()(const Timestamp& v) const { return v.toString(); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const QByteArray& v) const { return QString::fromLatin1(v.toHex()); }
    };
    return std::visit(Visitor{}, m_v);
}

// Decimals stay text so no digit is lost to double; times keep only milliseconds.
QVariant Value::toVariant() const {
    struct Visitor {
        QVariant operator()(std::monostate) const { return {}; }
        QVariant operator()(bool v) const { return v; }
        QVariant operator()(int64_t v) const { return qint64(v); }
        QVariant operator()(const Decimal& v) const { return v.toString(); }
        QVariant operator()(double v) const { return v; }
        QVariant operator()(const Date& v) const { return v.toQDate(); }
        QVariant operator()(const Time& v) const { return v.toQTime(); }
        QVariant operator()(const Timestamp& v) const { return v.toQDateTime(); }
        QVariant operator()(const QString& v) const { return v; }
        QVariant operator()(const QByteArray& v) const { return v; }
    };
    return std::visit(Visitor{}, m_v);
}

} // namespace fb
