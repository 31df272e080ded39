#pragma once

#include <QSet>
#include <QString>

namespace qm::core {

// The server version whose reserved words apply when none is given: the one this program runs against.
inline constexpr int DefaultServerMajorVersion = 3;

// The words a server of that major version refuses as unquoted identifiers (upper case). Versions
// before 3 get the Firebird 3 table, a superset of theirs for quoting purposes: a needless pair of
// quotes around an upper-case name changes nothing.
const QSet<QString>& reservedWords(int serverMajorVersion = DefaultServerMajorVersion);
bool isReservedWord(const QString& word, int serverMajorVersion = DefaultServerMajorVersion);

// True when the name can only be written in double quotes: it is empty, is not a letter followed by
// upper-case letters, digits, "_" and "$", or is a reserved word.
bool needsQuotes(const QString& name, int serverMajorVersion = DefaultServerMajorVersion);

// The name as it must stand in SQL: unchanged when it needs no quotes, else in double quotes with its
// inner double quotes doubled. Names come as the system tables hold them, trimmed.
QString quoteIdentifier(const QString& name, int serverMajorVersion = DefaultServerMajorVersion);

// A string literal: the text in single quotes, its inner single quotes doubled.
QString quoteString(const QString& text);

} // namespace qm::core
