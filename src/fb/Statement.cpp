/*
 * Prepares, executes and reads SQL statements through XSQLDA descriptors. prepare allocates a
 * statement handle, describes its output columns and input parameters as Column records, and
 * classifies the statement. Parameters are held as Values and bound on each execute, each one sent
 * in the form of its value so that the server converts it. A select opens a cursor that fetch
 * advances, while a statement with output but no cursor fills one row directly through execute2.
 * Rows are read from the buffers laid out by Sqlda::allocate, either as Values or as text appended
 * straight from the raw data; prepare and execute start the transaction first.
 */
#include "fb/Statement.h"

#include "fb/Blob.h"
#include "fb/Error.h"
#include "fb/Format.h"
#include "fb/Handles.h"

#include <QStringDecoder>
#include <cstdlib>
#include <cstring>

namespace fb {

namespace detail {

// An XSQLDA with the buffers its variables point into.
struct Sqlda {
    explicit Sqlda(int count) {
        // There is always at least one variable slot; calloc zeroes the descriptor, and sqln is
        // its capacity.
        count = std::max(count, 1);
        da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
        da->version = SQLDA_VERSION1;
        da->sqln = short(count);
    }
    ~Sqlda() { std::free(da); }
    Sqlda(const Sqlda&) = delete;
    Sqlda& operator=(const Sqlda&) = delete;

    // Lays out one buffer for every variable's data and indicator, as described.
    void allocate() {
        offsets.assign(size_t(da->sqld), 0);
        size_t size = 0;
        // Each variable's data starts on an 8-byte boundary. For example, a VARYING of sqllen 10
        // takes 12 bytes at offset 0, and the next variable starts at 16. Eight spare bytes follow
        // the last variable.
        for (int i = 0; i < da->sqld; ++i) {
            size = (size + 7) & ~size_t(7);
            offsets[size_t(i)] = size;
            size += dataSize(da->sqlvar[i]);
        }
        buffer.assign(size + 8, 0);
        // There is at least one indicator, so the vector's data is never empty. The pointers set
        // below stay valid only while buffer and indicators are not reassigned.
        indicators.assign(size_t(std::max<short>(da->sqld, 1)), 0);
        for (int i = 0; i < da->sqld; ++i) {
            da->sqlvar[i].sqldata = buffer.data() + offsets[size_t(i)];
            da->sqlvar[i].sqlind = &indicators[size_t(i)];
        }
    }

    static size_t dataSize(const XSQLVAR& var) {
        // The low bit of sqltype is the nullable flag and is masked off. VARYING data is led by a
        // two-byte length, and the NULL type carries no data.
        switch (var.sqltype & ~1) {
        case SQL_VARYING:
            return size_t(var.sqllen) + 2;
        case SQL_NULL:
            return 0;
        default:
            return size_t(var.sqllen);
        }
    }

