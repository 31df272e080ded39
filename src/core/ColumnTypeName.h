#pragma once

#include "fb/FieldTypes.h"

#include <QString>

namespace qm::core {

// The three ways windows name a column type: the table window and the field editor's domain
// information; domains, procedure parameters and UDF arguments; views and data export field lists.
// They differ only in how a double is named ("DOUBLE" in the view variant).
enum class TypeNameVariant { Table, Domain, View };

// The type codes of RDB$FIELDS that describe one column or domain.
struct ColumnType {
    int fieldType = 0;       // RDB$FIELD_TYPE
    int subType = 0;         // RDB$FIELD_SUB_TYPE (NUMERIC 1, DECIMAL 2; blob sub-type)
    int precision = 0;       // RDB$FIELD_PRECISION, 0 when absent
    int scale = 0;           // RDB$FIELD_SCALE, zero or negative
    int byteLength = 0;      // RDB$FIELD_LENGTH
    int characterLength = 0; // RDB$CHARACTER_LENGTH, 0 when absent
    int segmentLength = 0;   // RDB$SEGMENT_LENGTH
    // The character set a declaration names (CHARACTER SET ...) and the collation of text types; empty
    // where the declaration should not name them (the database default, say). Readers fill them when
    // the text they build must keep them.
    QString characterSet;
    QString collation;

    // NUMERIC or DECIMAL: an exact number with a declared precision (stored as SMALLINT, INTEGER,
    // BIGINT or INT128 with sub-type 1 or 2, or with a scale, as expressions are).
    bool isExactNumeric() const;
    // The precision, or the widest the storage holds when none is recorded.
    int effectivePrecision() const;
    bool isText() const {
        return isCharacter() || (fieldType == fb::FieldType::Blob && subType == fb::BlobSubType::Text);
    }
    bool isCharacter() const {
        return fieldType == fb::FieldType::Char || fieldType == fb::FieldType::VarChar ||
               fieldType == fb::FieldType::CString;
    }
    // The declared size of a character type in characters (bytes when the character length is absent);
    // 0 for other types.
    int size() const;
};

// The type name: SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL, CHAR, VARCHAR, BLOB, BOOLEAN, ...;
// "UNKNOWN" for a code no server version uses.
QString columnTypeName(const ColumnType& type, TypeNameVariant variant = TypeNameVariant::Table);

// What a declaration writes beyond the type: the segment size of a BLOB (domains write it).
struct TypeDeclarationOptions {
    bool segmentSize = false;
};

// The declaration that recreates the type: NUMERIC(9,2), VARCHAR(60), BLOB SUB_TYPE 1, BIGINT, ...,
// followed by " CHARACTER SET x" for a text type (or text BLOB) whose characterSet is set. The
// collation is not part of it: it closes a column or domain definition (collateClause).
QString columnTypeDeclaration(const ColumnType& type, TypeDeclarationOptions options = {});

// " COLLATE x" for a text type whose collation is set, else empty.
QString collateClause(const ColumnType& type);

// The type codes of a type as columnTypeName names it ("NUMERIC", "VARCHAR", "BLOB", ...), with the
// parameters its declaration takes: the length of a character type (characters), precision and
// positive scale of NUMERIC and DECIMAL (stored as SMALLINT, INTEGER or BIGINT as Firebird stores them),
// sub-type and segment size of BLOB. An unknown name gives fieldType 0.
ColumnType columnTypeFromName(const QString& name, int length = 0, int precision = 0, int scale = 0,
                              int subType = 0, int segmentLength = 0);

} // namespace qm::core
