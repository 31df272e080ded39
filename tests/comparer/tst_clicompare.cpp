// quillmarsh-cli compare, run as users run it: output, exit codes, --without and --commit.
#include "support/TestDb.h"

#include <QProcess>
#include <QTest>

// Runs the compare command as a child process on two databases built once. The master has a grant,
// a sequence increment of 5, a function, a package and two database-level triggers that the target
// lacks, so a plain comparison exits with 3.
class tst_CliCompare : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> master;
    std::unique_ptr<qm::test::TestDb> target;

    struct Run {
        int code;
        QString out;
        QString err;
    };

    // Prepends "compare" to the arguments and waits up to two minutes. No standard input is
    // written.
    static Run run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(QM_CLI_PATH), QStringList{"compare"} + args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        master = std::make_unique<qm::test::TestDb>(QStringLiteral("master.fdb"));
        target = std::make_unique<qm::test::TestDb>(QStringLiteral("target.fdb"));
        // Both databases have T, role R and sequence S. The master adds each object kind that
        // differences() and the --without list expect in the script.
        master->exec({"CREATE TABLE T (A INTEGER)", "CREATE ROLE R", "GRANT SELECT ON T TO R",
                      "CREATE SEQUENCE S INCREMENT BY 5",
                      "CREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END",
                      "CREATE PACKAGE PK AS BEGIN PROCEDURE NOTHING; END",
                      "CREATE TRIGGER TR_CONNECT ON CONNECT AS BEGIN END",
                      "CREATE TRIGGER TR_DDL BEFORE CREATE TABLE AS BEGIN END"});
        target->exec({"CREATE TABLE T (A INTEGER)", "CREATE ROLE R", "CREATE SEQUENCE S"});
        master->detach();
        target->detach();
    }
    void cleanupTestCase() {
        master.reset();
        target.reset();
    }

    void differences() {
        const Run r = run({master->path(), target->path()});
        // 3 means differences were found, and standard error must stay empty for a successful
        // comparison.
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.startsWith(QStringLiteral("/* Server version: ")));
        // Lines end with CRLF and PSQL bodies end with the ^ terminator. Without --commit the
        // script relies on SET AUTODDL ON and holds no COMMIT WORK.
        QVERIFY(r.out.contains(QStringLiteral("SET AUTODDL ON;\r\n")));
        QVERIFY(r.out.contains(QStringLiteral("GRANT SELECT ON T TO R;\r\n")));
        QVERIFY(r.out.contains(QStringLiteral("ALTER SEQUENCE S INCREMENT BY 5;\r\n")));
        QVERIFY(r.out.contains(
            QStringLiteral("CREATE FUNCTION F\r\nRETURNS INTEGER AS\r\nBEGIN RETURN 1; END^")));
        QVERIFY(r.out.contains(QStringLiteral("CREATE PACKAGE PK AS\r\nBEGIN PROCEDURE NOTHING; END^")));
        QVERIFY(r.out.contains(QStringLiteral("CREATE TRIGGER TR_CONNECT\r\nACTIVE ON CONNECT POSITION 0 ")));
        QVERIFY(r.out.contains(
            QStringLiteral("CREATE TRIGGER TR_DDL\r\nACTIVE BEFORE CREATE TABLE POSITION 0 ")));
        QVERIFY(!r.out.contains(QStringLiteral("COMMIT WORK")));
    }

    void withoutTheDifferingKindsNothingDiffers() {
        // One --without per differing kind, seven in all. With every one excluded nothing differs:
        // the exit code is 0 and the script ends right after its SET AUTODDL ON.
        const Run r = run({master->path(), target->path(), "--without", "coGrant", "--without", "coRole",
                           "--without", "coSequenceIncrement", "--without", "coPsqlFunction", "--without",
                           "coPackage", "--without", "coDatabaseTrigger", "--without", "coDdlTrigger"});
        QCOMPARE(r.code, 0);
        QVERIFY(!r.out.contains(QStringLiteral("GRANT")));
        QVERIFY(!r.out.contains(QStringLiteral("INCREMENT")));
        QVERIFY(!r.out.contains(QStringLiteral("FUNCTION")));
        QVERIFY(!r.out.contains(QStringLiteral("PACKAGE")));
        QVERIFY(!r.out.contains(QStringLiteral("TRIGGER")));
        QVERIFY(r.out.trimmed().endsWith(QStringLiteral("SET AUTODDL ON;")));
    }

    void commitAfterEachStatement() {
        // --commit still finds the same differences (code 3), but drops SET AUTODDL ON and puts
        // COMMIT WORK after each statement.
        const Run r = run({master->path(), target->path(), "--commit"});
        QCOMPARE(r.code, 3);
        QVERIFY(!r.out.contains(QStringLiteral("SET AUTODDL ON")));
        QVERIFY(r.out.contains(QStringLiteral("GRANT SELECT ON T TO R;\r\nCOMMIT WORK;\r\n")));
    }

    // The master through the server with its password, the target embedded without one.
    void remoteMaster() {
        const auto server = qm::test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        const QString remote = server.host + u':' + master->path();
        // The target's empty password is passed explicitly and appears in the script's CONNECT
        // line as PASSWORD ''.
        const Run r = run({remote, target->path(), "--user", server.user, "--password", server.password,
                           "--target-user", "SYSDBA", "--target-password", ""});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.out.contains(QStringLiteral("GRANT SELECT ON T TO R;")), qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("CONNECT '") + target->path() +
                               QStringLiteral("' USER 'SYSDBA' PASSWORD ''")));
        // A wrong master password means the master cannot be opened: code 1, and no script at all
        // on standard output.
        const Run wrong = run({remote, target->path(), "--user", server.user, "--password", "wrong"});
        QCOMPARE(wrong.code, 1);
        QVERIFY(wrong.out.isEmpty());
    }

    // A difference the script can only name in a comment (a narrower type) is still a difference.
    void differenceInCommentsOnly() {
        qm::test::TestDb narrow(QStringLiteral("narrow.fdb"));
        qm::test::TestDb wide(QStringLiteral("wide.fdb"));
        // Narrowing VARCHAR(30) to 10 and BIGINT to INTEGER is written only inside comments, yet
        // the exit code still reports differences.
        narrow.exec({"CREATE TABLE T (A VARCHAR(10), B INTEGER)"});
        wide.exec({"CREATE TABLE T (A VARCHAR(30), B BIGINT)"});
        narrow.detach();
        wide.detach();
        const Run r = run({narrow.path(), wide.path()});
        QCOMPARE(r.code, 3);
        QVERIFY(r.out.contains(QStringLiteral(
            "/* DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN A TYPE VARCHAR(10) */")));
        QVERIFY(r.out.contains(QStringLiteral("ALTER TABLE T ALTER COLUMN B TYPE INTEGER */")));
    }

    // Usage errors exit with 2. A database that cannot be opened exits with 1, and its path
    // appears in the message.
    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << QStringList{} << 2 << "usage";
        QTest::newRow("one database") << QStringList{"a.fdb"} << 2 << "usage";
        // The message lists the valid kinds. This row checks how the list starts, and "kinds
        // listed" checks how it ends, including the trailing line break.
        QTest::newRow("unknown kind") << QStringList{"a.fdb", "b.fdb", "--without", "coNothing"} << 2
                                      << "unknown object kind \"coNothing\"; the kinds are coDomain, "
                                         "coFunction";
        QTest::newRow("kinds listed") << QStringList{"a.fdb", "b.fdb", "--without", "x"} << 2
                                      << "coPsqlFunction, coDatabaseTrigger, coDdlTrigger\n";
        QTest::newRow("unknown option") << QStringList{"a.fdb", "b.fdb", "--bogus"} << 2 << "--bogus";
        QTest::newRow("missing database")
            << QStringList{"/nonexistent/m.fdb", "/nonexistent/t.fdb"} << 1 << "/nonexistent/m.fdb";
    }
    // Every failure must also leave standard output empty, so no partial script is printed.
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CliCompare)
#include "tst_clicompare.moc"