    XSQLDA* da = nullptr;
    std::vector<char> buffer;
    std::vector<size_t> offsets;
    std::vector<short> indicators;
};

} // namespace detail

namespace {

SqlType sqlTypeOf(short sqltype) {
    // The nullable bit is dropped before matching. D_FLOAT reads as Double and QUAD as Blob, just
    // as value() reads them.
    switch (sqltype & ~1) {
    case SQL_SHORT:
        return SqlType::Smallint;
    case SQL_LONG:
        return SqlType::Integer;
    case SQL_INT64:
        return SqlType::Bigint;
    case SQL_FLOAT:
        return SqlType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return SqlType::Double;
    case SQL_TYPE_DATE:
        return SqlType::Date;
    case SQL_TYPE_TIME:
        return SqlType::Time;
    case SQL_TIMESTAMP:
        return SqlType::Timestamp;
    case SQL_TEXT:
        return SqlType::Char;
    case SQL_VARYING:
        return SqlType::Varchar;
    case SQL_BLOB:
    case SQL_QUAD:
        return SqlType::Blob;
    case SQL_ARRAY:
        return SqlType::Array;
    case SQL_BOOLEAN:
        return SqlType::Boolean;
    case SQL_NULL:
        return SqlType::Null;
    default:
        return SqlType::Unknown;
    }
}

Column describeVar(const XSQLVAR& var) {
    Column c;
    c.name = QString::fromUtf8(var.sqlname, var.sqlname_length);
    c.alias = QString::fromUtf8(var.aliasname, var.aliasname_length);
    c.relation = QString::fromUtf8(var.relname, var.relname_length);
    c.owner = QString::fromUtf8(var.ownname, var.ownname_length);
    c.sqlType = short(var.sqltype & ~1);
    c.type = sqlTypeOf(var.sqltype);
    c.nullable = (var.sqltype & 1) != 0;
    c.byteLength = var.sqllen;
    switch (c.type) {
    case SqlType::Char:
    case SqlType::Varchar:
        // The low byte of sqlsubtype is the character set. The length in characters is bytes
        // divided by the set's widest character; for example, 240 bytes in set 4 give 60.
        c.charsetId = var.sqlsubtype & 0xFF;
        c.charLength = var.sqllen / maxBytesPerChar(c.charsetId);
        break;
    case SqlType::Blob:
        c.subType = var.sqlsubtype;
        c.charsetId = var.sqlscale & 0xFF; // the server reports a text BLOB's character set here
        break;
    case SqlType::Smallint:
    case SqlType::Integer:
    case SqlType::Bigint:
        c.subType = var.sqlsubtype;
        c.scale = var.sqlscale;
        if (c.scale < 0 || c.subType == 1 || c.subType == 2)
            c.precision = c.type == SqlType::Smallint ? 4 : c.type == SqlType::Integer ? 9 : 18;
        break;
    default:
        c.scale = var.sqlscale;
        break;
    }
    return c;
}

// The statement's first words, skipping blanks and comments, upper-cased.
QString leadingWords(const QString& sql, int count) {
    QString words;
    int found = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && found < count) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            // A character that cannot start a word, such as a quote or a parenthesis, ends the
            // scan with the words found so far.
            if (i == start)
                break;
            if (!words.isEmpty())
                words += u' ';
            words += sql.mid(start, i - start).toUpper();
            ++found;
        }
    }
    return words;
}

// Text of a character column: UTF-8 as the connection sends it; a column in NONE holds whatever its
// writer stored, so bytes that are no UTF-8 are read as Latin-1 rather than lost.
QString decodeText(const char* data, qsizetype length, int charsetId) {
    // For set 0, one byte that is invalid UTF-8 makes the whole value read as Latin-1.
    if (charsetId == 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(data, length));
        if (!decoder.hasError())
            return text;
        return QString::fromLatin1(data, length);
    }
    return QString::fromUtf8(data, length);
}

// CHAR columns arrive padded to their byte length; keep the padding of their declared characters only.
qsizetype paddedCharLength(const char* data, qsizetype length, int charLength) {
    // Bytes that are not UTF-8 continuation bytes count as characters. Trailing spaces are dropped
    // only while there are more characters than declared. For example, CHAR(3) in set 4 arrives as
    // 12 bytes "abc" plus 9 spaces and comes back as 3 bytes, while "a  " keeps its two spaces. A
    // charLength of 0 or less keeps every byte.
    if (charLength <= 0)
        return length;
    qsizetype chars = 0;
    for (qsizetype i = 0; i < length; ++i)
        if ((uint8_t(data[i]) & 0xC0) != 0x80)
            ++chars;
    while (chars > charLength && length > 0 && data[length - 1] == ' ') {
        --length;
        --chars;
    }
    return length;
}

template <class T> T load(const char* p) {
    // The value is copied through memcpy, so the buffer is never read through a cast pointer of
    // type T.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void store(char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Only these two names count as UTF-8 connections. Any other name gives 0, and text parameters are
// then sent as Latin-1 in set 0.
int connectionCharsetId(const QString& charset) {
    const QString cs = charset.toUpper();
    if (cs == QLatin1String("UTF8"))
        return 4;
    if (cs == QLatin1String("UNICODE_FSS"))
        return 3;
    return 0;
}

} // namespace

Statement::Statement(Transaction& transaction)
    : m_transaction(&transaction), m_db(transaction.attachment().handle()) {
    // The shared handle holder keeps the attachment's handle alive as long as this statement
    // lives; requireAttached throws if there is no attachment.
    detail::requireAttached(m_db.get());
}

Statement::~Statement() {
    free();
}

void Statement::free() {
    // The server statement is dropped only while the database handle is still open. The flags are
    // cleared either way, so the object reads as unprepared.
    if (m_handle && m_db->handle) {
        ISC_STATUS_ARRAY status;
        m_db->api().isc_dsql_free_statement(status, &m_handle, DSQL_drop);
    }
    m_handle = 0;
    m_cursorOpen = m_hasRow = false;
}

