/*
 * Tests the service manager and attachments over TCP. The database is filled and its rows rendered
 * as text, then backed up, restored under another name and page size, and rendered again for
 * comparison. The same helper serves the embedded and the remote server; the remote slots are
 * skipped when QM_TEST_SERVER is not set. A missing backup, a wrong password and an unreachable
 * server must each raise an Error whose message names the problem.
 */
#include "fb/Error.h"
#include "fb/Service.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QTest>

using namespace fb;

// Backup and restore through the service manager, in this process (embedded) and through the local
// server; attachments over TCP.
class TestService : public QObject {
    Q_OBJECT

    static QStringList rows(const ConnectParams& params) {
        // Opens its own attachment and renders each row as fields joined by "|", with NULL as
        // "<null>", so two databases compare as plain string lists.
        Attachment a = Attachment::attach(params);
        Transaction tr(a);
        Statement st(tr);
        st.prepare("SELECT ID, NAME, PRICE, NOTE FROM ITEMS ORDER BY ID");
        st.execute();
        QStringList out;
        while (st.fetch()) {
            QStringList fields;
            for (const Value& v : st.row())
                fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << fields.join(u'|');
        }
        return out;
    }

    static void fill(Attachment& a) {
        Transaction tr(a);
        tr.executeImmediate("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                            "PRICE NUMERIC(15,2), NOTE BLOB SUB_TYPE TEXT)");
        // The table is committed before the inserts use it; the same Transaction object then
        // serves the inserts.
        tr.commit();
        Statement ins(tr);
        ins.prepare("INSERT INTO ITEMS VALUES (?, ?, ?, ?)");
        // "ç" checks that UTF8 text survives the round trip, and NOTE is set only when i is a
        // multiple of 10, which gives 5 notes and 45 NULLs; price 3 is 3003 × 10^-2 = 30.03.
        for (int i = 1; i <= 50; ++i)
            ins.execute({i, QStringLiteral("nome ç %1").arg(i), Decimal{i * 1001, -2},
                         i % 10 ? Value() : Value(QStringLiteral("nota %1").arg(i))});
        tr.commit();
    }

    // Backs up and restores the database, then compares rows; server empty means embedded.
    void backupRestore(const QString& server, const QString& user, const QString& password) {
        auto dir = qm::test::makeTempDir();
        // The attachment paths get a "host:" prefix, while the service is given bare file paths
        // because it already knows the server.
        const QString prefix = server.isEmpty() ? QString() : server + u':';
        CreateParams create;
        create.connect.database = prefix + dir->filePath("source.fdb");
        create.connect.user = user;
        create.connect.password = password;
        create.defaultCharset = "UTF8";
        {
            // The scope closes the attachment before the backup runs.
            Attachment a = Attachment::create(create);
            fill(a);
        }
        const QStringList before = rows(create.connect);
        QCOMPARE(before.size(), 50);

        Service service({server, user, password, {}});
        QStringList report;
        // The true flag with the callback collects each verbose line of the report, and the checks
        // expect more than 10 lines that mention ITEMS.
        service.backup(dir->filePath("source.fdb"), dir->filePath("copy.fbk"), isc_spb_bkp_no_garbage_collect,
                       true, [&report](const QString& line) { report << line; });
        QVERIFY2(report.size() > 10, qPrintable(report.join('\n')));
        QVERIFY(report.join('\n').contains(QLatin1String("ITEMS")));

        report.clear();
        // The restore uses page size 4096, which differs from the source, so the later checks can
        // tell that the option took effect.
        service.restore(dir->filePath("copy.fbk"), dir->filePath("restored.fdb"),
                        isc_spb_res_create | isc_spb_res_no_validity, 4096, true,
                        [&report](const QString& line) { report << line; });
        QVERIFY(!report.isEmpty());

        ConnectParams restored = create.connect;
        restored.database = prefix + dir->filePath("restored.fdb");
        QCOMPARE(rows(restored), before);
        {
            Attachment a = Attachment::attach(restored);
            QCOMPARE(a.info().pageSize, 4096);
        }
        const QStringList header = service.statisticsHeader(dir->filePath("restored.fdb"));
        QVERIFY2(header.join('\n').contains(QRegularExpression("Page size\\s+4096")),
                 qPrintable(header.join('\n')));

        // A missing backup file is the server's error, not a silent success.
        try {
            service.restore(dir->filePath("missing.fbk"), dir->filePath("other.fdb"), isc_spb_res_create, 0,
                            true, {});
            QFAIL("restoring a missing file must fail");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("missing.fbk")), qPrintable(e.message()));
        }
        // Both databases are dropped so that the temporary directory holds no attached files.
        Attachment::attach(restored).drop();
        Attachment::attach(create.connect).drop();
    }

private Q_SLOTS:
    // An empty server name means embedded, so SYSDBA needs no password.
    void embeddedBackupRestore() { backupRestore({}, "SYSDBA", {}); }

    void remoteBackupRestore() {
        const auto server = qm::test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        backupRestore(server.host, server.user, server.password);
    }

    void remoteAttachment() {
        const auto server = qm::test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        auto dir = qm::test::makeTempDir();
        CreateParams create;
        create.connect = {server.host + u':' + dir->filePath("remote.fdb"), server.user, server.password};
        Attachment a = Attachment::create(create);
        Transaction tr(a);
        Statement st(tr);
        st.prepare(
            "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        st.execute();
        QVERIFY(st.fetch());
        // A remote protocol starting with "TCP" shows that the attachment went over the network
        // rather than in-process.
        QVERIFY(st.value(0).toString().startsWith(QLatin1String("TCP")));
        QVERIFY(a.info().serverVersion.contains(QLatin1String("Firebird")));
        tr.commit();

        ConnectParams wrong = create.connect;
        wrong.password = "definitely-wrong";
        try {
            Attachment::attach(wrong);
            QFAIL("a wrong password must fail");
        } catch (const Error& e) {
            // A wrong password must give the exact login message together with isc_login.
            QCOMPARE(e.message(),
                     QStringLiteral("Your user name and password are not defined. Ask your database "
                                    "administrator to set up a Firebird login."));
            QCOMPARE(e.gdsCode(), long(isc_login));
        }
        a.drop();
    }

    void serverDown() {
        // The host/port form targets port 3999 on the loopback address, where the test expects no
        // server to listen; the error must name the host.
        ConnectParams p{QStringLiteral("127.0.0.1/3999:/tmp/none.fdb"), "SYSDBA", "x"};
        try {
            Attachment::attach(p);
            QFAIL("no server listens there");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("127.0.0.1")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
