/*
 * Checks what the query, exec and compare commands have in common: a failed write to standard
 * output, the ways a password is given, and the help text. The local runCli wrapper removes
 * ISC_PASSWORD from the child's environment, so each test picks its password route explicitly, and
 * it can send standard output to a file. initTestCase builds one database with table T and one
 * row, plus a script s.sql in a temporary folder. Later tests reuse these, and the password files
 * are written into the same folder. The password tests run only when a server is configured.
 */
#include "support/QueryRows.h"
#include "support/RunCli.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using qm::test::TestDb;

namespace {

using Result = qm::test::CliResult;

// Runs the program without ISC_PASSWORD; with outputFile its standard output goes to that file.
Result runCli(const QStringList& arguments, const QString& outputFile = {}, const QStringList& env = {}) {
    // Because ISC_PASSWORD is removed, a password set in the environment the tests run from cannot
    // make a password test pass by a route it did not choose.
    qm::test::CliInput in;
    in.outputFile = outputFile;
    in.environment = env;
    in.removeVariables = {QStringLiteral("ISC_PASSWORD")};
    return qm::test::runCli(arguments, in);
}

} // namespace

// What the three commands share: lost output is an error, passwords kept off the command line, help.
class TestCliOutput : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Holds the script and the password files for the whole case.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString scriptFile() const { return m_dir->filePath(QStringLiteral("s.sql")); }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        // One row, so the query returns something and the script's UPDATE has a row to work on.
        m_db->exec({"CREATE TABLE T (ID INTEGER)", "INSERT INTO T VALUES (1)"});
        m_db->detach();
        m_dir = qm::test::makeTempDir();
        QFile f(scriptFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // SET ID = ID changes no value, so running the script any number of times leaves T as the
        // other tests expect it.
        f.write("UPDATE T SET ID = ID;\n");
    }

    // Standard output that cannot be written (a full disk) ends with a message and exit code 1, whatever
    // the command found.
    void lostOutputIsAnError_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("query") << QStringList{"query", "DB", "SELECT ID FROM T"};
        QTest::newRow("exec") << QStringList{"exec", "DB", "SCRIPT"};
        // Comparing against an empty database finds differences, which is why exit code 3 is
        // accepted below.
        QTest::newRow("compare") << QStringList{"compare", "DB", "EMPTY"};
        QTest::newRow("help") << QStringList{"--help"};
    }
    void lostOutputIsAnError() {
        QFETCH(QStringList, arguments);
        TestDb empty(QStringLiteral("empty.fdb"));
        empty.detach();
        arguments.replaceInStrings(QStringLiteral("EMPTY"), empty.path());
        arguments.replaceInStrings(QStringLiteral("DB"), m_db->path());
        arguments.replaceInStrings(QStringLiteral("SCRIPT"), scriptFile());
        // The first run writes to a real file and must succeed (0, or 3 for differences found), so
        // the exit code 1 of the second run can only come from the lost output.
        const Result written = runCli(arguments, m_dir->filePath(QStringLiteral("out.txt")));
        QVERIFY2(written.code == 0 || written.code == 3, qPrintable(written.err));
        // Opening /dev/full succeeds, but every write to it fails with "No space left on device".
        const Result lost = runCli(arguments, QStringLiteral("/dev/full"));
        QCOMPARE(lost.code, 1);
        QVERIFY2(lost.err.contains(QLatin1String("cannot write to standard output: No space left on device")),
                 qPrintable(lost.err));
    }

    void help() {
        const Result r = runCli({"--help"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QLatin1String("ISC_PASSWORD")));
        QVERIFY(r.out.contains(QLatin1String("--password-file FILE")));
        QVERIFY(r.out.contains(QLatin1String("--target-password-file FILE")));
        // Either wording of the warning about passwords on the command line is accepted.
        QVERIFY(r.out.contains(QLatin1String("visible")) || r.out.contains(QLatin1String("read by every")));
        QCOMPARE(runCli({"exec", "--help"}).code, 0);
    }

    // Through the server, where the password counts: --password works and warns once that others can
    // read it; --password-file and ISC_PASSWORD work without a word; a wrong file password fails.
    void passwords_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("query") << "query";
        QTest::newRow("exec") << "exec";
        QTest::newRow("compare") << "compare";
    }
    void passwords() {
        QFETCH(QString, command);
        const auto server = qm::test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        // The host:path form makes the program go through the server, where the password is
        // checked.
        const QString remote = server.host + u':' + m_db->path();
        QStringList base{command, remote};
        // query gets its SQL and exec the script file; compare uses the same database as both
        // master and target, with --target-user. All three then get --user.
        if (command == QLatin1String("query"))
            base << "SELECT ID FROM T";
        else if (command == QLatin1String("exec"))
            base << scriptFile();
        else
            base << remote << "--target-user" << server.user;
        base << "--user" << server.user;
        const QString good = m_dir->filePath(QStringLiteral("good.pw"));
        const QString bad = m_dir->filePath(QStringLiteral("bad.pw"));
        // The good file holds the real password and the bad one holds "x"; both end in a newline,
        // which the success expected for the good file shows is not taken as part of the password.
        for (const auto& [file, text] :
             {std::pair{good, server.password}, std::pair{bad, QStringLiteral("x")}}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8() + "\n");
        }
        // Zero for all three commands: compare sets the database against itself, finds no
        // differences, and so does not return 3.
        const int success = 0;
        QStringList targetPassword;
        // compare also needs the target's password. Giving it by file in every run means only the
        // master's password route changes from run to run.
        if (command == QLatin1String("compare"))
            targetPassword << "--target-password-file" << good;

        const Result inLine = runCli(base + QStringList{"--password", server.password} + targetPassword);
        QVERIFY2(inLine.code == success, qPrintable(inLine.err));
        // The warning appears exactly once.
        QCOMPARE(inLine.err.count(QLatin1String("is visible to every local user")), 1);

        const Result fromFile = runCli(base + QStringList{"--password-file", good} + targetPassword);
        QVERIFY2(fromFile.code == success, qPrintable(fromFile.err));
        QVERIFY2(fromFile.err.isEmpty(), qPrintable(fromFile.err));

        const Result fromEnvironment =
            runCli(base + targetPassword, {}, {QStringLiteral("ISC_PASSWORD=") + server.password});
        QVERIFY2(fromEnvironment.code == success, qPrintable(fromEnvironment.err));
        QVERIFY(fromEnvironment.err.isEmpty());

        const Result wrong = runCli(base + QStringList{"--password-file", bad} + targetPassword);
        QCOMPARE(wrong.code, 1);
        QVERIFY2(wrong.err.contains(QLatin1String("Your user name and password are not defined")),
                 qPrintable(wrong.err));
        if (command == QLatin1String("compare")) {
            // The target's file is read for the target alone.
            const Result wrongTarget =
                runCli(base + QStringList{"--password-file", good, "--target-password-file", bad});
            QCOMPARE(wrongTarget.code, 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_clioutput.moc"
