/*
 * Runs quillmarsh-cli exec as a separate process on scratch databases and checks three things: its
 * exit code, what it writes to standard output and standard error, and which rows of table T exist
 * afterwards. The exit codes seen here are 2 for bad arguments, 1 for a failed statement or an
 * unopenable database, 0 on success, and 128 plus the signal number when a signal stops it. The
 * helpers in the unnamed namespace pass a script on standard input to qm::test::runCli, write a
 * script file into a temporary folder, and read T's IDs back with queryRows. Each test builds its
 * own TestDb, creates the tables it needs and calls detach() before starting the program.
 */
#include "support/QueryRows.h"
#include "support/RunCli.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

using qm::test::TestDb;

namespace {

using Result = qm::test::CliResult;

// Runs the program with a script on its standard input when one is given.
Result runCli(const QStringList& arguments, const QByteArray& input = {}) {
    // The bytes go to the program as standard input. The default empty array still gives it a
    // closed standard input.
    qm::test::CliInput in;
    in.stdinBytes = input;
    return qm::test::runCli(arguments, in);
}

// Returns the file's full path, or an empty string if it cannot be created. The QFile is closed,
// and so flushed, when it goes out of scope at return, so the program reads the whole text.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    return f.fileName();
}

// Sorting by ID makes the list stable, so it can be compared with fixed lists such as {"1", "3"}.
QStringList ids(const QString& database) {
    return qm::test::queryRows(database, QStringLiteral("SELECT ID FROM T ORDER BY ID"));
}

} // namespace

