#pragma once

// What the grant manager's tests share: a schema with every kind of object and grantee, and the
// privileges a database holds as RDB$USER_PRIVILEGES tells them, read on an attachment of its own.

#include "core/ConnectionValues.h"
#include "core/Identifiers.h"
#include "ddl/DdlRun.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QStringList>

namespace qm::test::grants {

// Objects of every kind the matrix lists, and grantees of every kind.
inline QStringList schema() {
    return {
        QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER, NOME VARCHAR(20))"),
        QStringLiteral("CREATE TABLE \"Pedidos\" (ID INTEGER)"),
        QStringLiteral("CREATE TABLE \"ORDER\" (ID INTEGER)"),
        QStringLiteral("CREATE VIEW V_CLI AS SELECT ID FROM CLIENTES"),
        QStringLiteral("CREATE PROCEDURE CALC RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END"),
        QStringLiteral("CREATE FUNCTION F_DOBRO (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A * 2; END"),
        QStringLiteral(
            "CREATE PACKAGE PK_UTIL AS BEGIN PROCEDURE P_INNER; FUNCTION F_INNER RETURNS INTEGER; END"),
        QStringLiteral("CREATE PACKAGE BODY PK_UTIL AS BEGIN PROCEDURE P_INNER AS BEGIN END "
                       "FUNCTION F_INNER RETURNS INTEGER AS BEGIN RETURN 1; END END"),
        QStringLiteral("CREATE TRIGGER TR_CLI FOR CLIENTES BEFORE INSERT AS BEGIN END"),
        QStringLiteral("CREATE ROLE VENDAS"),
        // A role with the name of a user: the two are different grantees.
        QStringLiteral("CREATE ROLE JOE"),
    };
}

// The objects of the schema as the matrix lists them: "name:group".
inline QStringList schemaObjects() {
    return {"CALC:2", "CLIENTES:1", "F_DOBRO:4", "ORDER:1", "PK_UTIL:5", "Pedidos:1", "V_CLI:3"};
}

// Grants to users, roles, views, triggers, procedures, functions and packages, with and without the
// grant option, a column privilege, and a privilege given twice by two grantors (the second as
// QMBOSS, see bossGrants).
inline QStringList grants() {
    return {
        QStringLiteral("GRANT SELECT ON CLIENTES TO USER JOE WITH GRANT OPTION"),
        QStringLiteral("GRANT INSERT ON CLIENTES TO USER JOE"),
        QStringLiteral("GRANT UPDATE (NOME) ON CLIENTES TO USER JOE"),
        QStringLiteral("GRANT SELECT ON \"Pedidos\" TO USER JOE"),
        QStringLiteral("GRANT SELECT ON \"Pedidos\" TO QMBOSS WITH GRANT OPTION"),
        QStringLiteral("GRANT SELECT ON V_CLI TO ROLE JOE"),
        QStringLiteral("GRANT DELETE ON \"ORDER\" TO VENDAS WITH GRANT OPTION"),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE CALC TO VENDAS"),
        QStringLiteral("GRANT EXECUTE ON FUNCTION F_DOBRO TO USER JOE WITH GRANT OPTION"),
        QStringLiteral("GRANT EXECUTE ON PACKAGE PK_UTIL TO USER JOE"),
        QStringLiteral("GRANT SELECT ON CLIENTES TO VIEW V_CLI"),
        QStringLiteral("GRANT SELECT, INSERT ON CLIENTES TO TRIGGER TR_CLI"),
        QStringLiteral("GRANT REFERENCES ON V_CLI TO PROCEDURE CALC"),
        QStringLiteral("GRANT SELECT ON \"Pedidos\" TO FUNCTION F_DOBRO"),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE CALC TO PACKAGE PK_UTIL"),
        QStringLiteral("GRANT UPDATE ON \"ORDER\" TO PACKAGE PK_UTIL"),
    };
}
// Run as QMBOSS: the same privilege again, now with the grant option.
inline QStringList bossGrants() {
    return {QStringLiteral("GRANT SELECT ON \"Pedidos\" TO USER JOE WITH GRANT OPTION")};
}

// Runs statements on an attachment of its own, each committed.
inline void exec(const fb::ConnectParams& params, const QStringList& statements) {
    fb::Attachment attachment = fb::Attachment::attach(params);
    for (const QString& sql : statements) {
        fb::Transaction tr(attachment);
        tr.executeImmediate(sql);
        tr.commit();
    }
    attachment.detach();
}

// Rows of a query on an attachment of its own, "a|b|c".
inline QStringList rows(const fb::ConnectParams& params, const QString& sql,
                        const std::vector<fb::Value>& values = {}) {
    fb::Attachment attachment = fb::Attachment::attach(params);
    QStringList list;
    {
        fb::Transaction tr(attachment);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute(values);
        while (st.fetch()) {
            QStringList cells;
            for (const fb::Value& v : st.row())
                cells << v.toString().trimmed();
            list << cells.join(u'|');
        }
    }
    attachment.detach();
    return list;
}

// What a grantee holds on whole objects: "OBJECT:letter:option" sorted, one per row of
// RDB$USER_PRIVILEGES.
inline QStringList held(const fb::ConnectParams& params, const QString& grantee, int userType) {
    QStringList list =
        rows(params,
             QStringLiteral("SELECT RDB$RELATION_NAME, RDB$PRIVILEGE, COALESCE(RDB$GRANT_OPTION, 0) "
                            "FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND RDB$USER_TYPE = ? "
                            "AND RDB$FIELD_NAME IS NULL"),
             {fb::Value(grantee), fb::Value(userType)});
    for (QString& row : list)
        row.replace(u'|', u':');
    list.sort();
    return list;
}

// The local server of the remote tests, as connection values for a database path.
inline core::ConnectionValues serverTarget(const QString& path, const TestServer& server) {
    core::ConnectionValues v;
    v.databasePath = path;
    v.serverName = server.host;
    v.userName = server.user;
    v.password = server.password;
    return v;
}

// A user of the local server for one test, dropped when the object goes.
class ServerUser {
public:
    ServerUser(const core::ConnectionValues& admin, const QString& password)
        : m_admin(admin), m_name(QStringLiteral("QM_I21_%1")
                                     .arg(QRandomGenerator::global()->bounded(1u << 30), 0, 16)
                                     .toUpper()) {
        QString error;
        if (!ddl::runAndCommit(admin,
                               QStringLiteral("CREATE USER ") + m_name + QStringLiteral(" PASSWORD ") +
                                   core::quoteString(password),
                               false, &error))
            throw fb::Error(error);
    }
    ~ServerUser() { drop(m_name); }
    const QString& name() const { return m_name; }
    // Drops a user of that name if there is one.
    void drop(const QString& name) const {
        ddl::runAndCommit(m_admin, QStringLiteral("DROP USER ") + core::quoteIdentifier(name), false);
    }
    ServerUser(const ServerUser&) = delete;
    ServerUser& operator=(const ServerUser&) = delete;

private:
    core::ConnectionValues m_admin;
    QString m_name;
};

} // namespace qm::test::grants
