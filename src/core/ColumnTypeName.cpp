#include "core/ColumnTypeName.h"

#include "fb/FieldTypes.h"

namespace qm::core {

namespace FieldType = fb::FieldType;

bool ColumnType::isExactNumeric() const {
    const bool integerStorage = fieldType == FieldType::SmallInt || fieldType == FieldType::Integer ||
                                fieldType == FieldType::BigInt || fieldType == FieldType::Int128;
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
        return 18;
    }
}

int ColumnType::size() const {
    if (!isCharacter())
        return 0;
    return characterLength > 0 ? characterLength : byteLength;
}

QString columnTypeName(const ColumnType& type, TypeNameVariant variant) {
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

QString columnTypeDeclaration(const ColumnType& type) {
    const QString name = columnTypeName(type);
    if (type.isExactNumeric())
        return QStringLiteral("%1(%2,%3)").arg(name).arg(type.effectivePrecision()).arg(-type.scale);
    if (type.isCharacter())
        return QStringLiteral("%1(%2)").arg(name).arg(type.size());
    if (type.fieldType == FieldType::Blob && type.subType != 0)
        return QStringLiteral("%1 SUB_TYPE %2").arg(name).arg(type.subType);
    return name;
}

} // namespace qm::core
