#include "core/SqlLiterals.h"

#include "fb/Error.h"
#include "fb/Format.h"
#include "fb/Statement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace qm::core {

namespace {

// What one literal may hold: the server counts a UTF-8 literal's characters (at most 65,535 bytes, four
// per character) and a binary literal's bytes.
constexpr size_t MaxLiteralChars = 16383;
constexpr size_t TextPieceChars = 16000;
constexpr size_t MaxBinaryBytes = 32000;

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t codePoints(std::string_view text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// The byte length of the first `chars` characters of the text (all of it when shorter).
size_t prefixBytes(std::string_view text, size_t chars) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isContinuationByte(text[i])) {
            if (seen == chars)
                return i;
            ++seen;
        }
    }
    return text.size();
}

// A carriage return is written outside the quotes: scripts pass through tools that turn CR LF into
// LF, which would change the value.
constexpr const char* CarriageReturn = "' || ASCII_CHAR(13) || '";
// The most characters a text with carriage returns may have as one concatenation of strings (whose
// result the server holds as a VARCHAR of at most 32,765 bytes); longer ones are built as a BLOB.
constexpr size_t MaxConcatenatedChars = 8000;

void appendQuotedPiece(std::string& out, std::string_view text) {
    out += '\'';
    for (const char c : text) {
        if (c == '\r') {
            out += CarriageReturn;
            continue;
        }
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
}

void appendText(std::string& out, std::string_view text) {
    const bool hasCr = text.find('\r') != std::string_view::npos;
    if (codePoints(text) <= (hasCr ? MaxConcatenatedChars : MaxLiteralChars)) {
        appendQuotedPiece(out, text);
        return;
    }
    bool first = true;
    while (!text.empty()) {
        const size_t n = prefixBytes(text, TextPieceChars);
        const std::string_view piece = text.substr(0, n);
        if (first && piece.find('\r') == std::string_view::npos) {
            out += "CAST(";
            appendQuotedPiece(out, piece);
            out += " AS BLOB SUB_TYPE TEXT)";
        } else {
            // Joined to a BLOB from the left, every piece and carriage return is added to the BLOB.
            if (first)
                out += "CAST('' AS BLOB SUB_TYPE TEXT)";
            out += " || ";
            appendQuotedPiece(out, piece);
        }
        first = false;
        text.remove_prefix(n);
    }
}

void appendHexPiece(std::string& out, std::string_view bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    out += "x'";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += Digits[b >> 4];
        out += Digits[b & 0xF];
    }
    out += '\'';
}

void appendBytes(std::string& out, std::string_view bytes) {
    if (bytes.size() <= MaxBinaryBytes) {
        appendHexPiece(out, bytes);
        return;
    }
    for (size_t at = 0; at < bytes.size(); at += MaxBinaryBytes) {
        const std::string_view piece = bytes.substr(at, MaxBinaryBytes);
        if (at == 0) {
            out += "CAST(";
            appendHexPiece(out, piece);
            out += " AS BLOB SUB_TYPE BINARY)";
        } else {
            out += " || ";
            appendHexPiece(out, piece);
        }
    }
}

// The server refuses a floating literal whose digits, read as a whole number, are scaled below
// 10^-307 (9.9E-308 = 99E-309 is refused). A value below 1E-290 is written as a product the server
// computes exactly: the value times 2^120, then twice times 2^-60 (an exact quotient of two numbers it
// takes).
constexpr double SmallestLiteral = 1e-290;
constexpr int TinyShift = 120;
constexpr const char* HalfTinyScale = " * (1E0 / 1152921504606846976)";

void appendTiny(std::string& out, double value) {
    out += '(';
    const size_t start = out.size();
    fb::format::appendDouble(out, std::ldexp(value, TinyShift));
    if (std::string_view(out.data() + start, out.size() - start).find_first_of("eE") ==
        std::string_view::npos)
        out += "E0";
    out += HalfTinyScale;
    out += HalfTinyScale;
    out += ')';
}

