#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <variant>

namespace fb {

// A DATE as the server keeps it: days since 17 November 1858.
struct Date {
    int32_t days = 0;

    static Date fromQDate(const QDate& date);
    QDate toQDate() const;
    QString toString() const; // YYYY-MM-DD
    static std::optional<Date> parse(QStringView text);
    friend bool operator==(const Date&, const Date&) = default;
};

// A TIME as the server keeps it: 1/10000 seconds since midnight.
struct Time {
    static constexpr uint32_t FractionsPerSecond = 10000;
    uint32_t fractions = 0;

    static Time fromQTime(const QTime& time);
    static Time fromParts(int hour, int minute, int second, int tenThousandths = 0);
    QTime toQTime() const;    // milliseconds only
    QString toString() const; // HH:MM:SS.ffff
    static std::optional<Time> parse(QStringView text);
    friend bool operator==(const Time&, const Time&) = default;
};

struct Timestamp {
    Date date;
    Time time;

    static Timestamp fromQDateTime(const QDateTime& dateTime);
    QDateTime toQDateTime() const;
    QString toString() const; // YYYY-MM-DD HH:MM:SS.ffff
    static std::optional<Timestamp> parse(QStringView text);
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// An exact NUMERIC or DECIMAL: units * 10^scale, scale <= 0.
struct Decimal {
    int64_t units = 0;
    int scale = 0;

    QString toString() const;
    double toDouble() const;
    static std::optional<Decimal> parse(QStringView text);
    // The same value with another scale, when it fits exactly.
    std::optional<Decimal> rescaled(int newScale) const;
    friend bool operator==(const Decimal& a, const Decimal& b) {
        return a.units == b.units && a.scale == b.scale;
    }
};

// One value read from or sent to the server. Integers of every width are int64; floating columns are
// double; text is QString; binary text and binary BLOBs are QByteArray.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, int64_t, Decimal, double, Date, Time, Timestamp,
                                 QString, QByteArray>;
    enum class Kind { Null, Boolean, Integer, Decimal, Double, Date, Time, Timestamp, Text, Bytes };

    Value() = default;
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(int64_t(v)) {}
    Value(int64_t v) : m_v(v) {}
    Value(long long v) : m_v(int64_t(v)) {}
    Value(Decimal v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(Date v) : m_v(v) {}
    Value(Time v) : m_v(v) {}
    Value(Timestamp v) : m_v(v) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char* v) : m_v(QString::fromUtf8(v)) {}
    Value(const QByteArray& v) : m_v(v) {}

    Kind kind() const { return Kind(m_v.index()); }
    bool isNull() const { return m_v.index() == 0; }
    const Storage& storage() const { return m_v; }
    template <class T> const T& as() const { return std::get<T>(m_v); }
    template <class T> bool is() const { return std::holds_alternative<T>(m_v); }

    // Canonical text: numbers without grouping, dates as ISO text, booleans TRUE/FALSE, bytes in hex.
    // NULL gives an empty string.
    QString toString() const;
    // For display and models: dates become QDate/QTime/QDateTime, decimals their text.
    QVariant toVariant() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage m_v;
};

} // namespace fb

Q_DECLARE_METATYPE(fb::Value)
