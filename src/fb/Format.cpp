/*
 * Writes dates, times, timestamps, scaled integers and floating values as text appended to a
 * std::string, and converts between day counts and civil dates. Server day counts are shifted to
 * the 1970 epoch by DayZeroFromEpoch before the calendar arithmetic and shifted back after it.
 * appendDate and appendTime build on civilFromDays and appendPadded, and appendTimestamp joins
 * them with a space.
 */
#include "fb/Format.h"

#include <charconv>
#include <cstdlib>

namespace fb::format {

namespace {

// Days from 1970-01-01 to 1858-11-17.
constexpr int32_t DayZeroFromEpoch = -40587;

// Digits are collected least significant first, padded with zeros up to width, then appended in
// reverse. For example, 7 with width 2 gives "07". A value wider than width is never cut: 12345
// with width 4 gives "12345".
void appendPadded(std::string& out, unsigned value, int width) {
    char buffer[12];
    int n = 0;
    do {
        buffer[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 12);
    while (n < width)
        buffer[n++] = '0';
    while (n)
        out.push_back(buffer[--n]);
}

} // namespace

void civilFromDays(int32_t days, int& year, int& month, int& day) {
    // Howard Hinnant's algorithm, on days since 1970-01-01.
    int64_t z = int64_t(days) + DayZeroFromEpoch + 719468;
    // The division rounds down for negative z, so dates before the era start land in the right
    // 400-year cycle of 146097 days.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    // Trace for day 0: z is 678881, era 4, doe 94493, yoe 258, y 1858, doy 261 and mp 8. That
    // gives day 17, month 11 and year 1858, which is the server's day zero.
    day = int(doy - (153 * mp + 2) / 5 + 1);
    // Months are counted from March (mp 0), so the leap day falls at the end of the counted year.
    // mp 10 and 11 are January and February of the next civil year, which is why the year gains
    // one when month <= 2.
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

int32_t daysFromCivil(int year, int month, int day) {
    // The inverse of civilFromDays: January and February count as the end of the previous year, so
    // the leap day is last.
    const int64_t y = int64_t(year) - (month <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int32_t(era * 146097 + int64_t(doe) - 719468 - DayZeroFromEpoch);
}

void appendDate(std::string& out, int32_t days) {
    int y, m, d;
    civilFromDays(days, y, m, d);
    // Years before year 0 get a leading minus, and their magnitude is padded to four digits.
    if (y < 0) {
        out.push_back('-');
        y = -y;
    }
    appendPadded(out, unsigned(y), 4);
    out.push_back('-');
    appendPadded(out, unsigned(m), 2);
    out.push_back('-');
    appendPadded(out, unsigned(d), 2);
}

void appendTime(std::string& out, uint32_t fractions) {
    // fractions are in units of 1/10000 second. For example, 45296789 gives 4529 seconds and
    // prints as "01:15:29.6789". Hours are not wrapped at 24.
    const uint32_t seconds = fractions / 10000;
    appendPadded(out, seconds / 3600, 2);
    out.push_back(':');
    appendPadded(out, seconds / 60 % 60, 2);
    out.push_back(':');
    appendPadded(out, seconds % 60, 2);
    out.push_back('.');
    appendPadded(out, fractions % 10000, 4);
}

void appendTimestamp(std::string& out, int32_t days, uint32_t fractions) {
    appendDate(out, days);
    out.push_back(' ');
    appendTime(out, fractions);
}

void appendInteger(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendDecimal(std::string& out, int64_t units, int scale) {
    if (scale >= 0) {
        appendInteger(out, units);
        out.append(size_t(scale), '0');
        return;
    }
    const bool negative = units < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative int64 has a positive
    // form too.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    const int count = int(result.ptr - digits);
    const int places = -scale;
    if (negative)
        out.push_back('-');
    // When there are no more digits than places, zeros fill in after "0.". For example, -5 at
    // scale -3 gives "-0.005", while 12345 at scale -2 splits into "123.45".
    if (count <= places) {
        out.append("0.");
        out.append(size_t(places - count), '0');
        out.append(digits, result.ptr);
    } else {
        out.append(digits, size_t(count - places));
        out.push_back('.');
        out.append(digits + (count - places), size_t(places));
    }
}

void appendDouble(std::string& out, double value) {
    char buffer[32];
    // std::to_chars with no format gives the shortest text that parses back to the same value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendFloat(std::string& out, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

double floatToDouble(float value) {
    char buffer[32];
    // One byte is held back for the terminator that strtod needs. The shortest float text, such as
    // "3.14", is then parsed as a double, so 3.14f becomes 3.14.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = 0;
    return std::strtod(buffer, nullptr);
}

} // namespace fb::format