// A floating number's text, from `start` to the end of out, made into a literal the server reads back
// as a floating number of the same value: with an exponent, tiny values as a product.
void markFloating(std::string& out, size_t start) {
    const std::string_view text(out.data() + start, out.size() - start);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value != 0 && std::fabs(value) < SmallestLiteral) {
        out.resize(start);
        appendTiny(out, value);
        return;
    }
    if (text.find_first_of("eE") == std::string_view::npos)
        out += "E0";
}

void appendDouble(std::string& out, double value) {
    if (!std::isfinite(value))
        throw fb::Error(QStringLiteral("The value %1 has no SQL literal").arg(value));
    const size_t start = out.size();
    fb::format::appendDouble(out, value);
    markFloating(out, start);
}

void appendQuotedWithPrefix(std::string& out, const char* prefix, const std::string& text) {
    out += prefix;
    out += '\'';
    out += text;
    out += '\'';
}

} // namespace

void appendSqlLiteral(std::string& out, const fb::Value& value) {
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const { out += "NULL"; }
        void operator()(bool v) const { out += v ? "TRUE" : "FALSE"; }
        void operator()(int64_t v) const { fb::format::appendInteger(out, v); }
        void operator()(const fb::Decimal& v) const { fb::format::appendDecimal(out, v.units, v.scale); }
        void operator()(double v) const { appendDouble(out, v); }
        void operator()(const fb::Date& v) const {
            std::string text;
            fb::format::appendDate(text, v.days);
            appendQuotedWithPrefix(out, "DATE ", text);
        }
        void operator()(const fb::Time& v) const {
            std::string text;
            fb::format::appendTime(text, v.fractions);
            appendQuotedWithPrefix(out, "TIME ", text);
        }
        void operator()(const fb::Timestamp& v) const {
            std::string text;
            fb::format::appendTimestamp(text, v.date.days, v.time.fractions);
            appendQuotedWithPrefix(out, "TIMESTAMP ", text);
        }
        void operator()(const QString& v) const {
            const QByteArray utf8 = v.toUtf8();
            appendText(out, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
        void operator()(const QByteArray& v) const {
            appendBytes(out, std::string_view(v.constData(), size_t(v.size())));
        }
    };
    std::visit(Visitor{out}, value.storage());
}

QString sqlLiteral(const fb::Value& value) {
    std::string out;
    appendSqlLiteral(out, value);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

void appendSqlLiteral(std::string& out, const fb::Statement& row, int column) {
    if (row.isNull(column)) {
        out += "NULL";
        return;
    }
    const fb::Column& c = row.columns()[size_t(column)];
    switch (c.type) {
    case fb::SqlType::Smallint:
    case fb::SqlType::Integer:
    case fb::SqlType::Bigint:
    case fb::SqlType::Boolean:
        row.appendText(column, out);
        return;
    case fb::SqlType::Float:
    case fb::SqlType::Double: {
        const size_t start = out.size();
        row.appendText(column, out);
        const std::string_view text(out.data() + start, out.size() - start);
        if (text.find_first_not_of("0123456789.-+eE") != std::string_view::npos)
            throw fb::Error(QStringLiteral("The value %1 of column %2 has no SQL literal")
                                .arg(QString::fromUtf8(text.data(), qsizetype(text.size())), c.alias));
        markFloating(out, start);
        return;
    }
    case fb::SqlType::Date:
    case fb::SqlType::Time:
    case fb::SqlType::Timestamp: {
        out += c.type == fb::SqlType::Date   ? "DATE '"
               : c.type == fb::SqlType::Time ? "TIME '"
                                             : "TIMESTAMP '";
        row.appendText(column, out);
        out += '\'';
        return;
    }
    case fb::SqlType::Char:
    case fb::SqlType::Varchar:
        // Text of a real character set comes as UTF-8 from the row itself; OCTETS and NONE are decoded.
        if (c.charsetId != 0 && c.charsetId != 1) {
            thread_local std::string text;
            text.clear();
            row.appendText(column, text);
            appendText(out, text);
            return;
        }
        break;
    case fb::SqlType::Array:
        throw fb::Error(
            QStringLiteral("Column %1 is an array, which no SQL literal can express").arg(c.alias));
    default:
        break;
    }
    appendSqlLiteral(out, row.value(column));
}

} // namespace qm::core
