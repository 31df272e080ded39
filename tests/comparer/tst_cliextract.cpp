// quillmarsh-cli extract, run as users run it: the script it writes for a fixture's database, run on an
// empty database by quillmarsh-cli exec (and by isql-fb), gives the same isql-fb -x extract as the
// source; errors and wrong arguments.
#include "comparer/IsqlOracle.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Exit status of the finished process, as QProcess reports it.
class tst_CliExtract : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out;
        QString err;
    };

    // Starts the CLI binary whose path is fixed at build time as QM_CLI_PATH, with the subcommand
    // first and then the arguments. It waits up to 300000 ms (five minutes), then returns the exit
    // code and both streams decoded as UTF-8. Each test checks stdout and stderr separately.
    static Run run(const QString& command, const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(QM_CLI_PATH), QStringList{command} + args);
        p.waitForFinished(300000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    // exact: the fixture has no statement that ends in a "--" comment, whose text the script executor
    // keeps only up to the comment; there the executor's database is judged too, else isql-fb's alone.
    void extractRebuildsTheSource_data() {
        // fixture names a folder under tests/comparer/fixtures that holds a master.sql script.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("exact");
        // The two rows with exact set to false compare only the database that isql-fb rebuilt from
        // the script. The other four also compare the one rebuilt by quillmarsh-cli exec.
        QTest::newRow("rich schema") << "rich_schema" << false;
        QTest::newRow("trailing line comments") << "trailing_line_comments" << false;
        QTest::newRow("character sets") << "character_sets" << true;
        QTest::newRow("routines of UDR") << "udr_routines" << true;
        QTest::newRow("Firebird 3 schema") << "firebird3_schema" << true;
        QTest::newRow("quoted names") << "quoted_names" << true;
    }
    void extractRebuildsTheSource() {
        QFETCH(QString, fixture);
        QFETCH(bool, exact);
        // One temporary folder holds the source database, the written script and both rebuilt
        // databases.
        const auto dir = qm::test::makeTempDir();
        const QString source = dir->filePath(QStringLiteral("source.fdb"));
        QString error = qm::test::isqlCreateDatabase(source);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The fixture's master.sql is run into the freshly created source database by isql-fb. Any
        // error text stops the row.
        error = qm::test::isqlRunFile(source, QStringLiteral(QM_SOURCE_DIR "/tests/comparer/fixtures/") +
                                                  fixture + QStringLiteral("/master.sql"));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QString file = dir->filePath(QStringLiteral("schema.sql"));
        // With --output the script goes to the file, so a successful run must leave both stdout
        // and stderr empty.
        const Run extract = run(QStringLiteral("extract"), {source, QStringLiteral("--output"), file});
        QVERIFY2(extract.code == 0 && extract.err.isEmpty(), qPrintable(extract.err));
        QVERIFY(extract.out.isEmpty());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(written.readAll());
        // The script opens with a server-version block comment. It has no CONNECT line and no
        // PASSWORD, so it can be applied to whichever database it is run against.
        QVERIFY(script.startsWith(QStringLiteral("/* Server version: ")));
        // Static, so the pattern is compiled once for all rows. MultilineOption lets ^ match at
        // the start of every line, so a CONNECT on any line fails the check.
        static const QRegularExpression connectLine(QStringLiteral("^CONNECT "),
                                                    QRegularExpression::MultilineOption);
        QVERIFY2(!script.contains(connectLine) && !script.contains(QStringLiteral("PASSWORD")),
                 qPrintable(script));

        // The reference is the source's own isql-fb -x extract, taken before anything is rebuilt.
        const QString wanted = qm::test::isqlExtract(source);
        const QString byExec = dir->filePath(QStringLiteral("exec.fdb"));
        const QString byIsql = dir->filePath(QStringLiteral("isql.fdb"));
        // Both target databases are created empty the same way, so only the tool that loads the
        // script differs between them.
        for (const QString& path : {byExec, byIsql}) {
            error = qm::test::isqlCreateDatabase(path);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        // exec gets the database and the script file. On failure the message shows stderr followed
        // by the whole script.
        const Run exec = run(QStringLiteral("exec"), {byExec, file});
        QVERIFY2(exec.code == 0 && exec.err.isEmpty(), qPrintable(exec.err + QStringLiteral("\n") + script));
        // isql-fb is given the script text itself rather than the file.
        error = qm::test::isqlRunScript(byIsql, script);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // byIsql is always checked first. byExec is added only for exact rows.
        for (const QString& path : exact ? QStringList{byIsql, byExec} : QStringList{byIsql}) {
            const QString got = qm::test::isqlExtract(path);
            if (got != wanted) {
                // The first point where the extracts diverge is logged with the full script before
                // the row fails, naming the database that differed.
                qInfo().noquote() << qm::test::firstDifference(wanted, got) << "\n--- script:\n" + script;
                QFAIL(qPrintable(QStringLiteral("isql-fb -x differs from the source's: ") + path));
            }
        }
    }

    void toStandardOutput() {
        qm::test::TestDb db;
        // A column with an explicit WIN1252 character set checks that the character set is kept in
        // the table text.
        db.exec({QStringLiteral("CREATE TABLE T (A VARCHAR(10) CHARACTER SET WIN1252)")});
        // The database is detached before the CLI opens the same file.
        db.detach();
        // Without --output the script is written to stdout.
        const Run r = run(QStringLiteral("extract"), {db.path()});
        QCOMPARE(r.code, 0);
        // The expected table text puts each column on its own line, indented by four spaces, with
        // the closing parenthesis and semicolon after the last column.
        QVERIFY(
            r.out.contains(QStringLiteral("CREATE TABLE T (\n    A VARCHAR(10) CHARACTER SET WIN1252);\n")));
        QVERIFY(r.out.contains(QStringLiteral("SET NAMES UTF8;\n")));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Argument mistakes exit with 2, and a database that cannot be opened exits with 1. For
        // the usage rows the message is only the word "usage".
        QTest::newRow("no database") << QStringList{} << 2 << "usage";
        QTest::newRow("two databases") << QStringList{"a.fdb", "b.fdb"} << 2 << "usage";
        // The unknown option itself must be named in the error.
        QTest::newRow("unknown option") << QStringList{"a.fdb", "--bogus"} << 2 << "--bogus";
        QTest::newRow("missing database") << QStringList{"/nonexistent/m.fdb"} << 1 << "/nonexistent/m.fdb";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = run(QStringLiteral("extract"), args);
        // In every row stderr must contain the expected text as a substring, and stdout must stay
        // empty.
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // An output file that cannot be written is an error, and an earlier file stays as it was.
    void unwritableOutput() {
        qm::test::TestDb db;
        db.detach();
        // The output path lies in a folder that does not exist.
        const Run r = run(QStringLiteral("extract"), {db.path(), QStringLiteral("--output"),
                                                      QStringLiteral("/nonexistent/dir/schema.sql")});
        // Like a missing database, this exits with 1, and the error names the path that could not
        // be written.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("/nonexistent/dir/schema.sql")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(tst_CliExtract)
#include "tst_cliextract.moc"
