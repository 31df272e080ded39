// quillmarsh-cli verify and compare --verify, run as users run them: each script is proved on a copy of
// the target, whose file must come out byte for byte as it went in, with nothing left in the temporary
// folder.
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

// Each test starts quillmarsh-cli as a child process against the master and target built once in
// initTestCase. Most tests then check two things: the target's SHA-256 digest is unchanged, and
// the program's temporary folder is empty afterwards.
class tst_CliVerify : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> master;
    std::unique_ptr<qm::test::TestDb> target;
    // Made in initTestCase before the databases. run() points TMPDIR at it, so anything the
    // program leaves behind shows up in leftInTemp().
    std::unique_ptr<QTemporaryDir> temp; // the program's temporary folder

    // Exit code and the two captured streams of one finished run, decoded as UTF-8.
    struct Run {
        int code;
        QString out;
        QString err;
    };

    // Starts the program with TMPDIR set to this test's folder and waits up to three minutes. An
    // empty input still opens and closes standard input, so a script named "-" reads as empty.
    Run run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp->path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QM_CLI_PATH), args);
        p.write(input);
        // Closing the write channel is what lets a program reading "-" see the end of the script.
        p.closeWriteChannel();
        p.waitForFinished(180000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Hashes the whole file in memory. A file that cannot be opened yields an empty array, so a
    // result is only meaningful against a digest taken the same way.
    static QByteArray digest(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Lists every entry except "." and "..", hidden ones included. Any file or folder the program
    // leaves behind therefore makes a comparison with an empty list fail.
    QStringList leftInTemp() const {
        return QDir(temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    // The temporary folder comes first because run() needs it. The master gains column C and table
    // NEWT. The target keeps column B, which holds one non-null value in its two rows, and table
    // OLD with three rows; these give the data-loss figures the rows below expect. Both databases
    // are detached before any test runs the program.
    void initTestCase() {
        temp = qm::test::makeTempDir();
        master = std::make_unique<qm::test::TestDb>(QStringLiteral("master.fdb"));
        target = std::make_unique<qm::test::TestDb>(QStringLiteral("target.fdb"));
        master->exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20), C INTEGER)",
                      "CREATE TABLE NEWT (X INTEGER)"});
        target->exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20), B VARCHAR(10))",
                      "CREATE TABLE OLD (X INTEGER)", "INSERT INTO T VALUES (1, 'x', 'kept')",
                      "INSERT INTO T VALUES (2, 'y', NULL)", "INSERT INTO OLD VALUES (1)",
                      "INSERT INTO OLD VALUES (2)", "INSERT INTO OLD VALUES (3)"});
        master->detach();
        target->detach();
    }
    void cleanupTestCase() {
        master.reset();
        target.reset();
    }

    // Scripts as a user may hand them over: the report names what went wrong, and the target is only read.
    void verifyScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("reported");
        const QString clean = QStringLiteral("CREATE TABLE NEWT (X INTEGER);\nALTER TABLE T ADD C INTEGER;\n"
                                             "ALTER TABLE T DROP B;\nDROP TABLE OLD;\n");
        // T keeps its 2 rows. B held 'kept' in row 1 and NULL in row 2, so 1 value is reported
        // lost, and OLD goes with its 3 rows.
        QTest::newRow("applies cleanly, with the data it loses")
            << clean << 0
            << QStringList{"Copy of the target: file copy",
                           "Statements run: 4, errors: 0",
                           "Differences remaining: 0",
                           "isql-fb -x: the copy's extract is the master's",
                           "Table T: 2 rows -> 2\n    DATA LOSS: column B dropped with 1 values",
                           "Table OLD: 3 rows, dropped\n    DATA LOSS: table dropped with 3 rows",
                           "Verification passed"};
        // Rows a script deletes are lost data, not a difference in structure.
        QTest::newRow("rows deleted")
            << clean + QStringLiteral("DELETE FROM T WHERE ID = 2;\n") << 0
            << QStringList{"Table T: 2 rows -> 1\n    DATA LOSS: 1 rows gone", "Verification passed"};
        // Exit code 4 although no difference remains: one of the five statements failed, and that
        // alone fails the verification.
        QTest::newRow("refused statement")
            << QStringLiteral("CREATE TABLE NEWT (X INTEGER);\nALTER TABLE NOSUCH ADD Z INTEGER;\n"
                              "ALTER TABLE T ADD C INTEGER;\nALTER TABLE T DROP B;\nDROP TABLE OLD;\n")
            << 4
            << QStringList{"Statements run: 5, errors: 1", "Error in: ALTER TABLE NOSUCH ADD Z INTEGER\n",
                           "Table NOSUCH does not exist", "Differences remaining: 0", "Verification FAILED"};
        // Its CONNECT names the target itself: it must reach the copy only.
        QTest::newRow("leaves a difference")
            << QStringLiteral("CONNECT '%1' USER 'SYSDBA' PASSWORD '';\nALTER TABLE T ADD C INTEGER;\n")
                   .arg(target->path())
            << 4 << QStringList{"Statements run: 1, errors: 0",         "Differences remaining: 3",
                                "    CREATE TABLE NEWT ( X INTEGER)",   "    ALTER TABLE T DROP B",
                                "    - CREATE TABLE NEWT (X INTEGER);", "Verification FAILED"};
        // Refused with code 4 before anything runs; verifyScript then checks that target.fdb.new
        // was not created.
        QTest::newRow("creates a database")
            << QStringLiteral("CREATE DATABASE '%1.new';\n").arg(target->path()) << 4
            << QStringList{"not run: a verified script does not create databases"};
    }
    // The digest taken before the run lets the check after it prove that only a copy was changed.
    // The script goes in through standard input via "-". Each expected text is looked up in
    // standard error, and the whole report is printed when one is missing.
    void verifyScript() {
        QFETCH(QString, script);
        QFETCH(int, code);
        QFETCH(QStringList, reported);
        const QByteArray before = digest(target->path());
        const Run r = run({"verify", master->path(), target->path(), "-"}, script.toUtf8());
        QCOMPARE(r.code, code);
        for (const QString& text : reported)
            QVERIFY2(r.err.contains(text), qPrintable(text + QStringLiteral("\n--- report:\n") + r.err));
        // The verify command writes its report only to standard error, so standard output stays
        // empty.
        QVERIFY(r.out.isEmpty());
        QCOMPARE(digest(target->path()), before);
        // Only the "creates a database" row names this file; for the other rows the check holds as
        // well.
        QVERIFY(!QFile::exists(target->path() + QStringLiteral(".new")));
        QCOMPARE(leftInTemp(), QStringList());
    }

    // The comparison's own script, proved: still on standard output, the report on standard error.
    void compareVerify() {
        // No script is given here: compare --verify proves the script it generates itself.
        const Run r = run({"compare", master->path(), target->path(), "--verify"});
        QCOMPARE(r.code, 0);
        // The generated script keeps its CRLF line ends on standard output, while the verification
        // report goes to standard error.
        QVERIFY(r.out.contains(QStringLiteral("ALTER TABLE T DROP B;\r\n")));
        QVERIFY2(r.err.contains(QStringLiteral("Verification passed")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("DATA LOSS: column B dropped with 1 values")));
        QCOMPARE(leftInTemp(), QStringList());
    }

    // A narrower type is a difference the script only names: it remains after the script.
    void compareVerifyLeavesNarrowing() {
        // The master narrow has VARCHAR(10) and the target wide has VARCHAR(30). The script can
        // only comment the change, so the column stays wider on the copy.
        qm::test::TestDb narrow(QStringLiteral("narrow.fdb"));
        qm::test::TestDb wide(QStringLiteral("wide.fdb"));
        narrow.exec({"CREATE TABLE T (A VARCHAR(10))"});
        wide.exec({"CREATE TABLE T (A VARCHAR(30))"});
        narrow.detach();
        wide.detach();
        const Run r = run({"compare", narrow.path(), wide.path(), "--verify"});
        // Exit code 4, the failed-verification code, instead of the 0 the other compare --verify
        // tests expect.
        QCOMPARE(r.code, 4);
        QVERIFY(r.out.contains(QStringLiteral("DataType conversion not supported")));
        QVERIFY2(r.err.contains(QStringLiteral("Differences remaining: 1 (")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("\n    /* DataType conversion not supported: ALTER TABLE T "
                                              "ALTER COLUMN A TYPE VARCHAR(10) */\n")));
        QVERIFY(r.err.contains(QStringLiteral("\n    - CREATE TABLE T (A VARCHAR(10));\n")));
        QVERIFY(r.err.contains(QStringLiteral("Verification FAILED")));
    }

    // Through the server: the copy is made beside the target by its service manager, and removed.
    void remoteTarget() {
        // Skipped unless QM_TEST_SERVER describes a server. The target is then addressed as
        // host:path with that server's credentials.
        const auto server = qm::test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        const QString remote = server.host + u':' + target->path();
        const Run r = run({"compare", master->path(), remote, "--verify", "--target-user", server.user,
                           "--target-password", server.password});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(QStringLiteral("backup and restore through the server")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("DATA LOSS: table dropped with 3 rows")));
        // Here the copy is made next to the target, not in TMPDIR. Leftovers are therefore looked
        // for in the target's own folder, by the names *.verify-* and *.tmp.
        const QStringList left = QFileInfo(target->path())
                                     .dir()
                                     .entryList({QStringLiteral("*.verify-*"), QStringLiteral("*.tmp")});
        QCOMPARE(left, QStringList());
    }

    // A signal stops the verification: the copy is removed and the exit code names the signal.
    void stopsOnASignal() {
        // 20000 inserts, one per line, keep the run busy long enough for the signal to arrive
        // mid-script.
        QByteArray script;
        for (int i = 0; i < 20000; ++i)
            script += "INSERT INTO OLD VALUES (" + QByteArray::number(i) + ");\n";
        const QByteArray before = digest(target->path());
        // Started by hand instead of through run() because the test must signal the process while
        // it is still running. TMPDIR is set the same way as in run().
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp->path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QM_CLI_PATH), {"verify", master->path(), target->path(), "-"});
        p.write(script);
        p.closeWriteChannel();
        // The copy is there, and the script runs on it.
        QTRY_VERIFY_WITH_TIMEOUT(!leftInTemp().isEmpty() &&
                                     QDir(temp->path() + u'/' + leftInTemp().value(0)).exists("copy.fdb"),
                                 30000);
        // Gives the script time to be running on the copy before the signal. The process must
        // still be running here, or the test would only see a finished run.
        QTest::qWait(1500);
        QVERIFY(p.state() == QProcess::Running);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(120000));
        // NormalExit shows that the program handled SIGTERM and exited by itself. Its code, 128 +
        // SIGTERM (143 on Linux), names the signal.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + SIGTERM);
        QVERIFY(p.readAllStandardError().contains("Verification stopped; the copy was removed."));
        QCOMPARE(leftInTemp(), QStringList());
        QCOMPARE(digest(target->path()), before);
    }

    // None of the files named here exist. Argument errors exit with 2, while a target that cannot
    // be copied exits with 1 and the message says verification was not carried out.
    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no script") << QStringList{"verify", "a.fdb", "b.fdb"} << 2 << "usage";
        QTest::newRow("missing script") << QStringList{"verify", "a.fdb", "b.fdb", "/nonexistent/s.sql"} << 2
                                        << "File not found: /nonexistent/s.sql";
        QTest::newRow("missing target") << QStringList{"verify", "a.fdb", "/nonexistent/t.fdb", "-"} << 1
                                        << "Verification not carried out: ";
    }
    // Runs with empty standard input. Even these early failures must leave the temporary folder
    // empty.
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(leftInTemp(), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_CliVerify)
#include "tst_cliverify.moc"
