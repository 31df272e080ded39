#pragma once

#include <QString>

namespace qm::comparer {

// The server a script is written for. Firebird 3 and later are st_FireBird_3x: system tables are
// read-only there, so every change is written as DDL.
enum class TServerVersion {
    st_InterBase_4x,
    st_InterBase_5x,
    st_InterBase_6x,
    st_FireBird_1x,
    st_Yaffil_1x,
    st_FireBird_15,
    st_InterBase_7x,
    st_FireBird_2x,
    st_InterBase_75,
    st_FireBird_3x,
};

// The version that fits a server version text such as "LI-V3.0.11.33637 Firebird 3.0".
TServerVersion serverVersionFromText(const QString& versionText);

// True when the word (upper-cased) is reserved on that server version.
bool isReservedWord(const QString& word, TServerVersion version);

// The identifier as written in SQL: in double quotes (inner quotes doubled) when dialect 3 needs them,
// that is when it is not a plain upper-case name or is a reserved word; unchanged otherwise.
QString quoteIdentifier(const QString& name, int dialect, TServerVersion version);

// A string literal with its inner single quotes doubled.
QString quoteString(const QString& text);

} // namespace qm::comparer
