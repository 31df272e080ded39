#include "support/TestDb.h"

#include "fb/Error.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace qm::test {

std::unique_ptr<QTemporaryDir> makeTempDir() {
    const QString base = qEnvironmentVariable("QM_TEST_TMP");
    std::unique_ptr<QTemporaryDir> dir;
    if (!base.isEmpty()) {
        QDir().mkpath(base);
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/qm-XXXXXX"));
    } else {
        dir = std::make_unique<QTemporaryDir>();
    }
    if (!dir->isValid())
        throw fb::Error(QStringLiteral("Cannot create a temporary folder: %1").arg(dir->errorString()));
    // The server may run as another user: let it create and open files here.
    QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7777));
    return dir;
}

TestDb::TestDb(const QString& name, const QString& defaultCharset) : m_dir(makeTempDir()) {
    m_path = m_dir->filePath(name);
    fb::CreateParams create;
    create.connect = params();
    create.defaultCharset = defaultCharset;
    m_attachment = fb::Attachment::create(create);
}

TestDb::~TestDb() {
    try {
        if (m_attachment.isAttached())
            m_attachment.drop();
    } catch (const fb::Error&) {
        // The folder goes away with the object all the same.
    }
}

fb::ConnectParams TestDb::params() const {
    fb::ConnectParams p;
    p.database = m_path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

void TestDb::exec(const QStringList& statements) {
    if (!m_attachment.isAttached())
        m_attachment = fb::Attachment::attach(params());
    // Each statement is committed on its own, so that a table created by one is usable by the next.
    for (const QString& sql : statements) {
        fb::Transaction tr(m_attachment);
        tr.executeImmediate(sql);
        tr.commit();
    }
}

void TestDb::detach() {
    m_attachment.detach();
}

TestServer TestServer::fromEnvironment() {
    return TestServer{qEnvironmentVariable("QM_TEST_SERVER"), qEnvironmentVariable("QM_TEST_USER", "SYSDBA"),
                      qEnvironmentVariable("QM_TEST_PASSWORD")};
}

} // namespace qm::test
