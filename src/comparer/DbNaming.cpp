/*
 * Maps a server's version text to a TServerVersion and adapts that value for the core naming
 * helpers. Those helpers take only a major version number.
 */
#include "comparer/DbNaming.h"

#include "core/Identifiers.h"

#include <QRegularExpression>

namespace qm::comparer {

namespace {

// The major version whose reserved words apply to a server version.
int majorVersion(TServerVersion version) {
    // Every InterBase value and every Firebird value below 3 becomes 2, so they share one
    // reserved-word set.
    return version == TServerVersion::st_FireBird_3x ? 3 : 2;
}

} // namespace

TServerVersion serverVersionFromText(const QString& versionText) {
    static const QRegularExpression re(QStringLiteral("(Firebird|InterBase)\\s+(\\d+)\\.(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(versionText);
    // Text without "Firebird N.M" or "InterBase N.M" is treated as Firebird 3 or later.
    if (!m.hasMatch())
        return TServerVersion::st_FireBird_3x;
    const int major = m.captured(2).toInt();
    const int minor = m.captured(3).toInt();
    if (m.captured(1).compare(QStringLiteral("InterBase"), Qt::CaseInsensitive) == 0) {
        if (major <= 4)
            return TServerVersion::st_InterBase_4x;
        if (major == 5)
            return TServerVersion::st_InterBase_5x;
        if (major == 6)
            return TServerVersion::st_InterBase_6x;
        // InterBase 7 and up: "InterBase 7.5" gives st_InterBase_75, "InterBase 7.1" gives
        // st_InterBase_7x, and 8.0 gives st_InterBase_75.
        return minor >= 5 || major > 7 ? TServerVersion::st_InterBase_75 : TServerVersion::st_InterBase_7x;
    }
    if (major >= 3)
        return TServerVersion::st_FireBird_3x;
    if (major == 2)
        return TServerVersion::st_FireBird_2x;
    // "Firebird 1.5" gives st_FireBird_15; "Firebird 1.0" and any 0.x give st_FireBird_1x.
    return minor >= 5 ? TServerVersion::st_FireBird_15 : TServerVersion::st_FireBird_1x;
}

bool isReservedWord(const QString& word, TServerVersion version) {
    return core::isReservedWord(word.toUpper(), majorVersion(version));
}

QString quoteIdentifier(const QString& name, int dialect, TServerVersion version) {
    // Dialects other than 3, and empty names, are returned exactly as given.
    if (dialect != 3 || name.isEmpty())
        return name;
    return core::quoteIdentifier(name, majorVersion(version));
}

QString quoteString(const QString& text) {
    return core::quoteString(text);
}

} // namespace qm::comparer
