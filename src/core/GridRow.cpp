/*
 * Packs a row's values into one byte block and reads them back. The constructor writes, for each
 * value, a kind byte and then a payload whose length follows from the kind; payloadSize gives that
 * length and decode turns a kind byte and its payload back into a value. Reading one column walks
 * the block from the start, skipping earlier values, so its cost grows with the column number.
 */
#include "core/GridRow.h"

#include <cstring>

namespace qm::core {

namespace {

using Kind = fb::Value::Kind;

// Copied with memcpy in native byte order, so values need no alignment within the block.
template <class T> void put(std::vector<char>& out, T v) {
    const size_t at = out.size();
    out.resize(at + sizeof v);
    std::memcpy(out.data() + at, &v, sizeof v);
}

template <class T> T get(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Length-prefixed: a 32-bit byte count, then the bytes.
void putBytes(std::vector<char>& out, const char* data, qsizetype size) {
    put(out, uint32_t(size));
    out.insert(out.end(), data, data + size);
}

// Bytes a value takes after its kind byte.
size_t payloadSize(Kind kind, const char* p) {
    switch (kind) {
    case Kind::Null:
        return 0;
    case Kind::Boolean:
        return 1;
    case Kind::Integer:
    case Kind::Double:
    case Kind::Timestamp:
        // A timestamp's 8 bytes are 4 of days, then 4 of fractions.
        return 8;
    case Kind::Decimal:
        // 8 bytes of units, then one byte of scale.
        return 9;
    case Kind::Date:
    case Kind::Time:
        return 4;
    case Kind::Text:
    case Kind::Bytes: {
        // The length prefix is read from the payload itself; a 3-byte text takes 4 + 3 = 7.
        uint32_t n;
        std::memcpy(&n, p, sizeof n);
        return sizeof n + n;
    }
    }
    return 0;
}

// p points at the kind byte; the reads follow the field order the constructor wrote.
fb::Value decode(const char* p) {
    const Kind kind = Kind(uint8_t(*p++));
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return *p != 0;
    case Kind::Integer:
        return get<int64_t>(p);
    case Kind::Decimal: {
        const int64_t units = get<int64_t>(p);
        return fb::Decimal{units, int(get<int8_t>(p))};
    }
    case Kind::Double:
        return get<double>(p);
    case Kind::Date:
        return fb::Date{get<int32_t>(p)};
    case Kind::Time:
        return fb::Time{get<uint32_t>(p)};
    case Kind::Timestamp: {
        const int32_t days = get<int32_t>(p);
        return fb::Timestamp{fb::Date{days}, fb::Time{get<uint32_t>(p)}};
    }
    case Kind::Text: {
        const uint32_t n = get<uint32_t>(p);
        return QString::fromUtf8(p, qsizetype(n));
    }
    case Kind::Bytes: {
        const uint32_t n = get<uint32_t>(p);
        return QByteArray(p, qsizetype(n));
    }
    }
    return {};
}

} // namespace

GridRow::GridRow(const std::vector<fb::Value>& values) {
    std::vector<char> out;
    // The reserve is only a size guess; the vector grows as needed.
    out.reserve(values.size() * 10 + 16);
    for (const fb::Value& v : values) {
        out.push_back(char(v.kind()));
        switch (v.kind()) {
        case Kind::Null:
            break;
        case Kind::Boolean:
            out.push_back(char(v.as<bool>() ? 1 : 0));
            break;
        case Kind::Integer:
            put(out, v.as<int64_t>());
            break;
        case Kind::Decimal:
            put(out, v.as<fb::Decimal>().units);
            // The scale is stored in one signed byte.
            put(out, int8_t(v.as<fb::Decimal>().scale));
            break;
        case Kind::Double:
            put(out, v.as<double>());
            break;
        case Kind::Date:
            put(out, v.as<fb::Date>().days);
            break;
        case Kind::Time:
            put(out, v.as<fb::Time>().fractions);
            break;
        case Kind::Timestamp:
            put(out, v.as<fb::Timestamp>().date.days);
            put(out, v.as<fb::Timestamp>().time.fractions);
            break;
        case Kind::Text: {
            // Text is stored as UTF-8, its length counted in bytes rather than characters.
            const QByteArray utf8 = v.as<QString>().toUtf8();
            putBytes(out, utf8.constData(), utf8.size());
            break;
        }
        case Kind::Bytes:
            putBytes(out, v.as<QByteArray>().constData(), v.as<QByteArray>().size());
            break;
        }
    }
    // The bytes are copied into an exact-size array, so the row keeps no spare capacity.
    m_size = uint32_t(out.size());
    m_data = std::make_unique<char[]>(out.size());
    std::memcpy(m_data.get(), out.data(), out.size());
}

const char* GridRow::skipTo(int column) const {
    const char* p = m_data.get();
    const char* end = p + m_size;
    // Skips the values before the column; when the block ends first, e.g. column 5 of a
    // three-value row, the result is null.
    for (int c = 0; c < column && p < end; ++c) {
        const Kind kind = Kind(uint8_t(*p++));
        p += payloadSize(kind, p);
    }
    return p < end ? p : nullptr;
}

fb::Value GridRow::value(int column) const {
    const char* p = skipTo(column);
    return p ? decode(p) : fb::Value();
}

bool GridRow::isNull(int column) const {
    const char* p = skipTo(column);
    // A column past the end counts as null.
    return !p || Kind(uint8_t(*p)) == Kind::Null;
}

int GridRow::columnCount() const {
    int count = 0;
    const char* p = m_data.get();
    const char* end = p + m_size;
    while (p < end) {
        const Kind kind = Kind(uint8_t(*p++));
        p += payloadSize(kind, p);
        ++count;
    }
    return count;
}

std::vector<fb::Value> GridRow::values() const {
    std::vector<fb::Value> out;
    const char* p = m_data.get();
    const char* end = p + m_size;
    while (p < end) {
        // Decodes first, then skips the same value to reach the next kind byte.
        out.push_back(decode(p));
        const Kind kind = Kind(uint8_t(*p++));
        p += payloadSize(kind, p);
    }
    return out;
}

} // namespace qm::core
