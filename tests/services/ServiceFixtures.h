#pragma once

// Databases for the backup, restore and create tests, made on the embedded engine or through the local
// server (QM_TEST_SERVER), in folders the server may write.
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "services/ServiceTarget.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <optional>

namespace qm::test {

// Where the test's databases are opened: the embedded engine (no server) or the local server.
struct Place {
    QString server;
    QString user = QStringLiteral("SYSDBA");
    QString password;

    bool remote() const { return !server.isEmpty(); }
    QString location(const QString& path) const { return remote() ? server + u':' + path : path; }
    services::Credentials credentials() const { return {user, password, {}}; }
    fb::ConnectParams params(const QString& path) const {
        fb::ConnectParams p;
        p.database = location(path);
        p.user = user;
        p.password = password;
        return p;
    }
    QStringList cliCredentials() const {
        QStringList words{QStringLiteral("--user"), user};
        if (!password.isEmpty())
            words << QStringLiteral("--password") << password;
        return words;
    }

    static Place embedded() { return {}; }
    // The local server, when the tests have one.
    static std::optional<Place> local() {
        const TestServer s = TestServer::fromEnvironment();
        if (!s.available())
            return std::nullopt;
        return Place{s.host, s.user, s.password};
    }
};

// Forced writes off, so that filling a database does not wait for the disk at every page.
inline void writeAsync(const Place& place, const QString& path) {
    QStringList args{QStringLiteral("-user"), place.user};
    if (!place.password.isEmpty())
        args << QStringLiteral("-password") << place.password;
    args << QStringLiteral("-write") << QStringLiteral("async") << place.location(path);
    QProcess::execute(QStringLiteral("gfix"), args);
}

// A new database (page size 8192, UTF8) with the statements run in it, each committed.
inline void makeDatabase(const Place& place, const QString& path, const QStringList& statements) {
    fb::CreateParams create;
    create.connect = place.params(path);
    create.defaultCharset = QStringLiteral("UTF8");
    fb::Attachment::create(create).detach();
    writeAsync(place, path);
    fb::Attachment a = fb::Attachment::attach(place.params(path));
    for (const QString& sql : statements) {
        fb::Transaction tr(a);
        tr.executeImmediate(sql);
        tr.commit();
    }
    a.detach();
}

// ITEMS: 50 rows of integers, UTF-8 texts, NUMERIC and text blobs (some NULL), with a CHECK, a
// generator and an index.
inline void makeItemsDatabase(const Place& place, const QString& path,
                              const QString& mark = QStringLiteral("a")) {
    makeDatabase(place, path,
                 {QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                                 "PRICE NUMERIC(15,2) CHECK (PRICE >= 0), NOTE BLOB SUB_TYPE TEXT)"),
                  QStringLiteral("CREATE INDEX IX_ITEMS_NAME ON ITEMS (NAME)"),
                  QStringLiteral("CREATE SEQUENCE G_ITEMS START WITH 7"),
                  QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN "
                                 "INSERT INTO ITEMS VALUES (:I, 'nome ç %1 ' || :I, :I * 10.01, "
                                 "IIF(MOD(:I, 10) = 0, 'nota ' || :I, NULL)); I = I + 1; END END")
                      .arg(mark)});
}

// The rows of ITEMS, one text per row.
inline QStringList itemRows(const Place& place, const QString& path) {
    fb::Attachment a = fb::Attachment::attach(place.params(path));
    QStringList out;
    {
        fb::Transaction tr(a);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT ID, NAME, PRICE, NOTE FROM ITEMS ORDER BY ID"));
        st.execute();
        while (st.fetch()) {
            QStringList fields;
            for (const fb::Value& v : st.row())
                fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << fields.join(u'|');
        }
    }
    a.detach();
    return out;
}

// A database whose backup and restore take seconds: BULK with many narrow rows.
inline void makeBulkDatabase(const Place& place, const QString& path, int rows = 500000) {
    makeDatabase(place, path,
                 {QStringLiteral("CREATE TABLE BULK (ID INTEGER NOT NULL, N INTEGER)"),
                  QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                 "INSERT INTO BULK VALUES (:I, :I); I = I + 1; END END")
                      .arg(rows)});
}

// The files of a folder that a restore leaves behind when it does not clean up.
inline QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.restore-*.tmp")}, QDir::Files);
}

} // namespace qm::test