void Statement::prepare(const QString& sql) {
    // All earlier state is cleared first, so a failed prepare leaves no stale columns, parameters
    // or buffers behind.
    free();
    m_columns.clear();
    m_parameters.clear();
    m_values.clear();
    m_out.reset();
    m_in.reset();
    m_sql = sql;
    // The transaction is started first, because prepare needs its handle.
    m_transaction->start();
    const Api& api = m_db->api();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = m_db->handle;
    api.isc_dsql_allocate_statement(status, &db, &m_handle);
    m_db->client->check(status);

    // Up to 20 output columns are described at once; describe enlarges the descriptor when the
    // statement has more.
    m_out = std::make_unique<detail::Sqlda>(20);
    const QByteArray text = sql.toUtf8();
    isc_tr_handle tr = m_transaction->handle()->handle;
    const ushort dialect = ushort(m_db->params.dialect);
    if (api.isc_dsql_prepare(status, &tr, &m_handle, 0, text.constData(), dialect, m_out->da)) {
        Error error = Error::fromStatus(*m_db->client, status);
        // The error is taken from the status before the handle is dropped. m_handle is then 0, so
        // a later execute throws that the statement is not prepared.
        free();
        throw error;
    }
    describe();
}

void Statement::describe() {
    const Api& api = m_db->api();
    ISC_STATUS_ARRAY status;
    // The prepare call fills at most sqln variables. For example, with 25 columns, sqld is 25
    // against 20 slots, so a descriptor for 25 is made and described again.
    if (m_out->da->sqld > m_out->da->sqln) {
        m_out = std::make_unique<detail::Sqlda>(m_out->da->sqld);
        api.isc_dsql_describe(status, &m_handle, 1, m_out->da);
        m_db->client->check(status);
    }
    m_out->allocate();
    for (int i = 0; i < m_out->da->sqld; ++i)
        m_columns.push_back(describeVar(m_out->da->sqlvar[i]));

    m_in = std::make_unique<detail::Sqlda>(10);
    api.isc_dsql_describe_bind(status, &m_handle, 1, m_in->da);
    m_db->client->check(status);
    if (m_in->da->sqld > m_in->da->sqln) {
        m_in = std::make_unique<detail::Sqlda>(m_in->da->sqld);
        api.isc_dsql_describe_bind(status, &m_handle, 1, m_in->da);
        m_db->client->check(status);
    }
    for (int i = 0; i < m_in->da->sqld; ++i)
        m_parameters.push_back(describeVar(m_in->da->sqlvar[i]));
    // Every parameter starts as a null Value, so an execute without setting parameters binds
    // NULLs.
    m_values.assign(m_parameters.size(), Value());

    const QByteArray info = sqlInfo(char(isc_info_sql_stmt_type));
    int type = 0;
    // The reply is the item tag, a two-byte little-endian length, then the value in that many
    // little-endian bytes.
    if (info.size() >= 3 && info[0] == char(isc_info_sql_stmt_type)) {
        const int length = uint8_t(info[1]) | (uint8_t(info[2]) << 8);
        for (int i = 0; i < length && 3 + i < info.size(); ++i)
            type |= uint8_t(info[3 + i]) << (8 * i);
    }
    // Only the two select kinds open a cursor; everything else runs in one call in execute.
    m_hasCursor = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    switch (type) {
    case isc_info_sql_stmt_select:
        m_kind = StatementKind::Select;
        break;
    case isc_info_sql_stmt_select_for_upd:
        m_kind = StatementKind::SelectForUpdate;
        break;
    case isc_info_sql_stmt_insert:
        m_kind = StatementKind::Insert;
        break;
    case isc_info_sql_stmt_update:
        m_kind = StatementKind::Update;
        break;
    case isc_info_sql_stmt_delete:
        m_kind = StatementKind::Delete;
        break;
    case isc_info_sql_stmt_exec_procedure:
        m_kind = StatementKind::ExecProcedure;
        break;
    case isc_info_sql_stmt_ddl:
        m_kind = StatementKind::DDL;
        break;
    case isc_info_sql_stmt_set_generator:
        m_kind = StatementKind::SetGenerator;
        break;
    case isc_info_sql_stmt_savepoint:
        m_kind = StatementKind::Savepoint;
        break;
    case isc_info_sql_stmt_start_trans:
    case isc_info_sql_stmt_commit:
    case isc_info_sql_stmt_rollback:
        m_kind = StatementKind::TransactionControl;
        break;
    default:
        m_kind = StatementKind::Unknown;
        break;
    }
    // The statement's own text decides this kind, overriding whatever type the server reported.
    if (leadingWords(m_sql, 2) == QLatin1String("EXECUTE BLOCK"))
        m_kind = StatementKind::ExecuteBlock;
}

