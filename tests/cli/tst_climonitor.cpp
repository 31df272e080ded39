/*
 * Runs the monitor command as a child process against one server database that initTestCase
 * creates for the whole case; without a server every test is skipped. The user name goes on the
 * command line through credentials(), and the password reaches the program only through
 * ISC_PASSWORD in the child's environment, built by input(). attachmentsAndStatements holds an
 * IdleAttachment open so the CSV output has a known second attachment to check, first as the
 * attachment table alone and then with the statement table after it. failures checks the exit
 * code, the error text and that nothing reaches standard output.
 */
#include "monitor/MonitorFixtures.h"
#include "support/RunCli.h"

#include <QRegularExpression>
#include <QTest>

using qm::test::IdleAttachment;
using qm::test::runCli;

// quillmarsh-cli monitor against the local server, run as users run it.
class TestCliMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::ServerDb> db;

    // The user is passed as an option, while the password travels in the environment (see input),
    // so it never appears among the arguments.
    QStringList credentials() const { return {"--user", db->server().user}; }
    qm::test::CliInput input() const {
        qm::test::CliInput in;
        // Each environment entry is written as NAME=value.
        in.environment << "ISC_PASSWORD=" + db->server().password;
        return in;
    }

private Q_SLOTS:
    void initTestCase() {
        db = std::make_unique<qm::test::ServerDb>();
        // Skipping in initTestCase skips every test of the case, so the tests below may assume db
        // is usable.
        if (!db->available())
            QSKIP("no local server (QM_TEST_SERVER)");
    }
    void cleanupTestCase() { db.reset(); }

    void attachmentsAndStatements() {
        // The idle attachment stays open until the end of this function, so it appears in both
        // runs below, with its id in the first column and its statement IdleAttachment::Sql in the
        // statement table.
        IdleAttachment idle(*db);
        auto r = runCli(QStringList{"monitor", db->location()} + credentials(), input());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QStringList lines = r.out.split("\r\n");
        QCOMPARE(lines.takeLast(), QString()); // the last line ends like the others
        QCOMPARE(lines.value(0), "ATTACHMENT_ID,USER_NAME,ROLE_NAME,REMOTE_ADDRESS,REMOTE_PROCESS,REMOTE_PID,"
                                 "CLIENT_VERSION,CONNECTED_AT,STATE,CHARACTER_SET,OWN,READS,WRITES,FETCHES,"
                                 "MARKS,RECORD_READS,MEMORY_USED");
        // The header and then two rows.
        QCOMPARE(lines.size(), 3); // the idle attachment and the command's own
        const QString user = db->server().user.toUpper();
        // The pattern is anchored at the start of the line, so it matches the id in ATTACHMENT_ID
        // only, not the same digits in a later column.
        const QStringList idleRow = lines.filter(QRegularExpression(QStringLiteral("^%1,").arg(idle.id)));
        QCOMPARE(idleRow.size(), 1);
        // The first three columns are ATTACHMENT_ID, USER_NAME (the server user in upper case) and
        // ROLE_NAME, which is NONE when no role is used.
        QVERIFY2(idleRow[0].startsWith(QStringLiteral("%1,%2,NONE,").arg(idle.id).arg(user)),
                 qPrintable(idleRow[0]));
        // Counting from 0 in the header, column 10 is OWN: FALSE for the idle attachment, and
        // exactly one row, the command's own, holds TRUE.
        QCOMPARE(idleRow[0].split(',').value(10), "FALSE");
        QCOMPARE(lines.filter(",TRUE,").size(), 1);

        // With the statements: an empty line, then their table, the idle one with its text.
        r = runCli(QStringList{"monitor", db->location(), "--statements", "--plans"} + credentials(),
                   input());
        QCOMPARE(r.code, 0);
        // Splitting on two line ends in a row gives exactly two parts: the attachment table and
        // the statement table.
        const QStringList parts = r.out.split("\r\n\r\n");
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts[1].startsWith("STATEMENT_ID,ATTACHMENT_ID,TRANSACTION_ID,STATE,STARTED_AT,ELAPSED_MS,"
                                    "SQL_TEXT,EXPLAINED_PLAN,READS,"));
        QVERIFY2(parts[1].contains(QStringLiteral(",%1,").arg(idle.id)) &&
                     parts[1].contains(QStringLiteral(",IDLE,")) && parts[1].contains(IdleAttachment::Sql),
                 qPrintable(parts[1]));
        // A plan spans lines: it is quoted.
        QVERIFY(parts[1].contains("\"\nSelect Expression") || parts[1].contains("\"Select Expression"));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Usage errors exit with 2 and name the usage; a database that cannot be opened exits with
        // 1 and names its path.
        QTest::newRow("no database") << QStringList{} << 2 << "usage";
        QTest::newRow("two databases") << QStringList{"a.fdb", "b.fdb"} << 2 << "usage";
        QTest::newRow("unknown option") << QStringList{"DB", "--bogus"} << 2 << "unknown option --bogus";
        QTest::newRow("missing database")
            << QStringList{"localhost:/no/such/file.fdb"} << 1 << "/no/such/file.fdb";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The word DB in a row is replaced by the server location, which is known only after
        // initTestCase.
        if (!args.isEmpty() && args[0] == "DB")
            args[0] = db->location();
        // The credentials are added even to rows that fail on their arguments, so those rows fail
        // for their own reason and not for missing credentials.
        const auto r = runCli(QStringList{"monitor"} + args + credentials(), input());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliMonitor)
#include "tst_climonitor.moc"
