#pragma once

#include "core/DatabaseConnection.h"
#include "core/TItemKind.h"
#include "ddl/TfrmExecuteScript.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "widgets/Ask.h"

#include <QStringList>
#include <memory>

namespace qm::test {

// What the window tests of this folder share: a throw-away database built from a schema and opened as
// the explorer opens it, a window host, and a hand on the user's answers (every question is recorded
// and answered with `m_answer`).
class WindowFixture {
protected:
    void openFixture(const QStringList& schema) {
        m_db = std::make_unique<TestDb>();
        if (!schema.isEmpty())
            m_db->exec(schema);
        m_db->detach();
        m_connection = std::make_shared<core::DatabaseConnection>(
            core::ConnectionValues{m_db->path(), {}, "SYSDBA", {}, {}, {}});
        m_connection->connect();
        m_host = std::make_unique<TestHost>();
        m_asked.clear();
        m_answer = true;
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r.text;
            return widgets::Ask::Answer{m_answer, {}};
        });
    }

    void closeFixture() {
        widgets::Ask::setHandler({});
        ddl::setDdlRunner({});
        m_host.reset();
        m_connection.reset();
        m_db.reset();
    }

    // The explorer's record of an object (or of a category, with no name) of the database.
    core::TItemKind fixtureRecord(const QString& kind, const QString& object, int32_t serial) const {
        core::TItemKind r;
        r.Kind = kind;
        r.ObjectName = object;
        r.DatabaseName = m_db->path();
        r.ConnectionName = "Teste";
        r.UserName = "SYSDBA";
        r.DatabaseSerial = serial;
        r.Database = m_connection;
        return r;
    }

    std::unique_ptr<TestDb> m_db;
    std::shared_ptr<core::DatabaseConnection> m_connection;
    std::unique_ptr<TestHost> m_host;
    QStringList m_asked;
    bool m_answer = true;
};

} // namespace qm::test