QByteArray Statement::sqlInfo(char item) const {
    const Api& api = m_db->api();
    ISC_STATUS_ARRAY status;
    isc_stmt_handle h = m_handle;
    // Tries 1024, 8192 and then 65536 bytes. The requested length is capped at 32767 because it is
    // passed as a short, so the third try always returns.
    for (int size = 1024; size <= 1024 * 1024; size *= 8) {
        QByteArray buffer(size, 0);
        api.isc_dsql_sql_info(status, &h, 1, &item, short(std::min(size, 32767)), buffer.data());
        m_db->client->check(status);
        if (buffer[0] != char(isc_info_truncated) || size >= 32767)
            return buffer;
    }
    return {};
}

QString Statement::plan() const {
    if (!m_handle)
        return {};
    const QByteArray info = sqlInfo(char(isc_info_sql_get_plan));
    if (info.size() < 3 || info[0] != char(isc_info_sql_get_plan))
        return {};
    const int length = uint8_t(info[1]) | (uint8_t(info[2]) << 8);
    // The plan's two-byte length is clipped to the bytes received, and the text is trimmed of
    // surrounding white space.
    return QString::fromUtf8(info.constData() + 3, std::min<qsizetype>(length, info.size() - 3)).trimmed();
}

int Statement::columnIndex(const QString& name) const {
    // Aliases are searched before column names, both case-insensitively; the first match wins, and
    // -1 means none.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].alias.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void Statement::setParameter(int index, const Value& value) {
    // index is zero-based; the message reports it one-based.
    if (index < 0 || size_t(index) >= m_values.size())
        throw Error(QStringLiteral("Parameter %1 does not exist (the statement has %2)")
                        .arg(index + 1)
                        .arg(m_values.size()));
    m_values[size_t(index)] = value;
}

void Statement::setParameters(const std::vector<Value>& values) {
    if (values.size() != m_values.size())
        throw Error(QStringLiteral("The statement takes %1 parameters, %2 were given")
                        .arg(m_values.size())
                        .arg(values.size()));
    m_values = values;
}

