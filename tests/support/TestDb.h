#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qm::test {

// A throw-away database on the embedded engine, in a temporary folder that goes with the object.
// The folder is below QM_TEST_TMP when it is set (the test script makes it writable for the server).
class TestDb {
public:
    explicit TestDb(const QString& name = QStringLiteral("test.fdb"),
                    const QString& defaultCharset = QStringLiteral("UTF8"));
    ~TestDb();

    const QString& path() const { return m_path; }
    fb::ConnectParams params() const;
    fb::Attachment& attachment() { return m_attachment; }
    // Runs the statements, one per entry, each in a transaction of its own that it commits.
    void exec(const QStringList& statements);
    // Detaches, so that another attachment (or the server) may open the file alone.
    void detach();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    fb::Attachment m_attachment;
};

// The local server the remote tests use, from QM_TEST_SERVER / QM_TEST_USER / QM_TEST_PASSWORD.
struct TestServer {
    QString host;
    QString user;
    QString password;
    bool available() const { return !host.isEmpty(); }
    static TestServer fromEnvironment();
};

// A temporary folder for test files, below QM_TEST_TMP when set, writable by the server.
std::unique_ptr<QTemporaryDir> makeTempDir();

} // namespace qm::test
