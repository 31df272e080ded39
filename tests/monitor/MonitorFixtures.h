#pragma once

// A database on the local server (QM_TEST_SERVER) with extra attachments to watch: one idle with a
// prepared statement, one running a long loop on a thread of its own.
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace qm::test {

// A throw-away database opened through the local server; empty location when there is no server.
class ServerDb {
public:
    ServerDb() {
        m_server = TestServer::fromEnvironment();
        if (!m_server.available())
            return;
        m_dir = makeTempDir();
        m_location = m_server.host + u':' + m_dir->filePath(QStringLiteral("monitor.fdb"));
        fb::CreateParams create;
        create.connect = params();
        create.defaultCharset = QStringLiteral("UTF8");
        fb::Attachment::create(create).detach();
    }
    ~ServerDb() {
        if (m_location.isEmpty())
            return;
        try {
            fb::Attachment::attach(params()).drop();
        } catch (const fb::Error&) {
            // The folder goes away all the same; the server may still hold a killed attachment.
        }
    }
    bool available() const { return !m_location.isEmpty(); }
    const QString& location() const { return m_location; }
    const TestServer& server() const { return m_server; }
    fb::ConnectParams params(const QString& user = {}, const QString& password = {}) const {
        fb::ConnectParams p;
        p.database = m_location;
        p.user = user.isEmpty() ? m_server.user : user;
        p.password = user.isEmpty() ? m_server.password : password;
        return p;
    }
    fb::Attachment attach() const { return fb::Attachment::attach(params()); }

private:
    TestServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_location;
};

inline qint64 connectionId(const fb::Attachment& a) {
    fb::Transaction tr(a, {fb::Isolation::ReadCommitted, true, 0, true});
    return fb::queryStrings(tr, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
        .value(0)
        .toLongLong();
}

// An attachment that keeps one statement prepared and idle, in a transaction left open.
struct IdleAttachment {
    static constexpr const char* Sql = "SELECT 42 AS ANSWER FROM RDB$DATABASE";
    fb::Attachment attachment;
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<fb::Statement> statement;
    qint64 id = 0;

    explicit IdleAttachment(const ServerDb& db) : attachment(db.attach()) {
        id = connectionId(attachment);
        transaction = std::make_unique<fb::Transaction>(attachment);
        statement = std::make_unique<fb::Statement>(*transaction);
        statement->prepare(QString::fromLatin1(Sql));
        statement->execute();
        statement->fetch();
        statement->closeCursor();
    }
    ~IdleAttachment() {
        try {
            statement.reset();
            transaction.reset();
        } catch (...) {
        }
    }
};

// An attachment running a loop that lasts minutes, until it is cancelled or its attachment ends.
class LongStatement {
public:
    static constexpr const char* Sql = "EXECUTE BLOCK AS DECLARE i BIGINT = 0; "
                                       "BEGIN WHILE (i < 2000000000) DO i = i + 1; END";

    explicit LongStatement(const ServerDb& db) : m_attachment(db.attach()) {
        id = connectionId(m_attachment);
        m_thread = std::thread([this] {
            try {
                fb::Transaction tr(m_attachment);
                fb::Statement st(tr);
                st.prepare(QString::fromLatin1(Sql));
                m_started = true;
                st.execute();
                finish({}, false);
            } catch (const fb::Error& e) {
                finish(e.message(), e.isCancelled());
            }
        });
    }
    ~LongStatement() {
        if (!m_done) {
            try {
                m_attachment.cancelOperation();
            } catch (const fb::Error&) {
            }
        }
        m_thread.join();
    }
    // Waits until the statement ended; false on time-out.
    bool waitDone(int msecs = 20000) const {
        QElapsedTimer t;
        t.start();
        while (!m_done && t.elapsed() < msecs)
            QThread::msleep(20);
        return m_done;
    }
    bool done() const { return m_done; }
    bool started() const { return m_started; }
    QString error() const {
        std::lock_guard lock(m_mutex);
        return m_error;
    }
    bool cancelled() const { return m_cancelled; }

    qint64 id = 0;

private:
    void finish(const QString& error, bool cancelled) {
        {
            std::lock_guard lock(m_mutex);
            m_error = error;
        }
        m_cancelled = cancelled;
        m_done = true;
    }

    fb::Attachment m_attachment;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QString m_error;
    std::atomic_bool m_started{false};
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_done{false};
};

} // namespace qm::test