void Statement::bindParameters() {
    XSQLDA* da = m_in->da;
    // Each parameter is sent in the form its value has; the server converts it to the type it expects.
    const int connectionCharset = connectionCharsetId(m_db->params.charset);
    // Indicators are reset for each execute, so a NULL from an earlier call does not carry over.
    m_in->indicators.assign(size_t(std::max<short>(da->sqld, 1)), 0);
    std::vector<QByteArray> buffers(size_t(da->sqld));
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        const Column& described = m_parameters[size_t(i)];
        const Value& value = m_values[size_t(i)];
        QByteArray& buffer = buffers[size_t(i)];
        // Type, scale and sub-type start from the description, and each case below replaces them
        // with the form of the value.
        short type = described.sqlType;
        short scale = 0;
        short subType = var.sqlsubtype;
        auto text = [&](const QByteArray& bytes, int charset) {
            // A BLOB parameter gets a new blob written from the bytes, and its id is sent in place
            // of the text.
            if (described.type == SqlType::Blob) {
                type = SQL_BLOB;
                subType = described.subType;
                buffer.resize(sizeof(ISC_QUAD));
                store(buffer.data(),
                      detail::writeBlob(*m_db, m_transaction->handle()->handle, bytes, described.subType));
                return;
            }
            // Other parameters get text sent as VARCHAR: a two-byte length, then the bytes, with
            // the character set as sub-type.
            type = SQL_VARYING;
            subType = short(charset);
            buffer.resize(bytes.size() + 2);
            store(buffer.data(), short(bytes.size()));
            std::memcpy(buffer.data() + 2, bytes.constData(), size_t(bytes.size()));
        };
        switch (value.kind()) {
        case Value::Kind::Null:
            // A NULL keeps the described type with its nullable bit set, and a buffer of the
            // described size; only the -1 indicator matters to the server.
            buffer.resize(qsizetype(detail::Sqlda::dataSize(var)) + 8);
            m_in->indicators[size_t(i)] = -1;
            scale = var.sqlscale;
            break;
        case Value::Kind::Boolean:
            if (described.type == SqlType::Boolean) {
                type = SQL_BOOLEAN;
                buffer.resize(1);
                buffer[0] = char(value.as<bool>() ? FB_TRUE : FB_FALSE);
            } else {
                // A truth value bound to a non-boolean parameter is sent as the text TRUE or FALSE
                // in set 0.
                text(value.as<bool>() ? "TRUE" : "FALSE", 0);
            }
            break;
        case Value::Kind::Integer:
            type = SQL_INT64;
            buffer.resize(8);
            store(buffer.data(), int64_t(value.as<int64_t>()));
            break;
        case Value::Kind::Decimal:
            type = SQL_INT64;
            // A Decimal goes as a bigint with its own scale. For example, units 12345 at scale -2
            // send 123.45.
            scale = short(value.as<Decimal>().scale);
            buffer.resize(8);
            store(buffer.data(), value.as<Decimal>().units);
            break;
        case Value::Kind::Double:
            type = SQL_DOUBLE;
            buffer.resize(8);
            store(buffer.data(), value.as<double>());
            break;
        case Value::Kind::Date:
            type = SQL_TYPE_DATE;
            buffer.resize(4);
            store(buffer.data(), ISC_DATE(value.as<Date>().days));
            break;
        case Value::Kind::Time:
            type = SQL_TYPE_TIME;
            buffer.resize(4);
            store(buffer.data(), ISC_TIME(value.as<Time>().fractions));
            break;
        case Value::Kind::Timestamp:
            type = SQL_TIMESTAMP;
            buffer.resize(8);
            store(buffer.data(), ISC_DATE(value.as<Timestamp>().date.days));
            store(buffer.data() + 4, ISC_TIME(value.as<Timestamp>().time.fractions));
            break;
        case Value::Kind::Text:
            // With a set-0 connection the text is encoded as Latin-1; otherwise it is encoded as
            // UTF-8.
            text(connectionCharset == 0 ? value.as<QString>().toLatin1() : value.as<QString>().toUtf8(),
                 connectionCharset);
            break;
        case Value::Kind::Bytes:
            // Bytes are sent in set 1, the set that isBinaryText treats as binary.
            text(value.as<QByteArray>(), 1);
            break;
        }
        if (value.isNull()) {
            var.sqltype = short(var.sqltype | 1);
        } else {
            var.sqltype = short(type | 1);
            var.sqlscale = scale;
            var.sqlsubtype = subType;
            // For VARYING, sqllen counts the text without its two-byte length prefix.
            if (type == SQL_VARYING)
                var.sqllen = short(buffer.size() - 2);
            else if (type != SQL_NULL)
                var.sqllen = short(buffer.size());
        }
        // The indicator vector was reassigned above, so every variable's pointer has to be set
        // again.
        var.sqlind = &m_in->indicators[size_t(i)];
    }
    // Point the variables at their buffers only now: the vector no longer grows.
    m_inBuffers = std::move(buffers);
    for (int i = 0; i < da->sqld; ++i)
        da->sqlvar[i].sqldata = m_inBuffers[size_t(i)].data();
}

void Statement::execute(const std::vector<Value>& values) {
    setParameters(values);
    execute();
}

void Statement::execute() {
    if (!m_handle)
        throw Error(QStringLiteral("The statement is not prepared"));
    // Any cursor left from the previous execute is closed before the statement runs again.
    closeCursor();
    m_hasRow = false;
    m_transaction->start();
    if (m_in->da->sqld > 0)
        bindParameters();
    const Api& api = m_db->api();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = m_transaction->handle()->handle;
    XSQLDA* in = m_in->da->sqld > 0 ? m_in->da : nullptr;
    // A select, or a statement with no output, runs through execute. A statement that has output
    // but no cursor gets its single row back from execute2, so m_hasRow is true without a fetch,
    // and fetch then returns false.
    if (m_hasCursor || m_out->da->sqld == 0) {
        api.isc_dsql_execute(status, &tr, &m_handle, 1, in);
        m_db->client->check(status);
        m_cursorOpen = m_hasCursor;
    } else {
        api.isc_dsql_execute2(status, &tr, &m_handle, 1, in, m_out->da);
        m_db->client->check(status);
        m_hasRow = true;
    }
}

