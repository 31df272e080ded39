#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using qm::test::TestDb;

namespace {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

Result runCli(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(QM_BINARY_DIR "/src/quillmarsh-cli"), arguments);
    Result r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString writeScript(const QTemporaryDir& dir, const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    return f.fileName();
}

QStringList ids(const QString& database) {
    fb::ConnectParams params;
    params.database = database;
    params.user = QStringLiteral("SYSDBA");
    auto attachment = fb::Attachment::attach(params);
    QStringList list;
    {
        fb::Transaction tr(attachment);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
        st.execute();
        while (st.fetch())
            list << st.value(0).toString();
    }
    attachment.detach();
    return list;
}

} // namespace

// quillmarsh-cli exec: exit codes, the two output streams and what reaches the database.
class TestExecCommand : public QObject {
    Q_OBJECT

private slots:
    void wrongArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{"exec"};
        QTest::newRow("no script") << QStringList{"exec", "db.fdb"};
        QTest::newRow("three positionals") << QStringList{"exec", "db.fdb", "a.sql", "b.sql"};
        QTest::newRow("unknown option") << QStringList{"exec", "db.fdb", "a.sql", "--bogus"};
        QTest::newRow("option without value") << QStringList{"exec", "db.fdb", "a.sql", "--user"};
        QTest::newRow("missing script file") << QStringList{"exec", "db.fdb", "/nonexistent/a.sql"};
    }
    void wrongArguments() {
        QFETCH(QStringList, arguments);
        const Result r = runCli(arguments);
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.isEmpty());
    }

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
        QTest::newRow("middle fails")
            << table + "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (3);"
            << false << 1 << QStringList{"1", "3"}
            << QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")
            << QStringLiteral("< Script executed: 1 errors... >");
        QTest::newRow("break on error")
            << table + "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (3);"
            << true << 1 << QStringList{"1"}
            << QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")
            << QStringLiteral("< Script executed: 1 errors... >");
        QTest::newRow("syntax error, the rest runs")
            << table + "INSERT INTO T VALUES (1);\nFROB T;\nINSERT INTO T VALUES (3);" << false << 1
            << QStringList{"1", "3"} << QStringLiteral("Line:3 Pos:1: Unknown statement: FROB")
            << QStringLiteral("< Script executed succesfully! >");
        QTest::newRow("syntax error with break on error: nothing runs")
            << "CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);\nFROB T;" << true << 1
            << QStringList{} << QStringLiteral("Unknown statement: FROB") << QStringLiteral("Script loaded.");
    }
    void runs() {
        QFETCH(QString, script);
        QFETCH(bool, breakOnError);
        QFETCH(int, code);
        QFETCH(QStringList, rows);
        QFETCH(QString, stderrPart);
        QFETCH(QString, lastLine);
        TestDb db;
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
        const Result r = runCli({"exec", dir->filePath("unused.fdb"), script});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Connect: \"%1\"").arg(created)));
        QVERIFY(!QFile::exists(dir->filePath("unused.fdb")));
        QCOMPARE(ids(created), QStringList{"7"});
    }

    void databaseCannotBeOpened() {
        const auto dir = qm::test::makeTempDir();
        const QString script = writeScript(*dir, "s.sql", "CREATE TABLE T (ID INT);");
        const Result r = runCli({"exec", dir->filePath("missing.fdb"), script});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExecCommand)
#include "tst_execcommand.moc"
