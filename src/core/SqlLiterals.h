#pragma once

#include "fb/Value.h"

#include <QString>
#include <string>

namespace fb {
class Statement;
}

namespace qm::core {

// Exact SQL literals of server values, for scripts that put the same values back (INSERT and UPDATE
// scripts, data comparisons). Each value is written in a form that reads back as exactly the value:
//
//   NULL                      NULL
//   BOOLEAN                   TRUE, FALSE
//   SMALLINT/INTEGER/BIGINT   -9223372036854775808
//   NUMERIC/DECIMAL           12.3456 (the column's full scale)
//   FLOAT/DOUBLE PRECISION    3.14E0 (the shortest text that reads back as the same number, always
//                             with an exponent so the server takes it as a floating number;
//                             below 1E-290, where the server refuses some, an exact product:
//                             (6.5E-288 * (1E0 / 1152921504606846976) * (1E0 / 1152921504606846976))
//   DATE, TIME, TIMESTAMP     DATE '2024-02-29', TIME '23:59:59.9999', TIMESTAMP '2024-01-02 03:04:05.6789'
//   text, text BLOB           'O''Hara' (inner quotes doubled), 'a' || ASCII_CHAR(13) || 'b' for a
//                             carriage return, which line-ending conversions would otherwise change
//   OCTETS text, binary BLOB  x'00FF10'
//
// A text or binary value longer than one literal may be (16,383 characters, 32,000 bytes) is written as
// a BLOB built from pieces: CAST('…' AS BLOB SUB_TYPE TEXT) || '…' || … The server converts it to the
// column's own type and character set, VARCHAR included.
//
// Texts are UTF-8, the character set of the program's connections: the server converts them to each
// column's character set.
QString sqlLiteral(const fb::Value& value);
void appendSqlLiteral(std::string& out, const fb::Value& value);

// The literal of one column of the statement's current row. Numbers, dates and times and text columns
// are written from the row's buffer without building a value; BLOBs are read. Throws fb::Error for a
// column no literal can express (an array).
void appendSqlLiteral(std::string& out, const fb::Statement& row, int column);

} // namespace qm::core