bool Statement::fetch() {
    if (!m_cursorOpen)
        return m_hasRow = false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = m_db->api().isc_dsql_fetch(status, &m_handle, 1, m_out->da);
    // 100 is the end of the cursor: the cursor is closed and false is returned.
    if (rc == 100) {
        closeCursor();
        return m_hasRow = false;
    }
    if (rc) {
        m_hasRow = false;
        // The error is built from this call's status before closeCursor, which runs a call of its
        // own.
        Error error = Error::fromStatus(*m_db->client, status);
        closeCursor();
        throw error;
    }
    return m_hasRow = true;
}

std::vector<std::vector<Value>> Statement::fetchRows(int max) {
    std::vector<std::vector<Value>> rows;
    // Stops at max rows or at the end of the cursor; a max of 0 or less returns no rows without
    // fetching.
    while (int(rows.size()) < max && fetch())
        rows.push_back(row());
    return rows;
}

void Statement::closeCursor() {
    if (m_cursorOpen && m_handle && m_db->handle) {
        ISC_STATUS_ARRAY status;
        // DSQL_close closes only the cursor, so the statement stays prepared for another execute.
        m_db->api().isc_dsql_free_statement(status, &m_handle, DSQL_close);
    }
    m_cursorOpen = false;
}

bool Statement::isNull(int column) const {
    // Throws when there is no current row or the index is out of range.
    if (!m_hasRow || column < 0 || column >= m_out->da->sqld)
        throw Error(QStringLiteral("There is no current row or no column %1").arg(column + 1));
    const XSQLVAR& var = m_out->da->sqlvar[column];
    // A column of the NULL type is always null. Otherwise a column is null only if it is nullable
    // and its indicator is negative.
    return (var.sqltype & ~1) == SQL_NULL || ((var.sqltype & 1) && *var.sqlind < 0);
}

Value Statement::value(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("The statement has no column %1").arg(name));
    return value(index);
}

std::vector<Value> Statement::row() const {
    std::vector<Value> values;
    values.reserve(m_columns.size());
    for (int i = 0; i < int(m_columns.size()); ++i)
        values.push_back(value(i));
    return values;
}

Value Statement::value(int column) const {
    if (isNull(column))
        return {};
    const XSQLVAR& var = m_out->da->sqlvar[column];
    const Column& c = m_columns[size_t(column)];
    const char* p = var.sqldata;
    const auto integer = [&](int64_t v) -> Value {
        // A scaled integer becomes a Decimal. For example, an INTEGER holding 12345 at scale -2
        // becomes Decimal{12345, -2}, which is 123.45.
        if (c.scale < 0)
            return Decimal{v, c.scale};
        return v;
    };
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        return integer(load<int16_t>(p));
    case SQL_LONG:
        return integer(load<int32_t>(p));
    case SQL_INT64:
        return integer(load<int64_t>(p));
    case SQL_FLOAT:
        // A FLOAT is widened through its shortest text, so 3.14f reads as 3.14.
        return format::floatToDouble(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return Date{load<ISC_DATE>(p)};
    case SQL_TYPE_TIME:
        return Time{load<ISC_TIME>(p)};
    case SQL_TIMESTAMP:
        return Timestamp{Date{load<ISC_DATE>(p)}, Time{load<ISC_TIME>(p + 4)}};
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_TEXT:
        // A CHAR in set 1 comes back as raw bytes, padding included.
        if (c.charsetId == 1)
            return QByteArray(p, var.sqllen);
        return decodeText(p, paddedCharLength(p, var.sqllen, c.charLength), c.charsetId);
    case SQL_VARYING: {
        const auto length = load<uint16_t>(p);
        if (c.charsetId == 1)
            return QByteArray(p + 2, length);
        return decodeText(p + 2, length, c.charsetId);
    }
    case SQL_BLOB:
    case SQL_QUAD: {
        const QByteArray bytes = detail::readBlob(*m_db, m_transaction->handle()->handle, load<ISC_QUAD>(p));
        // A text BLOB (sub-type 1) is decoded unless its set is 1; every other BLOB comes back as
        // raw bytes.
        if (c.subType == 1 && c.charsetId != 1)
            return decodeText(bytes.constData(), bytes.size(), c.charsetId);
        return bytes;
    }
    case SQL_ARRAY:
        // An array is read as text through its table and column name.
        return detail::readArrayText(*m_db, m_transaction->handle()->handle, c.relation, c.name,
                                     load<ISC_QUAD>(p));
    default:
        throw Error(QStringLiteral("Column %1 has a type this program cannot read").arg(c.alias));
    }
}

