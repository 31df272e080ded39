#pragma once

#include "fb/Client.h"

#include <QString>
#include <memory>

namespace fb {

struct ConnectParams {
    QString database; // "server:path" over TCP, or a plain path for the embedded engine
    QString user;     // empty: none is sent
    QString password;
    QString role;
    QString charset = QStringLiteral("UTF8");
    int dialect = 3;
    QString clientLibrary; // empty: the default client library
};

struct CreateParams {
    ConnectParams connect;
    int pageSize = 8192;
    int dialect = 3;
    QString defaultCharset; // empty: the server's default (NONE)
};

struct DatabaseInfo {
    QString serverVersion; // as the server reports it, e.g. "LI-V3.0.11.33637 Firebird 3.0"
    int odsMajor = 0;
    int odsMinor = 0;
    int pageSize = 0;
    int dialect = 0;
    bool forcedWrites = false;
    int sweepInterval = 0;
    bool readOnly = false;
    int cachePages = 0;
    QString defaultCharset;
};

namespace detail {
struct DbHandle;
}

// An attachment to one database. Copies share the attachment; it is detached when the last copy (and
// every transaction and statement made on it) is gone, or by detach().
class Attachment {
public:
    Attachment() = default;
    static Attachment attach(const ConnectParams& params);
    static Attachment create(const CreateParams& params);

    bool isAttached() const;
    void detach();
    // Drops the database and detaches.
    void drop();

    const ConnectParams& params() const;
    const std::shared_ptr<Client>& client() const;

    DatabaseInfo info() const;
    QString serverVersion() const;
    int serverMajorVersion() const;

    // Asks the server to stop the operation now running on this attachment (any thread may call it);
    // that operation ends with an fb::Error whose isCancelled() is true.
    void cancelOperation() const;

    std::shared_ptr<detail::DbHandle> handle() const { return m_db; }

private:
    std::shared_ptr<detail::DbHandle> m_db;
};

enum class Isolation { ReadCommitted, Concurrency, Consistency };

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    bool wait = true;
    int lockTimeout = 0; // seconds, with wait; 0: wait as long as it takes
    bool readOnly = false;
};

namespace detail {
struct TrHandle;
}

// A transaction on one attachment. It starts on demand (start(), or the first statement that needs it)
// and rolls back when the object is destroyed while still active.
class Transaction {
public:
    explicit Transaction(const Attachment& attachment, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    bool isActive() const;
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();
    // Runs one statement without preparing it (DDL, SET GENERATOR, ...), starting the transaction.
    void executeImmediate(const QString& sql);

    const Attachment& attachment() const { return m_attachment; }
    const TransactionOptions& options() const { return m_options; }
    std::shared_ptr<detail::TrHandle> handle() const { return m_tr; }

private:
    Attachment m_attachment;
    TransactionOptions m_options;
    std::shared_ptr<detail::TrHandle> m_tr;
};

} // namespace fb
