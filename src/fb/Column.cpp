/*
 * Produces the SQL type text of a described column or parameter, and the widest byte count of one
 * character in a character set, which text lengths in bytes are divided by to give their length in
 * characters.
 */
#include "fb/Column.h"

namespace fb {

// Multi-byte character sets give 2, 3 or 4; every other id, 0 and 1 among them, gives 1, so a
// length in bytes is also the length in characters.
int maxBytesPerChar(int charsetId) {
    switch (charsetId) {
    case 3: // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default:
        return 1;
    }
}

QString Column::typeName() const {
    // A scaled integer, or one tagged NUMERIC (1) or DECIMAL (2) by sub-type, shows its precision
    // and the scale as a positive count. For example, scale -2, precision 18 and sub-type 1 give
    // "NUMERIC(18,2)", while scale 0 and sub-type 0 give the storage name alone.
    const auto numeric = [this](const char* storage) {
        if (scale < 0 || subType == 1 || subType == 2)
            return QStringLiteral("%1(%2,%3)")
                .arg(QLatin1String(subType == 2 ? "DECIMAL" : "NUMERIC"))
                .arg(precision)
                .arg(-scale);
        return QString::fromLatin1(storage);
    };
    switch (type) {
    case SqlType::Smallint:
        return numeric("SMALLINT");
    case SqlType::Integer:
        return numeric("INTEGER");
    case SqlType::Bigint:
        return numeric("BIGINT");
    case SqlType::Float:
        return QStringLiteral("FLOAT");
    case SqlType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case SqlType::Date:
        return QStringLiteral("DATE");
    case SqlType::Time:
        return QStringLiteral("TIME");
    case SqlType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case SqlType::Char:
        return QStringLiteral("CHAR(%1)").arg(charLength);
    case SqlType::Varchar:
        return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case SqlType::Blob:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    case SqlType::Array:
        return QStringLiteral("ARRAY");
    case SqlType::Boolean:
        return QStringLiteral("BOOLEAN");
    case SqlType::Null:
        return QStringLiteral("NULL");
    // Breaks out so that it shares the closing "UNKNOWN" return with any value outside the enum.
    case SqlType::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

} // namespace fb
