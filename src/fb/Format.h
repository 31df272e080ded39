#pragma once

#include <cstdint>
#include <string>

// Fast text forms of server values, appended to a byte buffer. They are the canonical forms of the
// client layer: fb::Value::toString gives the same text.
namespace fb::format {

// Days since 17 November 1858 as YYYY-MM-DD.
void appendDate(std::string& out, int32_t days);
// 1/10000 seconds since midnight as HH:MM:SS.ffff.
void appendTime(std::string& out, uint32_t fractions);
void appendTimestamp(std::string& out, int32_t days, uint32_t fractions);
// units * 10^scale, exactly.
void appendDecimal(std::string& out, int64_t units, int scale);
void appendInteger(std::string& out, int64_t value);
// The shortest text that reads back as the same double.
void appendDouble(std::string& out, double value);
// The shortest text of a FLOAT: 3.14, not 3.1400001049041748.
void appendFloat(std::string& out, float value);
// A FLOAT widened to the double that its shortest text names.
double floatToDouble(float value);

// Civil date of a day count and back (proleptic Gregorian).
void civilFromDays(int32_t days, int& year, int& month, int& day);
int32_t daysFromCivil(int year, int month, int day);

} // namespace fb::format
