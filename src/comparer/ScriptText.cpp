/*
 * Reads and writes script text in the character set the script uses, converting through iconv.
 * readScriptText picks the set and hands it to decodeScript: the caller's set, else UTF-8 when the
 * bytes are well-formed, else the first SET NAMES, else a fallback. encodeScript converts the
 * other way. Sets accepted by isUtf8Set bypass iconv and take the bytes as UTF-8 unchanged.
 * Failures fill a ScriptDecodeError with a message and, where a byte offset is known, its line and
 * column.
 */
#include "comparer/ScriptText.h"

#include "comparer/TFBScriptParser.h"

#include <QRegularExpression>
#include <cerrno>
#include <iconv.h>

namespace qm::comparer {

namespace {

// The empty string is listed, so naming no set means UTF-8; NONE and OCTETS are read the same way.
bool isUtf8Set(const QString& charset) {
    static const QStringList sets = {QString(), QStringLiteral("UTF8"), QStringLiteral("UNICODE_FSS"),
                                     QStringLiteral("NONE"), QStringLiteral("OCTETS")};
    return sets.contains(charset.toUpper());
}

// The name iconv knows a Firebird character set by; empty when there is none.
QByteArray iconvName(const QString& charset) {
    // Upper-cased so that "win1252" and "WIN1252" match alike.
    const QString cs = charset.toUpper();
    static const QList<std::pair<QString, const char*>> named = {
        {QStringLiteral("ASCII"), "ASCII"},      {QStringLiteral("KOI8R"), "KOI8-R"},
        {QStringLiteral("KOI8U"), "KOI8-U"},     {QStringLiteral("SJIS_0208"), "SHIFT_JIS"},
        {QStringLiteral("EUCJ_0208"), "EUC-JP"}, {QStringLiteral("BIG_5"), "BIG5"},
        {QStringLiteral("GB_2312"), "GB2312"},   {QStringLiteral("GBK"), "GBK"},
        {QStringLiteral("GB18030"), "GB18030"},  {QStringLiteral("KSC_5601"), "EUC-KR"},
        {QStringLiteral("CP943C"), "IBM943"},    {QStringLiteral("TIS620"), "TIS-620"},
        {QStringLiteral("DOS858"), "IBM858"},    {QStringLiteral("CYRL"), "CP1251"},
    };
    for (const auto& [name, iconv] : named)
        if (cs == name)
            return iconv;
    // Numbered families: "ISO8859_1" gives "ISO-8859-1" and "DOS850" gives "CP850". Any other name
    // gives empty, which convert reports as an unknown set.
    static const QRegularExpression numbered(QStringLiteral("^(ISO8859_|WIN|DOS)(\\d+)$"));
    const auto m = numbered.match(cs);
    if (!m.hasMatch())
        return {};
    const QString prefix = m.captured(1);
    const QString number = m.captured(2);
    if (prefix == QLatin1String("ISO8859_"))
        return ("ISO-8859-" + number).toLatin1();
    return ("CP" + number).toLatin1(); // WIN1252 is CP1252, DOS850 is CP850
}

// Places the error at the byte of that offset.
void placeAt(ScriptDecodeError& error, const QByteArray& bytes, qsizetype offset) {
    const QByteArrayView before = QByteArrayView(bytes).first(std::min(offset, bytes.size()));
    error.line = int(before.count('\n')) + 1;
    error.column = int(before.size() - (before.lastIndexOf('\n') + 1)) + 1;
}

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence; -1 when all do.
qsizetype firstInvalidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // no overlong forms
            else if (c == 0xED)
                high = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence here, so the offset of
            // that byte is returned.
            return i;
        }
        // A sequence cut off at the end returns its start. The length check comes first, so no
        // byte past the end is read.
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        // For example, E2 82 AC: length 3, 0x82 and 0xAC are both continuation bytes, and i
        // advances by 3.
        i += length;
    }
    return -1;
}

} // namespace

QString ScriptDecodeError::text() const {
    // An error without a position is its message alone.
    if (line <= 0)
        return message;
    return QStringLiteral("Line:%1 Pos:%2: %3").arg(line).arg(column).arg(message);
}

namespace {

// The character set the first SET NAMES of the script names; empty when it has none. The statement is
// found in the bytes as they are (its words are ASCII in every set a script can be written in).
QString declaredCharset(const QByteArray& bytes) {
    TFBScriptParser parser;
    // Latin-1 maps each byte to one character, so any bytes parse and the ASCII keywords stay
    // intact.
    parser.parse(QString::fromLatin1(bytes));
    for (const TStatement& st : parser.statements())
        if (st.type == StmtType::SetNames)
            return st.objName;
    return {};
}

} // namespace