void Statement::appendText(int column, std::string& out) const {
    if (isNull(column))
        return;
    const XSQLVAR& var = m_out->da->sqlvar[column];
    const Column& c = m_columns[size_t(column)];
    const char* p = var.sqldata;
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        // Integers are written with their scale directly, without building a Value; a scale of 0
        // writes a plain integer.
        format::appendDecimal(out, load<int16_t>(p), c.scale);
        return;
    case SQL_LONG:
        format::appendDecimal(out, load<int32_t>(p), c.scale);
        return;
    case SQL_INT64:
        format::appendDecimal(out, load<int64_t>(p), c.scale);
        return;
    case SQL_FLOAT:
        format::appendFloat(out, load<float>(p));
        return;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        format::appendDouble(out, load<double>(p));
        return;
    case SQL_TYPE_DATE:
        format::appendDate(out, load<ISC_DATE>(p));
        return;
    case SQL_TYPE_TIME:
        format::appendTime(out, load<ISC_TIME>(p));
        return;
    case SQL_TIMESTAMP:
        format::appendTimestamp(out, load<ISC_DATE>(p), load<ISC_TIME>(p + 4));
        return;
    case SQL_BOOLEAN:
        out.append(*p ? "TRUE" : "FALSE");
        return;
    case SQL_TEXT:
        // Text in a set other than 0 and 1 is appended as it arrived, padding trimmed as value()
        // trims it. Sets 0 and 1 fall through to their decoded value, so that set 0 falls back to
        // Latin-1 and set 1 gets its text form.
        if (c.charsetId != 0 && c.charsetId != 1) {
            out.append(p, size_t(paddedCharLength(p, var.sqllen, c.charLength)));
            return;
        }
        break;
    case SQL_VARYING:
        if (c.charsetId != 0 && c.charsetId != 1) {
            out.append(p + 2, load<uint16_t>(p));
            return;
        }
        break;
    default:
        break;
    }
    // Everything else goes through its decoded value.
    const QByteArray text = value(column).toString().toUtf8();
    out.append(text.constData(), size_t(text.size()));
}

AffectedRows Statement::affectedRows() const {
    AffectedRows rows;
    if (!m_handle)
        return rows;
    const QByteArray info = sqlInfo(char(isc_info_sql_records));
    if (info.size() < 3 || info[0] != char(isc_info_sql_records))
        return rows;
    // After the outer tag and length, each inner item is a tag, a two-byte length and a
    // little-endian count. Unknown items are skipped by their length, and counts not reported stay
    // as AffectedRows starts them.
    for (qsizetype i = 3; i + 3 <= info.size() && info[i] != char(isc_info_end);) {
        const char item = info[i];
        const int length = uint8_t(info[i + 1]) | (uint8_t(info[i + 2]) << 8);
        qint64 count = 0;
        for (int b = 0; b < length && i + 3 + b < info.size(); ++b)
            count |= qint64(uint8_t(info[i + 3 + b])) << (8 * b);
        switch (item) {
        case isc_info_req_select_count:
            rows.selected = count;
            break;
        case isc_info_req_insert_count:
            rows.inserted = count;
            break;
        case isc_info_req_update_count:
            rows.updated = count;
            break;
        case isc_info_req_delete_count:
            rows.deleted = count;
            break;
        default:
            break;
        }
        i += 3 + length;
    }
    return rows;
}

QStringList queryStrings(Transaction& transaction, const QString& sql, const std::vector<Value>& params,
                         int column) {
    // Returns the given column of every row as trimmed text; the statement is freed when it goes
    // out of scope on return.
    Statement statement(transaction);
    statement.prepare(sql);
    statement.execute(params);
    QStringList list;
    std::string text;
    while (statement.fetch()) {
        text.clear();
        statement.appendText(column, text);
        list << QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    }
    return list;
}

} // namespace fb
