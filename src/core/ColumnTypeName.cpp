#include "core/ColumnTypeName.h"

namespace qm::core {

bool ColumnType::isExactNumeric() const {
    const bool integerStorage = fieldType == 7 || fieldType == 8 || fieldType == 16 || fieldType == 26;
    return integerStorage && (subType == 1 || subType == 2 || scale < 0);
}

int ColumnType::effectivePrecision() const {
    if (precision > 0)
        return precision;
    // Expressions carry no declared precision: the widest their storage holds.
    switch (fieldType) {
    case 7:
        return 4;
    case 8:
        return 9;
    case 26:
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
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 9:
        return QStringLiteral("QUAD");
    case 10:
        return QStringLiteral("FLOAT");
    case 11:
        return QStringLiteral("D_FLOAT");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 14:
        return QStringLiteral("CHAR");
    case 16:
        return QStringLiteral("BIGINT");
    case 23:
        return QStringLiteral("BOOLEAN");
    case 24:
        return QStringLiteral("DECFLOAT(16)");
    case 25:
        return QStringLiteral("DECFLOAT(34)");
    case 26:
        return QStringLiteral("INT128");
    case 27:
        return variant == TypeNameVariant::View ? QStringLiteral("DOUBLE")
                                                : QStringLiteral("DOUBLE PRECISION");
    case 28:
        return QStringLiteral("TIME WITH TIME ZONE");
    case 29:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 37:
        return QStringLiteral("VARCHAR");
    case 40:
        return QStringLiteral("CSTRING");
    case 261:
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
    if (type.fieldType == 261 && type.subType != 0)
        return QStringLiteral("%1 SUB_TYPE %2").arg(name).arg(type.subType);
    return name;
}

} // namespace qm::core
