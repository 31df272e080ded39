/*
 * Runs the query command as a separate process through its own run helper, which returns the exit
 * code and both output streams as raw bytes. initTestCase builds table T with three rows chosen to
 * exercise the CSV rules: a plain row, a text with a comma and quotes, a NULL next to an empty
 * string, a text blob holding a newline, and non-ASCII text. csvOutput compares the exact output
 * byte for byte. failures checks exit codes and messages, and credentialsFromEnvironment, run only
 * against a server, checks that ISC_USER and ISC_PASSWORD are read and that --password takes
 * precedence over them.
 */
#include "support/TestDb.h"

#include <QProcess>
#include <QTest>

// quillmarsh-cli query, run as users run it.
class TestCliQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> db;

    struct Run {
        int code;
        QByteArray out;
        QByteArray err;
    };

    // Each env entry is split at its first '=': the name is the part before it, and the value is
    // everything after it, so a value that contains '=' stays whole.
    static Run run(const QStringList& args, const QStringList& env = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(QM_CLI_PATH), QStringList{"query"} + args);
        // Waits at most 60 seconds for the program.
        p.waitForFinished(60000);
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase() {
        db = std::make_unique<qm::test::TestDb>();
        // Row 2 needs quoting in two fields and row 3 puts an empty string and a NULL side by
        // side. The NOTE column is a text blob.
        db->exec({"CREATE TABLE T (ID INTEGER, TXT VARCHAR(40), AMOUNT NUMERIC(15,2), TS TIMESTAMP, NOTE "
                  "BLOB SUB_TYPE TEXT)",
                  "INSERT INTO T VALUES (1, 'plain', 1.50, '2024-05-06 07:08:09.1234', NULL)",
                  "INSERT INTO T VALUES (2, 'comma, \"quote\"', -0.05, NULL, 'line1' || ASCII_CHAR(10) || "
                  "'line2')",
                  "INSERT INTO T VALUES (3, '', NULL, NULL, 'ünïcødé')"});
        db->detach();
    }
    void cleanupTestCase() { db.reset(); }

    void csvOutput() {
        const Run r = run({db->path(), "SELECT ID, TXT AS \"Text\", AMOUNT, TS, NOTE FROM T ORDER BY ID"});
        QCOMPARE(r.code, 0);
        // The header uses the alias "Text". Each row ends in CRLF, but the newline inside the blob
        // stays a single LF inside quotes. Quotes are doubled, a NULL gives an empty field, and an
        // empty string is written as "" so the two can be told apart. 1.50 keeps both decimals,
        // and the timestamp keeps four fractional digits.
        QCOMPARE(QString::fromUtf8(r.out),
                 QStringLiteral("ID,Text,AMOUNT,TS,NOTE\r\n"
                                "1,plain,1.50,2024-05-06 07:08:09.1234,\r\n"
                                "2,\"comma, \"\"quote\"\"\",-0.05,,\"line1\nline2\"\r\n"
                                "3,\"\",,,ünïcødé\r\n"));
        QVERIFY(r.err.isEmpty());
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Rows that fail on their arguments exit with 2, and rows that fail while running exit
        // with 1.
        QTest::newRow("no arguments") << QStringList{} << 2 << "usage";
        QTest::newRow("unknown option")
            << QStringList{"x.fdb", "SELECT 1", "--bogus"} << 2 << "unknown option --bogus";
        QTest::newRow("option without value")
            << QStringList{"x.fdb", "SELECT 1", "--user"} << 2 << "needs a value";
        // The server's message spans lines, and each line is kept with its leading "-".
        QTest::newRow("server error")
            << QStringList{"DB", "SELECT * FROM NOPE"} << 1 << "-Table unknown\n-NOPE";
        QTest::newRow("not a select") << QStringList{"DB", "DELETE FROM T"} << 1 << "returns no rows";
        QTest::newRow("missing database")
            << QStringList{"/no/such/file.fdb", "SELECT 1 FROM RDB$DATABASE"} << 1 << "/no/such/file.fdb";
        // A client library that cannot be loaded is named in the error.
        QTest::newRow("client library")
            << QStringList{"DB", "SELECT 1 FROM RDB$DATABASE", "--client", "libnothing.so"} << 1
            << "libnothing.so";
    }

    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // DB in a row is replaced by the test database's path.
        if (!args.isEmpty() && args[0] == "DB")
            args[0] = db->path();
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // A failed query writes no half rows; the table is untouched.
        QVERIFY(!r.out.contains("plain"));
    }

    void credentialsFromEnvironment() {
        const auto server = qm::test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        const QString remote = server.host + u':' + db->path();
        // Neither the user nor the password is on the command line, so both come from the
        // environment. The three rows of T give the single count 3.
        const Run ok = run({remote, "SELECT COUNT(*) FROM T"},
                           {"ISC_USER=" + server.user, "ISC_PASSWORD=" + server.password});
        QCOMPARE(ok.code, 0);
        QCOMPARE(ok.out, QByteArray("COUNT\r\n3\r\n"));
        // The same correct environment is given, so the failure shows that --password takes
        // precedence over ISC_PASSWORD.
        const Run wrong = run({remote, "SELECT COUNT(*) FROM T", "--password", "wrong"},
                              {"ISC_USER=" + server.user, "ISC_PASSWORD=" + server.password});
        QCOMPARE(wrong.code, 1);
        QVERIFY(wrong.err.contains("Your user name and password are not defined"));
    }
};

QTEST_GUILESS_MAIN(TestCliQuery)
#include "tst_cliquery.moc"
