#pragma once

namespace fb {

// The codes of RDB$FIELDS.RDB$FIELD_TYPE (and RDB$FUNCTION_ARGUMENTS.RDB$FIELD_TYPE): how Firebird stores a
// column, domain, parameter or argument. NUMERIC and DECIMAL are stored as SmallInt, Integer, BigInt or
// Int128 with a sub-type (1 NUMERIC, 2 DECIMAL) and a negative scale.
namespace FieldType {
constexpr int SmallInt = 7;
constexpr int Integer = 8;
constexpr int Quad = 9;
constexpr int Float = 10;
constexpr int DFloat = 11;
constexpr int Date = 12;
constexpr int Time = 13;
constexpr int Char = 14;
constexpr int BigInt = 16;
constexpr int Boolean = 23;
constexpr int DecFloat16 = 24;
constexpr int DecFloat34 = 25;
constexpr int Int128 = 26;
constexpr int Double = 27;
constexpr int TimeTz = 28;
constexpr int TimestampTz = 29;
constexpr int Timestamp = 35;
constexpr int VarChar = 37;
constexpr int CString = 40;
constexpr int Blob = 261;
} // namespace FieldType

// Sub-types of a Blob: binary data and text.
namespace BlobSubType {
constexpr int Binary = 0;
constexpr int Text = 1;
} // namespace BlobSubType

} // namespace fb
