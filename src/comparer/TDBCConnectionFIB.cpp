/*
 * Implements the script engine's connection over the fb client layer: one attachment, one
 * transaction, and a query class that runs each text in that transaction. Connect attaches, reads
 * the database's info, may attach a second time to match the database's dialect, and then starts
 * the transaction. Disconnect commits an active transaction and detaches, and CreateDatabase and
 * Reconnect both begin with it. Query texts with :NAME parameters are rewritten to positional ?
 * markers, and their names are kept in order so values can be set by index.
 */
#include "comparer/TDBCConnectionFIB.h"

#include "core/ConnectionValues.h"

#include "fb/Error.h"
#include "fb/Statement.h"

namespace qm::comparer {

namespace {

// Replaces each ":NAME" outside strings and comments by "?" and lists the names in order.
QString positionalParams(const QString& sql, QStringList& names) {
    // Scans the text once and copies string literals, quoted identifiers and both kinds of comment
    // unchanged, so a colon inside them stays as it is. Example: WHERE A = :ID AND B = ':X'
    // becomes WHERE A = ? AND B = ':X', and names receives ID.
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            // An unterminated quote runs to the end of the text. std::min keeps the slice inside
            // the text, and i moves past n, which ends the loop.
            while (j < n && sql[j] != c)
                ++j;
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = i;
            while (j < n && sql[j] != QLatin1Char('\n'))
                ++j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            // A name used twice gets two entries and two markers, and each is set separately by
            // its index.
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

class TDBCQueryFIB : public TDBCCustomQuery {
public:
    explicit TDBCQueryFIB(fb::Transaction& transaction) : m_transaction(transaction) {}

    void SetSQL(const QString& sql, bool namedParams) override {
        // Clear runs first because positionalParams appends to m_names. The value slots then match
        // the names one to one, each empty until SetParamBytes fills it.
        Clear();
        m_sql = namedParams ? positionalParams(sql, m_names) : sql;
        m_values.assign(size_t(m_names.size()), QByteArray());
    }
    QStringList ParamNames() const override { return m_names; }
    // at() throws std::out_of_range for an index outside the parameter list.
    void SetParamBytes(int index, const QByteArray& value) override { m_values.at(size_t(index)) = value; }
    qint64 ExecQuery(bool rows) override {
        // A text with no parameters whose rows are not wanted goes through executeImmediate
        // without a prepare. A text with parameters is always prepared, even when rows is false.
        if (m_names.isEmpty() && !rows) {
            m_transaction.executeImmediate(m_sql);
            return -1;
        }
        fb::Statement statement(m_transaction);
        statement.prepare(m_sql);
        for (size_t i = 0; i < m_values.size(); ++i)
            statement.setParameter(int(i), fb::Value(m_values[i]));
        statement.execute();
        // Rows are fetched only to count them, and their values are not kept.
        if (statement.hasCursor()) {
            qint64 count = 0;
            while (statement.fetch())
                ++count;
            return count;
        }
        // EXECUTE PROCEDURE and a block without SUSPEND give back their one row at once.
        if (!statement.columns().empty())
            return statement.hasRow() ? 1 : 0;
        return -1;
    }
    void Prepare() override {
        // The prepared statement is discarded at the end of the scope, so only a throw from
        // prepare reaches the caller.
        fb::Statement statement(m_transaction);
        statement.prepare(m_sql);
    }
    void Clear() override {
        m_sql.clear();
        m_names.clear();
        m_values.clear();
    }

private:
    // This refers to the connection's transaction object, which Disconnect destroys, so a query
    // cannot be used after its connection disconnects.
    fb::Transaction& m_transaction;
    QString m_sql;
    QStringList m_names;
    std::vector<QByteArray> m_values;
};

fb::DatabaseInfo noInfo() {
    return {};
}

} // namespace

TDBCConnectionFIB::~TDBCConnectionFIB() {
    // A destructor is noexcept by default, so an fb::Error from the commit in Disconnect would end
    // the program if it escaped.
    try {
        Disconnect();
    } catch (const fb::Error&) {
        // Nothing more can be done about a failing commit while the object goes away.
    }
}

QString TDBCConnectionFIB::wireCharset(const QString& requested) {
    // The comparison ignores case, so none also maps to NONE. Any other value, the empty one
    // included, maps to UTF8.
    return requested.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("NONE")
                                                                              : QStringLiteral("UTF8");
}

fb::ConnectParams TDBCConnectionFIB::params() const {
    core::ConnectionValues values;
    values.databasePath = ConnectOptions.DatabaseName;
    values.userName = ConnectOptions.UserName;
    values.password = ConnectOptions.Password;
    values.clientLibrary = ConnectOptions.ClientLibrary;
    values.role = ConnectOptions.RoleName;
    // Dialect and character set are assigned after connectParams builds the rest, so these two
    // always come from the engine options and m_charset.
    fb::ConnectParams p = values.connectParams();
    p.dialect = EngineOptions.SQLDialect;
    p.charset = m_charset;
    return p;
}

bool TDBCConnectionFIB::Connected() const {
    return m_attachment.isAttached();
}

void TDBCConnectionFIB::Connect() {
    if (Connected())
        return;
    // At this point EngineOptions.DBCharSet is the requested set. readServerInfo overwrites it
    // with the database's default once attached.
    m_charset = wireCharset(EngineOptions.DBCharSet);
    // The dialect follows the database's: connect again with it when the options said another.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_attachment = fb::Attachment::attach(params());
        readServerInfo();
        // A dialect of 0 leaves the options as they are. Example: the options say 3 and the
        // database is dialect 1. The first attach reads 1, stores it and detaches, and the second
        // attach uses 1; the loop never makes a third attempt.
        if (EngineOptions.ServerInfo.dialect == 0 ||
            EngineOptions.ServerInfo.dialect == EngineOptions.SQLDialect)
            break;
        EngineOptions.SQLDialect = EngineOptions.ServerInfo.dialect;
        m_attachment.detach();
    }
    // The transaction starts at once, so InTransaction is true right after a successful Connect.
    m_transaction = std::make_unique<fb::Transaction>(
        m_attachment, fb::TransactionOptions{fb::Isolation::Concurrency, false, 0, false});
    m_transaction->start();
}

void TDBCConnectionFIB::readServerInfo() {
    // When not attached, the info goes back to its defaults, and DBCharSet follows it.
    EngineOptions.ServerInfo = m_attachment.isAttached() ? m_attachment.info() : noInfo();
    EngineOptions.DBCharSet = EngineOptions.ServerInfo.defaultCharset;
}

void TDBCConnectionFIB::Disconnect() {
    // A transaction object left without an attachment is only released, never committed.
    if (!Connected()) {
        m_transaction.reset();
        return;
    }
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
    m_transaction.reset();
    m_attachment.detach();
    m_attachment = fb::Attachment();
}

void TDBCConnectionFIB::StartTransaction() {
    // A null transaction object means the connection never connected or has disconnected since.
    if (!m_transaction)
        throw fb::Error(QStringLiteral("Disconnected from database..."));
    m_transaction->start();
}

void TDBCConnectionFIB::Commit() {
    // Commit and Rollback do nothing when no transaction is active, and neither one starts a new
    // transaction.
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
}

void TDBCConnectionFIB::Rollback() {
    if (m_transaction && m_transaction->isActive())
        m_transaction->rollback();
}

bool TDBCConnectionFIB::InTransaction() const {
    return m_transaction && m_transaction->isActive();
}

std::unique_ptr<TDBCCustomQuery> TDBCConnectionFIB::CreateQuery() {
    if (!m_transaction)
        throw fb::Error(QStringLiteral("Disconnected from database..."));
    return std::make_unique<TDBCQueryFIB>(*m_transaction);
}

void TDBCConnectionFIB::CreateDatabase(const TDBCCreateOptions& options) {
    // The current attachment is closed first. The new database is then created and detached at
    // once, and this object stays disconnected.
    Disconnect();
    m_charset = wireCharset(EngineOptions.DBCharSet);
    fb::CreateParams create;
    create.connect = params();
    // A page size of 0 or below leaves CreateParams' own value.
    if (options.pageSize > 0)
        create.pageSize = options.pageSize;
    create.dialect = EngineOptions.SQLDialect;
    create.defaultCharset = options.defaultCharset;
    fb::Attachment created = fb::Attachment::create(create);
    created.detach();
}

void TDBCConnectionFIB::Reconnect(const QString& charset) {
    // The dialect found by the last Connect is kept, because EngineOptions.SQLDialect is not reset
    // in between.
    Disconnect();
    EngineOptions.DBCharSet = charset;
    Connect();
}

} // namespace qm::comparer
