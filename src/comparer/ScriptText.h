#pragma once

#include <QByteArray>
#include <QString>

namespace qm::comparer {

// Reading a script file's bytes as text. A script is read in UTF-8; one that is not UTF-8 is read in the
// character set its first SET NAMES names (the set its bytes are in, as isql sends them), and one the
// user names (--charset) is read in that set whatever it holds. Bytes that are not text in the set they
// are read in are an error naming the line: the script is not guessed at, so no character is silently
// replaced.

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

// A script's bytes as text by the rule above: in the set the user named when there is one; else in
// UTF-8 when they are UTF-8; else in the set of the script's first SET NAMES, else in fallbackCharset
// (the set of the script that names this one with INPUT). charset: the set it was read in (empty:
// UTF-8). False with the reason when it cannot be read.
bool readScriptText(const QByteArray& bytes, const QString& userCharset, const QString& fallbackCharset,
                    QString& text, QString& charset, ScriptDecodeError& error);

// The text as bytes in a Firebird character set (UTF-8 for the sets decodeScript reads as UTF-8), so that
// a script is saved in the set it was read in. False with the reason (the line of the first character
// the set cannot hold) when it cannot be written in that set.
bool encodeScript(const QString& text, const QString& charset, QByteArray& bytes, ScriptDecodeError& error);

// True when the character set is one decodeScript can read.
bool isKnownScriptCharset(const QString& charset);

} // namespace qm::comparer
