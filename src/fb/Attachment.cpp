/*
 * Attaches to, creates, drops and describes Firebird databases, and runs transactions on them, all
 * through the Api table of the Client that a DbHandle holds. Attachment and Transaction copies
 * share DbHandle and TrHandle objects, and each handle's destructor detaches or rolls back
 * whatever is still open, so the server resource ends with its last owner. Every API call fills a
 * status vector that Client::check turns into a thrown fb::Error. A Transaction starts lazily:
 * start() builds a transaction parameter block from its options, and executeImmediate calls
 * start() first.
 */
#include "fb/Attachment.h"

#include "fb/Error.h"
#include "fb/Handles.h"
#include "fb/Statement.h"

#include <QRegularExpression>
#include <vector>

namespace fb {

namespace detail {

// Takes the handle and leaves zero in one step, so a handle already zeroed is not detached again;
// the status is ignored because a destructor must not throw.
DbHandle::~DbHandle() {
    isc_db_handle h = handle.exchange(0);
    if (h) {
        ISC_STATUS_ARRAY status;
        api().isc_detach_database(status, &h);
    }
}

// Rolls back a transaction still open when its last holder goes; the db pointer keeps the
// DbHandle, and with it the attachment, alive until then.
TrHandle::~TrHandle() {
    if (handle) {
        ISC_STATUS_ARRAY status;
        db->api().isc_rollback_transaction(status, &handle);
    }
}

// Throws both for a null DbHandle (a default-constructed Attachment) and for one whose handle is
// zero after detach or drop.
void requireAttached(const DbHandle* db) {
    if (!db || !db->handle)
        throw Error(QStringLiteral("The database is not attached"));
}

} // namespace detail

namespace {

// Reads length bytes, low byte first, and sign-extends from the top byte. For example, bytes FE FF
// with length 2 give 0xFFFE, whose top bit is set, so the result is -2. Lengths outside 1..8 give
// 0.
int64_t readLittleEndian(const char* p, int length) {
    if (length <= 0 || length > 8)
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value |= uint64_t(uint8_t(p[i])) << (8 * i);
    if (length < 8 && (uint8_t(p[length - 1]) & 0x80))
        value |= ~uint64_t(0) << (8 * length); // sign-extend
    return int64_t(value);
}

// Database parameter block: version byte, then items of one-byte tag, one-byte length, value.
class Dpb {
public:
    // The version byte must come first; every add() appends after it.
    Dpb() { m_bytes.push_back(char(isc_dpb_version1)); }
    // The length goes into a single byte, so any value over 255 bytes is refused instead of being
    // truncated.
    void add(char tag, const QByteArray& value) {
        if (value.size() > 255)
            throw Error(QStringLiteral("A connection parameter is longer than 255 bytes"));
        m_bytes.push_back(tag);
        m_bytes.push_back(char(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    // Empty text adds no item at all. An empty user name therefore sends no user.
    void addText(char tag, const QString& value) {
        if (!value.isEmpty())
            add(tag, value.toUtf8());
    }
    // Four bytes, low byte first. For example, dialect 3 becomes 03 00 00 00.
    void addInt(char tag, int32_t value) {
        QByteArray bytes(4, 0);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
        add(tag, bytes);
    }
    short size() const { return short(m_bytes.size()); }
    const char* data() const { return m_bytes.data(); }

private:
    std::vector<char> m_bytes;
};

// The empty utf8_filename item marks the database name as UTF-8, matching the toUtf8 conversion in
// attach and create. The dialect is sent every time; text items only when not empty.
Dpb connectionDpb(const ConnectParams& params) {
    Dpb dpb;
    dpb.add(char(isc_dpb_utf8_filename), {});
    dpb.addText(char(isc_dpb_user_name), params.user);
    dpb.addText(char(isc_dpb_password), params.password);
    dpb.addText(char(isc_dpb_sql_role_name), params.role);
    dpb.addText(char(isc_dpb_lc_ctype), params.charset);
    dpb.addInt(char(isc_dpb_sql_dialect), params.dialect);
    return dpb;
}

// The handle stays zero here. It is set only once the server call succeeds, so a failed attach
// destroys a DbHandle that its destructor will not detach.
std::shared_ptr<detail::DbHandle> newHandle(const ConnectParams& params) {
    auto db = std::make_shared<detail::DbHandle>();
    db->client = Client::load(params.clientLibrary);
    db->params = params;
    return db;
}

} // namespace

// The API writes the new handle into the local h. It is stored only after check passes; if check
// throws, db dies with handle 0.
Attachment Attachment::attach(const ConnectParams& params) {
    auto db = newHandle(params);
    const Dpb dpb = connectionDpb(params);
    const QByteArray name = params.database.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = 0;
    db->api().isc_attach_database(status, short(name.size()), name.constData(), &h, dpb.size(), dpb.data());
    db->client->check(status);
    db->handle = h;
    Attachment a;
    a.m_db = std::move(db);
    return a;
}

// Extends the connection block with the creation items: page size, default character set (omitted
// when empty) and database dialect.
Attachment Attachment::create(const CreateParams& params) {
    auto db = newHandle(params.connect);
    Dpb dpb = connectionDpb(params.connect);
    dpb.addInt(char(isc_dpb_page_size), params.pageSize);
    dpb.addText(char(isc_dpb_set_db_charset), params.defaultCharset);
    dpb.addInt(char(isc_dpb_set_db_sql_dialect), params.dialect);
    const QByteArray name = params.connect.database.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = 0;
    db->api().isc_create_database(status, short(name.size()), name.constData(), &h, dpb.size(), dpb.data(),
                                  0);
    db->client->check(status);
    db->handle = h;
    Attachment a;
    a.m_db = std::move(db);
    return a;
}

bool Attachment::isAttached() const {
    return m_db && m_db->handle;
}

// Silent on an attachment that is not attached. The handle is zeroed only after check succeeds, so
// a failed detach throws and leaves the attachment still attached.
void Attachment::detach() {
    if (!isAttached())
        return;
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_db->handle;
    m_db->api().isc_detach_database(status, &h);
    m_db->client->check(status);
    m_db->handle = 0;
}

// Unlike detach, dropping something not attached throws.
void Attachment::drop() {
    detail::requireAttached(m_db.get());
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_db->handle;
    m_db->api().isc_drop_database(status, &h);
    m_db->client->check(status);
    m_db->handle = 0;
}

// A default-constructed Attachment has no DbHandle. It gets a static empty value instead of a null
// dereference.
const ConnectParams& Attachment::params() const {
    static const ConnectParams none;
    return m_db ? m_db->params : none;
}

const std::shared_ptr<Client>& Attachment::client() const {
    static const std::shared_ptr<Client> none;
    return m_db ? m_db->client : none;
}

// Asks for every item in one call. The reply is a run of entries: an item byte, a two-byte
// little-endian length, then the value. The default character set is not in that reply and comes
// from a query.
DatabaseInfo Attachment::info() const {
    detail::requireAttached(m_db.get());
    const char items[] = {char(isc_info_firebird_version),  char(isc_info_ods_version),
                          char(isc_info_ods_minor_version), char(isc_info_page_size),
                          char(isc_info_db_sql_dialect),    char(isc_info_forced_writes),
                          char(isc_info_sweep_interval),    char(isc_info_db_read_only),
                          char(isc_info_num_buffers),       char(isc_info_end)};
    char buffer[1024];
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_db->handle;
    m_db->api().isc_database_info(status, &h, short(sizeof items), items, short(sizeof buffer), buffer);
    m_db->client->check(status);

    DatabaseInfo info;
    // Stops at isc_info_end, at a truncation marker, or at the end of the buffer.
    for (const char* p = buffer; p < buffer + sizeof buffer && *p != char(isc_info_end);) {
        const char item = *p++;
        if (item == char(isc_info_truncated))
            break;
        // The mask undoes the sign extension. For example, bytes 00 80 read as -32768 and become
        // 32768.
        const int length = int(readLittleEndian(p, 2) & 0xFFFF);
        p += 2;
        const int64_t number = readLittleEndian(p, length);
        switch (item) {
        case char(isc_info_firebird_version):
            // A count, then that many strings of one length byte each; the first is the server's.
            if (length > 1 && p[0] > 0)
                info.serverVersion = QString::fromLatin1(p + 2, uint8_t(p[1]));
            break;
        case char(isc_info_ods_version):
            info.odsMajor = int(number);
            break;
        case char(isc_info_ods_minor_version):
            info.odsMinor = int(number);
            break;
        case char(isc_info_page_size):
            info.pageSize = int(number);
            break;
        case char(isc_info_db_sql_dialect):
            info.dialect = int(number);
            break;
        case char(isc_info_forced_writes):
            info.forcedWrites = number != 0;
            break;
        case char(isc_info_sweep_interval):
            info.sweepInterval = int(number);
            break;
        case char(isc_info_db_read_only):
            info.readOnly = number != 0;
            break;
        case char(isc_info_num_buffers):
            info.cachePages = int(number);
            break;
        default:
            break;
        }
        // Every item is skipped by its own length, unknown ones included, so the next item byte is
        // found.
        p += length;
    }

    // A read-only, read-committed transaction that is never committed. Its destructor rolls it
    // back, and st, declared after it, is destroyed first.
    Transaction tr(*this, {Isolation::ReadCommitted, true, 0, true});
    Statement st(tr);
    st.prepare(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    st.execute();
    if (st.fetch())
        info.defaultCharset = st.value(0).toString().trimmed();
    return info;
}

// Each call runs the whole info(), its query included.
QString Attachment::serverVersion() const {
    return info().serverVersion;
}

int Attachment::serverMajorVersion() const {
    // "LI-V3.0.11.33637 Firebird 3.0": the number after the platform prefix and "V".
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9]+-[A-Z](\\d+)\\."));
    // For example, "WI-V2.5.9.27139" captures 2; any text without a platform prefix, a dash and a
    // letter before the number gives 0.
    const auto match = re.match(serverVersion());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Does nothing when not attached. The status is never checked, so a failed cancel request is not
// reported.
void Attachment::cancelOperation() const {
    if (!isAttached())
        return;
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_db->handle;
    m_db->api().fb_cancel_operation(status, &h, fb_cancel_raise);
}

// Only copies the attachment, sharing its handle; the server transaction begins in start().
Transaction::Transaction(const Attachment& attachment, TransactionOptions options)
    : m_attachment(attachment), m_options(options) {}

Transaction::~Transaction() {
    // Statements may still hold the handle; the transaction itself ends with its object.
    if (isActive()) {
        // The status is ignored: a destructor must not throw.
        ISC_STATUS_ARRAY status;
        m_tr->db->api().isc_rollback_transaction(status, &m_tr->handle);
    }
}

// Block layout: version, read or write, isolation, wait or nowait, and, only with wait and a
// positive timeout, a lock-timeout item of tag, length 4 and four bytes, low byte first. For
// example, a timeout of 10 adds 0A 00 00 00.
void Transaction::start() {
    if (isActive())
        return;
    auto db = m_attachment.handle();
    detail::requireAttached(db.get());
    std::vector<char> tpb{char(isc_tpb_version3)};
    tpb.push_back(char(m_options.readOnly ? isc_tpb_read : isc_tpb_write));
    switch (m_options.isolation) {
    case Isolation::ReadCommitted:
        tpb.push_back(char(isc_tpb_read_committed));
        tpb.push_back(char(isc_tpb_rec_version));
        break;
    case Isolation::Concurrency:
        tpb.push_back(char(isc_tpb_concurrency));
        break;
    case Isolation::Consistency:
        tpb.push_back(char(isc_tpb_consistency));
        break;
    }
    tpb.push_back(char(m_options.wait ? isc_tpb_wait : isc_tpb_nowait));
    if (m_options.wait && m_options.lockTimeout > 0) {
        tpb.push_back(char(isc_tpb_lock_timeout));
        tpb.push_back(char(4));
        for (int i = 0; i < 4; ++i)
            tpb.push_back(char((uint32_t(m_options.lockTimeout) >> (8 * i)) & 0xFF));
    }
    // m_tr is assigned only after check passes. A failed start drops tr with handle 0, and the
    // transaction stays inactive.
    auto tr = std::make_shared<detail::TrHandle>();
    tr->db = db;
    ISC_STATUS_ARRAY status;
    isc_db_handle h = db->handle;
    // The 1 is the count of databases taking part; only this attachment's handle follows.
    db->api().isc_start_transaction(status, &tr->handle, 1, &h, short(tpb.size()), tpb.data());
    db->client->check(status);
    m_tr = std::move(tr);
}

bool Transaction::isActive() const {
    return m_tr && m_tr->handle;
}

// m_tr is reset only after a successful commit. A failed commit throws and leaves the transaction
// active, so a later rollback or the destructor ends it.
void Transaction::commit() {
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    m_tr->db->api().isc_commit_transaction(status, &m_tr->handle);
    m_tr->db->client->check(status);
    m_tr.reset();
}

void Transaction::rollback() {
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    m_tr->db->api().isc_rollback_transaction(status, &m_tr->handle);
    m_tr->db->client->check(status);
    m_tr.reset();
}

// The retaining forms keep the same handle, so m_tr stays and the transaction remains active.
void Transaction::commitRetaining() {
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    m_tr->db->api().isc_commit_retaining(status, &m_tr->handle);
    m_tr->db->client->check(status);
}

void Transaction::rollbackRetaining() {
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    m_tr->db->api().isc_rollback_retaining(status, &m_tr->handle);
    m_tr->db->client->check(status);
}

void Transaction::executeImmediate(const QString& sql) {
    start();
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_tr->db->handle;
    // Length 0 passes the text as zero-terminated, which QByteArray data is. The dialect is the
    // attachment's connection dialect.
    m_tr->db->api().isc_dsql_execute_immediate(status, &h, &m_tr->handle, 0, text.constData(),
                                               ushort(m_attachment.params().dialect), nullptr);
    m_tr->db->client->check(status);
}

} // namespace fb
