/*
 * Moves BLOB and array column contents between the client API and Qt or std strings. readBlob
 * opens a BLOB and appends its segments until end of stream. writeBlob creates one with a sub-type
 * and writes it in pieces of at most 32768 bytes. readArrayText looks up an array column's bounds,
 * fetches the whole slice into one buffer and renders it as nested brace text. Each function takes
 * the API and client from the DbHandle. On a failed segment call it cancels the BLOB before
 * throwing.
 */
#include "fb/Blob.h"

#include "fb/Error.h"
#include "fb/Format.h"

#include <cstring>

namespace fb::detail {

QByteArray readBlob(const DbHandle& db, isc_tr_handle tr, const ISC_QUAD& id) {
    const Api& api = db.api();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = db.handle;
    isc_blob_handle blob = 0;
    ISC_QUAD blobId = id;
    api.isc_open_blob2(status, &h, &tr, &blob, &blobId, 0, nullptr);
    db.client->check(status);
    QByteArray bytes;
    char segment[32768];
    for (;;) {
        unsigned short length = 0;
        // A zero result means a whole segment and isc_segment a partial one; both are appended.
        // isc_segstr_eof ends the loop. The error is built before the cancel, which writes to a
        // separate status array so it cannot overwrite the original.
        const ISC_STATUS rc = api.isc_get_segment(status, &blob, &length, sizeof segment, segment);
        if (rc != 0 && rc != isc_segment) {
            if (rc == isc_segstr_eof)
                break;
            Error error = Error::fromStatus(*db.client, status);
            ISC_STATUS_ARRAY ignored;
            api.isc_cancel_blob(ignored, &blob);
            throw error;
        }
        bytes.append(segment, length);
    }
    api.isc_close_blob(status, &blob);
    db.client->check(status);
    return bytes;
}

ISC_QUAD writeBlob(const DbHandle& db, isc_tr_handle tr, const QByteArray& bytes, short subType) {
    const Api& api = db.api();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = db.handle;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    // The BLOB parameter block names the sub-type, so that a text BLOB is known as text from the start.
    const char bpb[] = {char(isc_bpb_version1), char(isc_bpb_target_type), 1, char(subType)};
    api.isc_create_blob2(status, &h, &tr, &blob, &id, short(sizeof bpb), bpb);
    db.client->check(status);
    // For example, 70000 bytes go out as 32768, 32768 and 4464. Empty bytes write no segment and
    // yield an empty BLOB.
    for (qsizetype offset = 0; offset < bytes.size(); offset += 32768) {
        const auto length = ushort(std::min<qsizetype>(32768, bytes.size() - offset));
        api.isc_put_segment(status, &blob, length, bytes.constData() + offset);
        // Checked by hand instead of with check(), so the BLOB can be cancelled before the error
        // leaves.
        if (status[0] == 1 && status[1]) {
            Error error = Error::fromStatus(*db.client, status);
            ISC_STATUS_ARRAY ignored;
            api.isc_cancel_blob(ignored, &blob);
            throw error;
        }
    }
    api.isc_close_blob(status, &blob);
    db.client->check(status);
    return id;
}

namespace {

// A varying element carries a two-byte length before its text. For example, a declared length of
// 10 takes 12 bytes.
int elementSize(const ISC_ARRAY_DESC& desc) {
    switch (desc.array_desc_dtype) {
    case blr_varying:
    case blr_varying2:
        return desc.array_desc_length + 2;
    default:
        return desc.array_desc_length;
    }
}

// load copies through memcpy, so elements at any offset in the buffer are read without alignment
// assumptions. Integer types are formatted with the array's scale.
void appendElement(std::string& out, const ISC_ARRAY_DESC& desc, const char* p) {
    auto load = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    switch (desc.array_desc_dtype) {
    case blr_short:
        format::appendDecimal(out, load(int16_t{}), desc.array_desc_scale);
        break;
    case blr_long:
        format::appendDecimal(out, load(int32_t{}), desc.array_desc_scale);
        break;
    case blr_int64:
        format::appendDecimal(out, load(int64_t{}), desc.array_desc_scale);
        break;
    case blr_float:
        format::appendFloat(out, load(float{}));
        break;
    case blr_double:
    case blr_d_float:
        format::appendDouble(out, load(double{}));
        break;
    case blr_sql_date:
        format::appendDate(out, load(int32_t{}));
        break;
    case blr_sql_time:
        format::appendTime(out, load(uint32_t{}));
        break;
    case blr_timestamp: {
        uint32_t time;
        std::memcpy(&time, p + 4, sizeof time);
        // The date sits in the first four bytes and the time in the next four.
        format::appendTimestamp(out, load(int32_t{}), time);
        break;
    }
    case blr_bool:
        out.append(*p ? "TRUE" : "FALSE");
        break;
    case blr_varying:
    case blr_varying2: {
        uint16_t length = load(uint16_t{});
        // The stored length is capped at the declared length, so the copy stays inside the
        // element.
        out.append(p + 2, std::min<size_t>(length, size_t(desc.array_desc_length)));
        break;
    }
    default: {
        // Fixed text, padded with blanks or ended by a zero byte.
        size_t length = strnlen(p, size_t(desc.array_desc_length));
        while (length > 0 && p[length - 1] == ' ')
            --length;
        out.append(p, length);
        break;
    }
    }
}

// Walks the dimensions depth-first, with the last one varying fastest, advancing p by one element
// per leaf. For example, bounds 1..2 by 1..3 give "{{a, b, c}, {d, e, f}}".
void appendDimension(std::string& out, const ISC_ARRAY_DESC& desc, int dimension, const char*& p) {
    const ISC_ARRAY_BOUND& bound = desc.array_desc_bounds[dimension];
    out.push_back('{');
    for (int i = bound.array_bound_lower; i <= bound.array_bound_upper; ++i) {
        if (i > bound.array_bound_lower)
            out.append(", ");
        if (dimension + 1 < desc.array_desc_dimensions) {
            appendDimension(out, desc, dimension + 1, p);
        } else {
            appendElement(out, desc, p);
            p += elementSize(desc);
        }
    }
    out.push_back('}');
}

} // namespace

QString readArrayText(const DbHandle& db, isc_tr_handle tr, const QString& relation, const QString& field,
                      const ISC_QUAD& id) {
    const Api& api = db.api();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = db.handle;
    ISC_ARRAY_DESC desc{};
    const QByteArray rel = relation.toUtf8(), fld = field.toUtf8();
    api.isc_array_lookup_bounds(status, &h, &tr, rel.constData(), fld.constData(), &desc);
    db.client->check(status);
    // The element count is the product of the dimension sizes. For example, bounds 1..2 and 0..2
    // give 2 × 3 = 6; times the element size, that is the slice buffer's byte length.
    ISC_LONG count = 1;
    for (int d = 0; d < desc.array_desc_dimensions; ++d)
        count *=
            desc.array_desc_bounds[d].array_bound_upper - desc.array_desc_bounds[d].array_bound_lower + 1;
    ISC_LONG length = count * elementSize(desc);
    QByteArray buffer(length, 0);
    ISC_QUAD arrayId = id;
    // length is in and out: the buffer size goes in, and the API may write back the bytes it
    // filled.
    api.isc_array_get_slice(status, &h, &tr, &arrayId, &desc, buffer.data(), &length);
    db.client->check(status);
    std::string out;
    const char* p = buffer.constData();
    appendDimension(out, desc, 0, p);
    return QString::fromStdString(out);
}

} // namespace fb::detail
