#pragma once

#include <QByteArray>
#include <QString>

namespace qm::comparer {

// Reading a script file's bytes as text. A script is read in UTF-8 unless it says otherwise: the
// character set its first SET NAMES names (or one the user gives) is the set its bytes are in, as isql
// reads them. Bytes that are not text in that set are an error naming the line: the script is not
// guessed at, so no character is silently replaced.

// The character set the first SET NAMES of the script names; empty when it has none. The statement is
// found in the bytes as they are (its words are ASCII in every set a script can be written in).
QString declaredCharset(const QByteArray& bytes);

// Why a script's bytes could not be read: the message, and the line and column (from 1; the column in
// bytes) of the first byte that is not text in the set (0 when the set itself is unknown).
struct ScriptDecodeError {
    QString message;
    int line = 0;
    int column = 0;
    // "Line:L Pos:P: message", or the message alone.
    QString text() const;
};

// Decodes the bytes in a Firebird character set (empty, UTF8, UNICODE_FSS, NONE or OCTETS: UTF-8; a
// leading UTF-8 byte order mark means UTF-8 whatever the set). False with the reason when a byte
// sequence is not text in that set or the set is unknown.
bool decodeScript(const QByteArray& bytes, const QString& charset, QString& text, ScriptDecodeError& error);

// The text as bytes in a Firebird character set (UTF-8 for the sets decodeScript reads as UTF-8), so that
// a script saved with its SET NAMES reads back the same. False with the reason (the line of the first
// character the set cannot hold) when it cannot be written in that set.
bool encodeScript(const QString& text, const QString& charset, QByteArray& bytes, ScriptDecodeError& error);

// The character set the first SET NAMES of a text names; empty when it has none.
QString declaredCharset(const QString& text);

// True when the character set is one decodeScript can read.
bool isKnownScriptCharset(const QString& charset);

} // namespace qm::comparer
