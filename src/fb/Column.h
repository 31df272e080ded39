#pragma once

#include <QString>

namespace fb {

enum class SqlType {
    Smallint,
    Integer,
    Bigint,
    Float,
    Double,
    Date,
    Time,
    Timestamp,
    Char,
    Varchar,
    Blob,
    Array,
    Boolean,
    Null,
    Unknown
};

// Description of one statement column or parameter as the server reports it.
struct Column {
    QString name;     // the column's own name
    QString alias;    // the name the statement gives it
    QString relation; // its table or view, when it comes from one
    QString owner;
    SqlType type = SqlType::Unknown;
    short sqlType = 0;  // raw SQL_* code without the nullable bit
    short subType = 0;  // BLOB sub-type; for NUMERIC (1) and DECIMAL (2) storage the kind
    short scale = 0;    // negative for NUMERIC and DECIMAL
    int byteLength = 0; // storage length in bytes
    int charLength = 0; // characters, for CHAR and VARCHAR
    int charsetId = 0;  // character set of text columns and text BLOBs
    int precision = 0;  // digits of NUMERIC and DECIMAL (the storage's maximum), 0 otherwise
    bool nullable = true;

    bool isExactNumeric() const {
        return scale < 0 &&
               (type == SqlType::Smallint || type == SqlType::Integer || type == SqlType::Bigint);
    }
    bool isText() const { return type == SqlType::Char || type == SqlType::Varchar; }
    bool isTextBlob() const { return type == SqlType::Blob && subType == 1; }
    bool isBinaryText() const { return isText() && charsetId == 1; }
    // SQL type text, e.g. "NUMERIC(18,2)", "VARCHAR(60)", "BLOB SUB_TYPE 1".
    QString typeName() const;
};

// Bytes one character takes at most in a character set, by its id.
int maxBytesPerChar(int charsetId);

} // namespace fb
