// quillmarsh-cli compare-data, run as users run it: exit codes, the summary on standard error, --table,
// --without-delete and --output; the script it writes, run by exec, leaves nothing to compare.
#include "support/RunCli.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTest>

using qm::test::runCli;

// Each test gets fresh databases from init. The master's T has (1,'a') and (2,'b'), the target's
// has (2,'x') and (3,'c'), and U is equal on both. Comparing master to target should therefore
// insert 1, update 2 and delete 3 in T, and change nothing in U.
class tst_CliCompareData : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> master;
    std::unique_ptr<qm::test::TestDb> target;

private slots:
    // init runs before each test function, so the changes made to target by exec in one test do
    // not reach the next.
    void init() {
        master = std::make_unique<qm::test::TestDb>(QStringLiteral("master.fdb"));
        target = std::make_unique<qm::test::TestDb>(QStringLiteral("target.fdb"));
        // Both databases get the same schema, so only their rows differ.
        const QStringList schema = {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))",
                                    "CREATE TABLE U (ID INTEGER NOT NULL PRIMARY KEY)"};
        master->exec(schema);
        target->exec(schema);
        master->exec(
            {"INSERT INTO T VALUES (1, 'a')", "INSERT INTO T VALUES (2, 'b')", "INSERT INTO U VALUES (1)"});
        target->exec(
            {"INSERT INTO T VALUES (2, 'x')", "INSERT INTO T VALUES (3, 'c')", "INSERT INTO U VALUES (1)"});
        master->detach();
        target->detach();
    }
    // Dropping both databases after each test lets init create them again under the same file
    // names.
    void cleanup() {
        master.reset();
        target.reset();
    }

    void differencesThenEqual() {
        const auto r = runCli({"compare-data", master->path(), target->path()});
        // Exit code 3 means differences were found; 0 (below) means there were none.
        QCOMPARE(r.code, 3);
        QVERIFY(r.out.contains(QStringLiteral("INSERT INTO T (ID, V) VALUES (1, 'a');\n")));
        QVERIFY(r.out.contains(QStringLiteral("UPDATE T SET V = 'b' WHERE ID = 2;\n")));
        QVERIFY(r.out.contains(QStringLiteral("DELETE FROM T WHERE ID = 3;\n")));
        QVERIFY2(r.err.contains(QStringLiteral("T: 1 inserted, 1 updated, 1 deleted\n")), qPrintable(r.err));
        // A table with no differences is still listed, with zero counts.
        QVERIFY(r.err.contains(QStringLiteral("U: 0 inserted, 0 updated, 0 deleted\n")));

        // exec runs the generated script, passed through runCli's input, against the target. This
        // makes the target equal to the master, so the second comparison exits with 0 and writes
        // no INSERT.
        const auto applied = runCli({"exec", target->path(), "-"}, {r.out.toUtf8()});
        QVERIFY2(applied.code == 0, qPrintable(applied.err));
        const auto again = runCli({"compare-data", master->path(), target->path()});
        QCOMPARE(again.code, 0);
        QVERIFY(!again.out.contains(QStringLiteral("INSERT")));
    }

    void options() {
        // U is equal on both sides, so limiting the comparison to it gives 0 and leaves T out of
        // the summary.
        const auto only = runCli({"compare-data", master->path(), target->path(), "--table", "U"});
        QCOMPARE(only.code, 0);
        QVERIFY(!only.err.contains(QStringLiteral("T:")));

        const auto dir = qm::test::makeTempDir();
        const QString file = dir->filePath(QStringLiteral("out.sql"));
        // Without the DELETE for ID 3, the insert and the update remain, so the code is still 3.
        // --output sends the script to the file and leaves standard output empty.
        const auto kept =
            runCli({"compare-data", master->path(), target->path(), "--without-delete", "--output", file});
        QCOMPARE(kept.code, 3);
        QVERIFY(kept.out.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("INSERT INTO T")));
        QVERIFY(!text.contains(QStringLiteral("DELETE")));
    }

    // Argument errors exit with 2; errors met while running, such as a missing table or a database
    // that cannot be opened, exit with 1.
    void errors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::newRow("one database") << QStringList{"MASTER"} << 2;
        QTest::newRow("unknown option") << QStringList{"MASTER", "TARGET", "--nonsense"} << 2;
        QTest::newRow("missing table") << QStringList{"MASTER", "TARGET", "--table", "NOPE"} << 1;
        QTest::newRow("missing key") << QStringList{"MASTER", "TARGET", "--table", "T:NOPE"} << 1;
        QTest::newRow("no database") << QStringList{"/nonexistent/x.fdb", "TARGET"} << 1;
    }
    void errors() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        // MASTER and TARGET in the rows are replaced by the real paths, which exist only after
        // init. The nonexistent path is left as written.
        arguments.replaceInStrings(QStringLiteral("MASTER"), master->path());
        arguments.replaceInStrings(QStringLiteral("TARGET"), target->path());
        const auto r = runCli(QStringList{"compare-data"} + arguments);
        QCOMPARE(r.code, code);
        // Every failure explains itself on standard error and writes no script.
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CliCompareData)
#include "tst_clicomparedata.moc"