// quillmarsh-cli exec: exit codes, the two output streams and what reaches the database.
class TestExecCommand : public QObject {
    Q_OBJECT

private slots:
    // Every row must exit with code 2, and its message only has to appear somewhere in standard
    // error. /etc/hostname serves as a file that exists.
    void wrongArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{"exec"} << "usage";
        QTest::newRow("no script") << QStringList{"exec", "db.fdb"} << "usage";
        QTest::newRow("three positionals") << QStringList{"exec", "db.fdb", "a.sql", "b.sql"} << "usage";
        QTest::newRow("unknown option") << QStringList{"exec", "db.fdb", "a.sql", "--bogus"} << "usage";
        QTest::newRow("option without value") << QStringList{"exec", "db.fdb", "a.sql", "--user"} << "usage";
        QTest::newRow("missing script file")
            << QStringList{"exec", "db.fdb", "/nonexistent/a.sql"} << "File not found: /nonexistent/a.sql";
        QTest::newRow("a folder") << QStringList{"exec", "db.fdb", "/tmp"}
                                  << "cannot read /tmp: it is a folder";
        QTest::newRow("unknown character set")
            << QStringList{"exec", "db.fdb", "/tmp", "--charset", "KLINGON"} << "unknown character set";
        QTest::newRow("password twice")
            << QStringList{"exec", "db.fdb", "/tmp", "--password", "a", "--password-file", "/etc/hostname"}
            << "--password and --password-file exclude each other";
        QTest::newRow("missing password file")
            << QStringList{"exec", "db.fdb", "/tmp", "--password-file", "/nonexistent/pw"}
            << "cannot read the password file /nonexistent/pw: it does not exist";
    }
    void wrongArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Result r = runCli(arguments);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // stderrPart empty means standard error must be empty. lastLine is the final non-empty line of
    // standard output, the summary. rows is T's IDs after the run.
    void runs_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("breakOnError");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("stderrPart");
        QTest::addColumn<QString>("lastLine");
        const QString table = QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
        QTest::newRow("all succeed") << table + "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);"
                                     << false << 0 << QStringList{"1", "2"} << QString()
                                     << QStringLiteral("< Script executed succesfully! >");
        // The second insert repeats key 1 and fails. Without --break-on-error the third insert
        // still runs, leaving 1 and 3.
        QTest::newRow("middle fails")
            << table + "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (3);"
            << false << 1 << QStringList{"1", "3"}
            << QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")
            << QStringLiteral("< Script executed: 1 errors... >");
        // --break-on-error stops at the duplicate key, so the insert of 3 never runs.
        QTest::newRow("break on error")
            << table + "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (3);"
            << true << 1 << QStringList{"1"}
            << QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")
            << QStringLiteral("< Script executed: 1 errors... >");
        QTest::newRow("syntax error, the rest runs")
            << table + "INSERT INTO T VALUES (1);\nFROB T;\nINSERT INTO T VALUES (3);" << false << 1
            << QStringList{"1", "3"} << QStringLiteral("Line:3 Pos:1: Unknown statement: FROB")
            << QStringLiteral("< Script executed: 1 errors... >");
        // A syntax error with --break-on-error stops the run before any statement executes, hence
        // "not executed" and no rows. runs() creates T beforehand so that ids() can still query
        // it.
        QTest::newRow("syntax error with break on error: nothing runs")
            << "CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);\nFROB T;" << true << 1
            << QStringList{} << QStringLiteral("Unknown statement: FROB")
            << QStringLiteral("< Script not executed: 1 errors... >");
        QTest::newRow("open string swallows the rest")
            << table + "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES ('2);\nINSERT INTO T VALUES (3);\n"
            << false << 1 << QStringList{"1"} << QStringLiteral("Line:3 Pos:23: Missing: '")
            << QStringLiteral("< Script executed: 1 errors... >");
        // isql commands such as SET LIST, SELECT and SHOW TABLE are accepted. Although
        // breakOnError is false, SET BAIL ON stops after the duplicate 1, so the insert of 2 never
        // runs.
        QTest::newRow("isql script")
            << "SET LIST ON;\nSET BAIL ON;\n" + table +
                   "INSERT INTO T VALUES (1);\nSELECT * FROM T;\nSHOW TABLE T;\nINSERT INTO T VALUES (1);\n"
                   "INSERT INTO T VALUES (2);"
            << false << 1 << QStringList{"1"} << QStringLiteral("violation of PRIMARY or UNIQUE KEY")
            << QStringLiteral("< Script executed: 1 errors... >");
    }
    void runs() {
        QFETCH(QString, script);
        QFETCH(bool, breakOnError);
        QFETCH(int, code);
        QFETCH(QStringList, rows);
        QFETCH(QString, stderrPart);
        QFETCH(QString, lastLine);
        TestDb db;
        // With no rows expected the script may never run its CREATE TABLE, so T is made here so
        // that ids() can still query it.
        if (rows.isEmpty())
            db.exec({"CREATE TABLE T (ID INTEGER)"});
        db.detach();
        const auto dir = qm::test::makeTempDir();
        QStringList arguments{"exec", db.path(), writeScript(*dir, "s.sql", script), "--user", "SYSDBA"};
        if (breakOnError)
            arguments << "--break-on-error";
        const Result r = runCli(arguments);
        QCOMPARE(r.code, code);
        if (stderrPart.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.contains(stderrPart), qPrintable(r.err));
        // Empty lines are dropped so that the last element is the summary line even when the
        // output ends with a line break.
        const QStringList out = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!out.isEmpty());
        QCOMPARE(out.last(), lastLine);
        QCOMPARE(ids(db.path()), rows);
    }

    // A script that starts with CREATE DATABASE works there; the DATABASE argument is not used.
    void scriptCreatesItsDatabase() {
        const auto dir = qm::test::makeTempDir();
        const QString created = dir->filePath("made.fdb");
        const QString script = writeScript(
            *dir, "s.sql",
            QStringLiteral("/* new */\nCREATE DATABASE '%1' USER 'SYSDBA';\nCREATE TABLE T (ID INT);\n"
                           "INSERT INTO T VALUES (7);")
                .arg(created));
        // The DATABASE argument names a file that must stay absent, which proves the CREATE
        // DATABASE in the script chose the database.
        const Result r = runCli({"exec", dir->filePath("unused.fdb"), script});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Connect: \"%1\"").arg(created)));
        QVERIFY(!QFile::exists(dir->filePath("unused.fdb")));
        QCOMPARE(ids(created), QStringList{"7"});
    }

    // The script from standard input ("-") or from any readable file that is not a regular one.
    void scriptFromAPipe_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("dash") << "-";
        QTest::newRow("/dev/stdin") << "/dev/stdin";
    }
    void scriptFromAPipe() {
        QFETCH(QString, name);
        TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER)"});
        db.detach();
        const Result r =
            runCli({"exec", db.path(), name}, "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\nBAD;\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("Line:3 Pos:1: Unknown statement: BAD")), qPrintable(r.err));
        QCOMPARE(ids(db.path()), (QStringList{"1", "2"}));
    }

    // Bytes that are not UTF-8 are read in the set the script or --charset names; without one the run
    // stops before anything runs, naming the line.
    void characterSets_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("rows");
        // The rows column holds the text the test expects to read back from column S after the
        // run.
        QTest::newRow("SET NAMES") << QByteArray("SET NAMES ISO8859_1;\nINSERT INTO T VALUES ('caf\xE9');")
                                   << QString() << 0 << QStringList{"café"};
        QTest::newRow("--charset") << QByteArray("INSERT INTO T VALUES ('caf\xE9');") << "iso8859_1" << 0
                                   << QStringList{"café"};
        QTest::newRow("neither") << QByteArray(
                                        "INSERT INTO T VALUES ('ok');\nINSERT INTO T VALUES ('caf\xE9');")
                                 << QString() << 1 << QStringList{};
    }
    // T's column is ISO8859_1, so a byte read in that set can be stored and read back as the
    // expected text.
    void characterSets() {
        QFETCH(QByteArray, script);
        QFETCH(QString, charset);
        QFETCH(int, code);
        QFETCH(QStringList, rows);
        TestDb db;
        db.exec({"CREATE TABLE T (S VARCHAR(10) CHARACTER SET ISO8859_1)"});
        db.detach();
        const auto dir = qm::test::makeTempDir();
        QFile f(dir->filePath("s.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QStringList arguments{"exec", db.path(), f.fileName()};
        if (!charset.isEmpty())
            arguments << "--charset" << charset;
        const Result r = runCli(arguments);
        QCOMPARE(r.code, code);
        QCOMPARE(qm::test::queryRows(db.path(), QStringLiteral("SELECT S FROM T")), rows);
        // Even when the script is rejected for its encoding, standard output still ends with the
        // usual error summary.
        if (code != 0) {
            QVERIFY2(r.err.contains(QLatin1String("Line:2 Pos:27: the script is not valid UTF-8")),
                     qPrintable(r.err));
            QVERIFY(r.out.endsWith(QLatin1String("< Script executed: 1 errors... >\n")));
        }
    }

    // SIGINT or SIGTERM during a run: the script stops before its next statement, the statements before
    // it are committed, the stop is named, and the exit code tells the signal.
    void stopsOnASignal_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void stopsOnASignal() {
        QFETCH(int, signal);
        TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER)"});
        db.detach();
        // The statement on line n inserts n.
        QByteArray script = "SET AUTODDL ON;\n";
        for (int line = 2; line <= 20001; ++line)
            script += "INSERT INTO T VALUES (" + QByteArray::number(line) + ");\n";
        const auto dir = qm::test::makeTempDir();
        QFile f(dir->filePath("long.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QProcess p;
        // No --user is given here, unlike in runs(). The test must signal a live process, so it
        // uses QProcess directly instead of runCli.
        p.start(QStringLiteral(QM_CLI_PATH), {"exec", db.path(), f.fileName()});
        QVERIFY(p.waitForStarted());
        // Wait until statements run (the log comes in blocks), then signal.
        QByteArray out;
        // Reads standard output until the first "< Exec SQL >" appears, or until the process ends,
        // which the next check turns into a failure.
        while (!out.contains("< Exec SQL >") && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            out += p.readAllStandardOutput();
        }
        QVERIFY(p.state() == QProcess::Running);
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(120000));
        out += p.readAllStandardOutput();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // NormalExit with 128 + signal shows that the program handled the signal and exited by
        // itself: 130 for SIGINT, 143 for SIGTERM on Linux.
        QCOMPARE(p.exitCode(), 128 + signal);
        // Anchored at both ends with the trailing line break, so standard error must hold exactly
        // this one line.
        static const QRegularExpression stop(QStringLiteral(
            "^Script interrupted at line (\\d+): the statements from there on were not executed.\n$"));
        const auto match = stop.match(err);
        QVERIFY2(match.hasMatch(), qPrintable(err.left(2000)));
        const int line = match.captured(1).toInt();
        QVERIFY(line > 2 && line <= 20001);
        QVERIFY(out.endsWith(QStringLiteral("< Script interrupted at line %1 >\n").arg(line).toUtf8()));
        // Every statement before that line is committed, none after.
        QCOMPARE(qm::test::queryRows(db.path(), QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM T")),
                 QStringList{QStringLiteral("%1|2|%2").arg(line - 2).arg(line - 1)});
    }

    void databaseCannotBeOpened() {
        const auto dir = qm::test::makeTempDir();
        const QString script = writeScript(*dir, "s.sql", "CREATE TABLE T (ID INT);");
        // The database file does not exist. The run exits with 1, an error goes to standard error,
        // and the summary says nothing was executed.
        const Result r = runCli({"exec", dir->filePath("missing.fdb"), script});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.endsWith(QLatin1String("< Script not executed: the database could not be opened >\n")));
    }
};

QTEST_GUILESS_MAIN(TestExecCommand)
#include "tst_execcommand.moc"
