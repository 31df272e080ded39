/*
 * Maps the type codes of RDB$FIELDS to SQL type names and declarations, and maps a name with its
 * parameters back to those codes. isExactNumeric decides whether an integer storage type is shown
 * as NUMERIC or DECIMAL; columnTypeName picks the base name; columnTypeDeclaration adds precision
 * and scale, length, blob sub-type and segment, and character set around it; collateClause
 * supplies the collation that closes a definition. columnTypeFromName makes the same storage
 * choice Firebird makes for exact numerics.
 */
#include "core/ColumnTypeName.h"

#include "fb/FieldTypes.h"

#include <utility>

namespace qm::core {

namespace FieldType = fb::FieldType;

bool ColumnType::isExactNumeric() const {
    const bool integerStorage = fieldType == FieldType::SmallInt || fieldType == FieldType::Integer ||
                                fieldType == FieldType::BigInt || fieldType == FieldType::Int128;
    // Sub-type 1 or 2 marks a declared NUMERIC or DECIMAL; a negative scale also counts, so an
    // INTEGER with scale -2 and sub-type 0 is exact, while a plain INTEGER with scale 0 is not.
    return integerStorage && (subType == 1 || subType == 2 || scale < 0);
}

int ColumnType::effectivePrecision() const {
    if (precision > 0)
        return precision;
    // Expressions carry no declared precision: the widest their storage holds.
    switch (fieldType) {
    case FieldType::SmallInt:
        return 4;
    case FieldType::Integer:
        return 9;
    case FieldType::Int128:
        return 38;
    default:
        // BIGINT, and any other storage code, falls back to 18 digits.
        return 18;
    }
}

int ColumnType::size() const {
    if (!isCharacter())
        return 0;
    return characterLength > 0 ? characterLength : byteLength;
}

QString columnTypeName(const ColumnType& type, TypeNameVariant variant) {
    // Exact numerics are tested before the switch, so a SMALLINT with sub-type 1 is named NUMERIC
    // rather than SMALLINT.
    if (type.isExactNumeric())
        return type.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
    switch (type.fieldType) {
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Quad:
        return QStringLiteral("QUAD");
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::DFloat:
        return QStringLiteral("D_FLOAT");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::Char:
        return QStringLiteral("CHAR");
    case FieldType::BigInt:
        return QStringLiteral("BIGINT");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::DecFloat16:
        return QStringLiteral("DECFLOAT(16)");
    case FieldType::DecFloat34:
        return QStringLiteral("DECFLOAT(34)");
    case FieldType::Int128:
        return QStringLiteral("INT128");
    case FieldType::Double:
        // Only the view variant shortens the name; Table and Domain both write DOUBLE PRECISION.
        return variant == TypeNameVariant::View ? QStringLiteral("DOUBLE")
                                                : QStringLiteral("DOUBLE PRECISION");
    case FieldType::TimeTz:
        return QStringLiteral("TIME WITH TIME ZONE");
    case FieldType::TimestampTz:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case FieldType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case FieldType::VarChar:
        return QStringLiteral("VARCHAR");
    case FieldType::CString:
        return QStringLiteral("CSTRING");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QString columnTypeDeclaration(const ColumnType& type, TypeDeclarationOptions options) {
    const QString name = columnTypeName(type);
    QString text = name;
    if (type.isExactNumeric())
        text = QStringLiteral("%1(%2,%3)").arg(name).arg(type.effectivePrecision()).arg(-type.scale);
    else if (type.isCharacter())
        text = QStringLiteral("%1(%2)").arg(name).arg(type.size());
    else if (type.fieldType == FieldType::Blob) {
        // Sub-type 0 is written only when segment sizes are asked for, so a plain column gives
        // BLOB while a domain gives BLOB SUB_TYPE 0; the segment size follows only when it is
        // positive.
        if (type.subType != 0 || options.segmentSize)
            text += QStringLiteral(" SUB_TYPE %1").arg(type.subType);
        if (options.segmentSize && type.segmentLength > 0)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(type.segmentLength);
    }
    if (type.isText() && !type.characterSet.isEmpty())
        text += QStringLiteral(" CHARACTER SET ") + type.characterSet;
    return text;
}

QString collateClause(const ColumnType& type) {
    return type.isText() && !type.collation.isEmpty() ? QStringLiteral(" COLLATE ") + type.collation
                                                      : QString();
}

ColumnType columnTypeFromName(const QString& typeName, int length, int precision, int scale, int subType,
                              int segmentLength) {
    static const std::pair<const char*, int> Plain[] = {
        {"SMALLINT", FieldType::SmallInt},
        {"INTEGER", FieldType::Integer},
        {"BIGINT", FieldType::BigInt},
        {"FLOAT", FieldType::Float},
        {"DOUBLE PRECISION", FieldType::Double},
        {"DOUBLE", FieldType::Double},
        {"DATE", FieldType::Date},
        {"TIME", FieldType::Time},
        {"TIMESTAMP", FieldType::Timestamp},
        {"BOOLEAN", FieldType::Boolean},
        {"CHAR", FieldType::Char},
        {"VARCHAR", FieldType::VarChar},
        {"CSTRING", FieldType::CString},
        {"BLOB", FieldType::Blob},
        {"INT128", FieldType::Int128},
        {"QUAD", FieldType::Quad},
        {"D_FLOAT", FieldType::DFloat},
        {"TIME WITH TIME ZONE", FieldType::TimeTz},
        {"TIMESTAMP WITH TIME ZONE", FieldType::TimestampTz},
        {"DECFLOAT(16)", FieldType::DecFloat16},
        {"DECFLOAT(34)", FieldType::DecFloat34},
    };
    const QString name = typeName.trimmed().toUpper();
    ColumnType type;
    if (name == QStringLiteral("NUMERIC") || name == QStringLiteral("DECIMAL")) {
        const bool decimal = name == QStringLiteral("DECIMAL");
        type.subType = decimal ? 2 : 1;
        type.precision = precision;
        // The caller passes a positive scale; it is stored negative, as RDB$FIELD_SCALE keeps it.
        type.scale = -scale;
        // Firebird keeps DECIMAL(1..4) in an INTEGER, NUMERIC(1..4) in a SMALLINT.
        if (precision <= 4)
            type.fieldType = decimal ? FieldType::Integer : FieldType::SmallInt;
        else if (precision <= 9)
            type.fieldType = FieldType::Integer;
        else if (precision <= 18)
            type.fieldType = FieldType::BigInt;
        else
            type.fieldType = FieldType::Int128;
        // The byte length follows the chosen storage: NUMERIC(4,1) gives SMALLINT and 2,
        // DECIMAL(4,1) INTEGER and 4, precision 15 BIGINT and 8, precision 20 INT128 and 16.
        type.byteLength = type.fieldType == FieldType::SmallInt  ? 2
                          : type.fieldType == FieldType::Integer ? 4
                          : type.fieldType == FieldType::BigInt  ? 8
                                                                 : 16;
        return type;
    }
    // The loop does not stop at a match; each name appears once in the table, so at most one
    // matches, and a name not in it leaves fieldType 0.
    for (const auto& [text, code] : Plain)
        if (name == QLatin1String(text))
            type.fieldType = code;
    if (type.isCharacter()) {
        type.characterLength = length;
        // A character type takes the given length as both its character and its byte length, as no
        // character set is known here.
        type.byteLength = length;
    } else if (type.fieldType == FieldType::Blob) {
        type.subType = subType;
        type.segmentLength = segmentLength;
        type.byteLength = 8;
    }
    return type;
}

} // namespace qm::core
