#include "core/ColumnTypeName.h"

#include "core/Identifiers.h"
#include "fb/FieldTypes.h"
#include "fb/Statement.h"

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

ColumnType readColumnType(const fb::Statement& statement, int first) {
    const auto number = [&](int column) {
        return statement.isNull(column) ? 0 : int(statement.value(column).toString().trimmed().toInt());
    };
    ColumnType type;
    type.fieldType = number(first);
    type.subType = number(first + 1);
    type.precision = number(first + 2);
    type.scale = number(first + 3);
    type.byteLength = number(first + 4);
    type.characterLength = number(first + 5);
    type.segmentLength = number(first + 6);
    return type;
}

QString parameterDeclaration(const TypedDeclaration& d) {
    QString text;
    if (!d.typeOfRelation.isEmpty()) {
        text = QStringLiteral("TYPE OF COLUMN ") + quoteIdentifier(d.typeOfRelation) + u'.' +
               quoteIdentifier(d.typeOfColumn);
    } else if (!d.domain.isEmpty()) {
        text = (d.typeOf ? QStringLiteral("TYPE OF ") : QString()) + quoteIdentifier(d.domain);
    } else {
        text = columnTypeDeclaration(d.type);
        const bool blob = d.type.fieldType == FieldType::Blob;
        // The segment size of a BLOB is written when it is not the one the server gives by default.
        if (blob && d.type.segmentLength > 0 && d.type.segmentLength != 80)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(d.type.segmentLength);
        const bool hasSet = d.type.isCharacter() || (blob && d.type.subType == fb::BlobSubType::Text);
        if (hasSet && !d.characterSet.isEmpty() &&
            d.characterSet.compare(d.defaultCharacterSet, Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" CHARACTER SET ") + d.characterSet;
    }
    if (d.notNull)
        text += QStringLiteral(" NOT NULL");
    // A column's type brings its collation along.
    if (!d.collation.isEmpty() && d.typeOfRelation.isEmpty())
        text += QStringLiteral(" COLLATE ") + d.collation;
    if (!d.defaultSource.trimmed().isEmpty())
        text += u' ' + d.defaultSource.trimmed();
    return text;
}

} // namespace qm::core