bool isKnownScriptCharset(const QString& charset) {
    if (isUtf8Set(charset))
        return true;
    const QByteArray name = iconvName(charset);
    if (name.isEmpty())
        return false;
    // Opening a converter checks that this machine's iconv actually has the set, not just that the
    // name maps to one.
    const iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        return false;
    iconv_close(cd);
    return true;
}

namespace {

enum class Conversion { Done, UnknownSet, Invalid, TooLarge };

// Converts bytes from one iconv set to another; badOffset: where the input stops being convertible.
Conversion convert(const QByteArray& input, const QByteArray& from, const QByteArray& to, QByteArray& output,
                   qsizetype& badOffset) {
    if (from.isEmpty() || to.isEmpty())
        return Conversion::UnknownSet;
    const iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == iconv_t(-1))
        return Conversion::UnknownSet;
    // Room for four output bytes per input byte plus 16. If that is not enough, iconv fails with
    // E2BIG and the result is TooLarge.
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    // errno is saved before iconv_close, which may change it.
    const int reason = errno;
    iconv_close(cd);
    if (result == size_t(-1)) {
        // How far iconv advanced through the input: the first byte it could not convert.
        badOffset = in - input.constData();
        return reason == E2BIG ? Conversion::TooLarge : Conversion::Invalid;
    }
    output.truncate(out - output.data());
    return Conversion::Done;
}

} // namespace

bool encodeScript(const QString& text, const QString& charset, QByteArray& bytes, ScriptDecodeError& error) {
    error = {};
    const QByteArray utf8 = text.toUtf8();
    if (isUtf8Set(charset)) {
        bytes = utf8;
        return true;
    }
    qsizetype bad = 0;
    // TooLarge and Invalid both reach the default case, which reports unrepresentable characters
    // at their offset in the UTF-8 text.
    switch (convert(utf8, "UTF-8", iconvName(charset), bytes, bad)) {
    case Conversion::Done:
        return true;
    case Conversion::UnknownSet:
        error.message = QStringLiteral("unknown character set %1").arg(charset);
        return false;
    default:
        error.message = QStringLiteral("the text holds characters the character set %1 (its SET NAMES) "
                                       "cannot hold")
                            .arg(charset.toUpper());
        placeAt(error, utf8, bad);
        return false;
    }
}

bool decodeScript(const QByteArray& bytes, const QString& charset, QString& text, ScriptDecodeError& error) {
    error = {};
    // The three-byte prefix forces UTF-8 whatever the set says, and is dropped before checking and
    // decoding.
    if (bytes.startsWith("\xEF\xBB\xBF") || isUtf8Set(charset)) {
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        const qsizetype bad = firstInvalidUtf8(body);
        if (bad >= 0) {
            error.message = QStringLiteral("the script is not valid UTF-8 (SET NAMES tells the character set "
                                           "it is written in); nothing of it was read");
            placeAt(error, body, bad);
            return false;
        }
        text = QString::fromUtf8(body);
        return true;
    }
    QByteArray utf8;
    qsizetype bad = 0;
    switch (convert(bytes, iconvName(charset), "UTF-8", utf8, bad)) {
    case Conversion::Done:
        text = QString::fromUtf8(utf8);
        return true;
    case Conversion::UnknownSet:
        error.message =
            QStringLiteral("unknown character set %1; nothing of the script was read").arg(charset);
        return false;
    // Too large has no single byte to point at, so no line or column is set.
    case Conversion::TooLarge:
        error.message = QStringLiteral("the script is too large to read");
        return false;
    case Conversion::Invalid:
        break;
    }
    error.message =
        QStringLiteral("the script is not valid %1 text; nothing of it was read").arg(charset.toUpper());
    placeAt(error, bytes, bad);
    return false;
}

bool readScriptText(const QByteArray& bytes, const QString& userCharset, const QString& fallbackCharset,
                    QString& text, QString& charset, ScriptDecodeError& error) {
    charset = userCharset;
    if (charset.isEmpty()) {
        // Well-formed UTF-8 wins before SET NAMES is read. An all-ASCII script declaring WIN1252
        // is therefore read as UTF-8, which gives the same text.
        const bool utf8 = bytes.startsWith("\xEF\xBB\xBF") || firstInvalidUtf8(bytes) < 0;
        if (!utf8) {
            charset = declaredCharset(bytes);
            if (charset.isEmpty())
                charset = fallbackCharset;
        }
    }
    // UTF-8-like sets are handed back as an empty charset, so callers see empty for every UTF-8
    // case.
    if (isUtf8Set(charset))
        charset.clear();
    return decodeScript(bytes, charset, text, error);
}

} // namespace qm::comparer
