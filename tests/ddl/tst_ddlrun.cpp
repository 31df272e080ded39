/*
 * Checks the DDL runner and its two text helpers: errorDisplayText and splitDdlStatements are
 * driven by data rows, then each DdlRun test uses a fresh TestDb. A run is built from connection
 * values, execute runs the text either split into statements or as a single one, and commit or
 * rollback then decides what objects(), reading through a new attachment, can see. When execute or
 * commit fails the run stays active and is rolled back, and constructing a run against an
 * unreachable database throws fb::Error. The last test repeats a run through a server only when
 * one is configured.
 */
#include "ddl/DdlRun.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QTest>

using qm::ddl::DdlRun;
using DdlTarget = qm::core::ConnectionValues;

class TestDdlRun : public QObject {
    Q_OBJECT
private slots:
    void errorDisplayText_data();
    void errorDisplayText();
    void splitStatements_data();
    void splitStatements();
    void unreadableTextRunsNothing();
    void commitKeepsEveryStatement();
    void failingThirdStatementRollsBackAll();
    void setTermProcedureScript();
    void splitStatementsKeepTheirLayout();
    void wholeTextAsOneStatement();
    void emptyTextExecutesNothing();
    void tableNamesSeeTheRunsOwnTables();
    void refusedCommitLeavesARollback();
    void unreachableDatabaseThrows();
    void throughTheServer();

private:
    // Only the path and user are set, with no server name, so the run attaches to the file
    // directly; unreachableDatabaseThrows shows a server name turning the connect target into
    // host:path.
    static DdlTarget targetOf(const qm::test::TestDb& db) {
        DdlTarget target;
        target.databasePath = db.path();
        target.userName = "SYSDBA";
        return target;
    }
    // The user tables and procedures a fresh attachment sees.
    static QStringList objects(qm::test::TestDb& db) {
        // A separate attachment and transaction see only committed objects; ORDER BY 1 sorts
        // tables and procedures together, so P comes before T.
        fb::Attachment attachment = fb::Attachment::attach(db.params());
        fb::Transaction tr(attachment);
        fb::Statement st(tr);
        st.prepare(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 UNION ALL "
            "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
        st.execute();
        QStringList names;
        while (st.fetch())
            names << st.value(0).toString();
        return names;
    }
};

void TestDdlRun::errorDisplayText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The message is cut after its first colon and trimmed; with no colon it is only trimmed; a
    // colon that appears after the first line, as in the last row, leaves the text whole.
    QTest::newRow("prefix cut") << "Erro: unsuccessful metadata update "
                                << "unsuccessful metadata update";
    QTest::newRow("only the first colon") << "a: b: c"
                                          << "b: c";
    QTest::newRow("no colon, trimmed") << "  Table unknown\n-X  "
                                       << "Table unknown\n-X";
    QTest::newRow("colon in a later line") << "exception 1\n-E_FAIL\n-At procedure 'P' line: 3, col: 5"
                                           << "exception 1\n-E_FAIL\n-At procedure 'P' line: 3, col: 5";
}

void TestDdlRun::errorDisplayText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(qm::ddl::errorDisplayText(message), shown);
}

// readable is what splitDdlStatements returns; an unreadable text gives no statements and a
// non-empty error, checked together in splitStatements.
void TestDdlRun::splitStatements_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("readable");

    QTest::newRow("two statements on one line")
        << "CREATE TABLE A (X INT); CREATE TABLE B (Y INT);"
        << QStringList{"CREATE TABLE A (X INT)", "CREATE TABLE B (Y INT)"} << true;
    QTest::newRow("line breaks and indentation kept")
        << "  CREATE TABLE A (\n    X INT,\n\t  Y INT\n  );  "
        << QStringList{"CREATE TABLE A (\n    X INT,\n\t  Y INT\n  )"} << true;
    // Semicolons inside single quotes, doubled quotes, double-quoted names and -- comments do not
    // end a statement, and the comment stays in the statement text.
    QTest::newRow("semicolons in quotes and comments")
        << "INSERT INTO T VALUES ('a;b', 'it''s;'); CREATE TABLE \"A;B\" ( -- the key; first\n  X INT);"
        << QStringList{"INSERT INTO T VALUES ('a;b', 'it''s;')",
                       "CREATE TABLE \"A;B\" ( -- the key; first\n  X INT)"}
        << true;
    // CR LF and a lone CR inside quoted text stay as written, while the CR LF between statements
    // only separates them.
    QTest::newRow("line breaks in quoted text keep their kind")
        << "INSERT INTO T VALUES ('a\r\nb\rc');\r\nCOMMENT ON TABLE T IS 'x\r\ny';"
        << QStringList{"INSERT INTO T VALUES ('a\r\nb\rc')", "COMMENT ON TABLE T IS 'x\r\ny'"} << true;
    // The SET TERM lines are not sent; under the ^ terminator the semicolons of the body,
    // including the one in its comment, stay inside the procedure.
    QTest::newRow("set term body as written, set term lines not sent")
        << "SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT; -- done; really\nEND^\nSET TERM ; ^\nDROP "
           "TABLE A;"
        << QStringList{"CREATE PROCEDURE P AS\nBEGIN\n  EXIT; -- done; really\nEND", "DROP TABLE A"} << true;
    // Without SET TERM a BEGIN...END body still keeps its inner semicolons, and the statement ends
    // at the semicolon after END.
    QTest::newRow("body without set term")
        << "CREATE OR ALTER FUNCTION F RETURNS INT AS\nDECLARE X INT;\nBEGIN\n  RETURN 1;\nEND;\nDROP TABLE "
           "A;"
        << QStringList{"CREATE OR ALTER FUNCTION F RETURNS INT AS\nDECLARE X INT;\nBEGIN\n  RETURN 1;\nEND",
                       "DROP TABLE A"}
        << true;
    QTest::newRow("set and term inside names are ordinary")
        << "UPDATE SETTINGS SET TERMINAL = 1;" << QStringList{"UPDATE SETTINGS SET TERMINAL = 1"} << true;
    // Under ^ a quoted '^' is text, not a terminator.
    QTest::newRow("update set under a custom terminator")
        << "SET TERM ^ ;\nUPDATE T SET X = 1^\nUPDATE T SET Y = '^'^"
        << QStringList{"UPDATE T SET X = 1", "UPDATE T SET Y = '^'"} << true;
    QTest::newRow("text after the last terminator")
        << "DROP TABLE A;\nDROP TABLE B" << QStringList{"DROP TABLE A", "DROP TABLE B"} << true;
    // SET NAMES, SET AUTODDL, COMMIT WORK, the empty statement after it and the trailing comment
    // are all dropped, leaving only DROP TABLE A.
    QTest::newRow("client settings and commit not sent")
        << "SET NAMES UTF8;\nSET AUTODDL ON;\nDROP TABLE A;\nCOMMIT WORK;;\n/* the end */"
        << QStringList{"DROP TABLE A"} << true;
    QTest::newRow("empty") << "" << QStringList{} << true;
    // A quote still open at the end, an unknown verb or a CONNECT makes the whole text unreadable,
    // so even the good first DROP is not returned.
    QTest::newRow("quote left open") << "DROP TABLE A;\nINSERT INTO T VALUES ('a;\nDROP TABLE B;"
                                     << QStringList{} << false;
    QTest::newRow("unknown statement") << "DROP TABLE A;\nFROB T;" << QStringList{} << false;
    QTest::newRow("another database") << "CONNECT 'other.fdb';\nDROP TABLE A;" << QStringList{} << false;
}

void TestDdlRun::splitStatements() {
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QFETCH(bool, readable);
    QStringList got;
    QString error;
    QCOMPARE(qm::ddl::splitDdlStatements(text, got, error), readable);
    QCOMPARE(got, statements);
    QCOMPARE(error.isEmpty(), readable);
}

void TestDdlRun::unreadableTextRunsNothing() {
    qm::test::TestDb db;
    db.detach();
    DdlRun run(targetOf(db));
    // The quote opened on the second line never closes: nothing is executed and the error points
    // at Line:2.
    QVERIFY(!run.execute("CREATE TABLE A (X INT);\nCREATE TABLE B (Y VARCHAR(5) DEFAULT 'x);", true));
    QCOMPARE(run.executedCount(), 0);
    QVERIFY2(run.errorText().contains("Line:2"), qPrintable(run.errorText()));
    run.rollback();
    QCOMPARE(objects(db), QStringList{});
}

void TestDdlRun::commitKeepsEveryStatement() {
    qm::test::TestDb db;
    db.detach();
    {
        DdlRun run(targetOf(db));
        // The comment after the last semicolon forms no statement, so two run, and a committed run
        // is no longer active.
        QVERIFY(run.execute("CREATE TABLE A (X INT);\nCREATE TABLE B (\n  Y INT\n); -- done", true));
        QCOMPARE(run.executedCount(), 2);
        QVERIFY(run.errorText().isEmpty());
        QVERIFY(run.commit());
        QVERIFY(!run.isActive());
    }
    QCOMPARE(objects(db), (QStringList{"A", "B"}));
}

void TestDdlRun::failingThirdStatementRollsBackAll() {
    qm::test::TestDb db;
    db.detach();
    DdlRun run(targetOf(db));
    // The third statement creates A again and fails; execution stops there with two done, C is
    // never tried, and the still-active run rolls back A and B as well.
    QVERIFY(!run.execute("CREATE TABLE A (X INT); CREATE TABLE B (Y INT); CREATE TABLE A (Z INT); "
                         "CREATE TABLE C (W INT);",
                         true));
    QCOMPARE(run.executedCount(), 2);
    QVERIFY2(run.errorText().contains("A"), qPrintable(run.errorText()));
    QVERIFY(run.isActive());
    run.rollback();
    QCOMPARE(objects(db), QStringList{});
}

void TestDdlRun::setTermProcedureScript() {
    qm::test::TestDb db;
    db.detach();
    {
        DdlRun run(targetOf(db));
        // Split mode honours SET TERM: the procedure body with its semicolon-bearing comment is
        // one statement and the table another, two in all.
        QVERIFY2(run.execute("SET TERM ^ ;\n"
                             "CREATE PROCEDURE P RETURNS (R INTEGER) AS\n"
                             "BEGIN\n"
                             "  R = 1; -- the answer; always\n"
                             "  SUSPEND;\n"
                             "END^\n"
                             "SET TERM ; ^\n"
                             "CREATE TABLE T (X INT);",
                             true),
                 qPrintable(run.errorText()));
        QCOMPARE(run.executedCount(), 2);
        QVERIFY(run.commit());
    }
    QCOMPARE(objects(db), (QStringList{"P", "T"}));
    fb::Attachment attachment = fb::Attachment::attach(db.params());
    fb::Transaction tr(attachment);
    fb::Statement st(tr);
    // Selecting from P proves the stored body really runs, returning 1.
    st.prepare("SELECT R FROM P");
    st.execute();
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toString(), "1");
}

// What the server stores is the text as written: a body and a CHECK keep their lines and indentation.
void TestDdlRun::splitStatementsKeepTheirLayout() {
    const QString body = "AS\nDECLARE X INT;\nBEGIN\n  X = 1; /* one; */\n  EXIT;\nEND";
    const QString check = "CHECK (\n    X > 0\n    AND X < 10)";
    qm::test::TestDb db;
    db.detach();
    {
        DdlRun run(targetOf(db));
        QVERIFY2(run.execute("CREATE TABLE T (X INT CONSTRAINT C " + check +
                                 ");\nSET TERM ^ ;\nCREATE PROCEDURE P\n" + body + "^\nSET TERM ; ^",
                             true),
                 qPrintable(run.errorText()));
        QVERIFY(run.commit());
    }
    fb::Attachment attachment = fb::Attachment::attach(db.params());
    fb::Transaction tr(attachment);
    // The stored procedure source is the body without its first three characters, "AS\n", and the
    // CHECK is stored with its line breaks and indentation intact.
    QCOMPARE(fb::queryStrings(
                 tr, "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'"),
             QStringList{body.mid(3)});
    QCOMPARE(fb::queryStrings(tr, "SELECT FIRST 1 T.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS C JOIN "
                                  "RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME "
                                  "WHERE C.RDB$CONSTRAINT_NAME = 'C'"),
             QStringList{check});
}

void TestDdlRun::wholeTextAsOneStatement() {
    qm::test::TestDb db;
    db.detach();
    DdlRun run(targetOf(db));
    // false sends the whole text as one statement, so the semicolons inside the procedure never
    // split it.
    QVERIFY2(run.execute("CREATE PROCEDURE P AS\nDECLARE X INT;\nBEGIN\n  X = 1;\nEND", false),
             qPrintable(run.errorText()));
    QCOMPARE(run.executedCount(), 1);
    QVERIFY(run.commit());
    QCOMPARE(objects(db), QStringList{"P"});
}

void TestDdlRun::emptyTextExecutesNothing() {
    qm::test::TestDb db;
    db.detach();
    DdlRun run(targetOf(db));
    // Only whitespace, a comment and a SET TERM line: zero statements, yet execute succeeds and
    // the empty run still commits.
    QVERIFY(run.execute("  \n-- nothing\nSET TERM ^ ;\n", true));
    QCOMPARE(run.executedCount(), 0);
    QVERIFY(run.commit());
}

void TestDdlRun::tableNamesSeeTheRunsOwnTables() {
    qm::test::TestDb db;
    db.exec({"CREATE TABLE OLD_ONE (X INT)", "CREATE VIEW V AS SELECT X FROM OLD_ONE"});
    db.detach();
    DdlRun run(targetOf(db));
    // tableNames already lists the uncommitted "New one", with its case and space kept, next to
    // the existing OLD_ONE and the view V, sorted.
    QVERIFY(run.execute("CREATE TABLE \"New one\" (X INT);", true));
    // Views carry the same flag: they are highlighted as tables too.
    QCOMPARE(run.tableNames(), (QStringList{"New one", "OLD_ONE", "V"}));
}

void TestDdlRun::refusedCommitLeavesARollback() {
    qm::test::TestDb db;
    // db is not detached here: its attachment hosts the reader that keeps A open while the run
    // tries to drop it.
    db.exec({"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"});
    // Another attachment keeps the table in use while the run drops it.
    fb::Transaction reader(db.attachment());
    fb::Statement st(reader);
    st.prepare("SELECT X FROM A");
    st.execute();
    QVERIFY(st.fetch());
    DdlRun run(targetOf(db));
    QVERIFY(run.execute("DROP TABLE A;", true));
    // Whether a table in use can be dropped depends on the server, so the test is skipped when the
    // commit goes through.
    if (run.commit())
        QSKIP("The server let the table go while in use");
    // A refused commit reports "in use" and leaves the run active, so rollback is still possible
    // and needed.
    QVERIFY2(run.errorText().contains("in use"), qPrintable(run.errorText()));
    QVERIFY(run.isActive());
    run.rollback();
    // The reader's cursor and transaction end before detach, and objects then shows that A
    // survived.
    st.closeCursor();
    reader.commit();
    db.detach();
    QCOMPARE(objects(db), QStringList{"A"});
}

void TestDdlRun::unreachableDatabaseThrows() {
    auto dir = qm::test::makeTempDir();
    DdlTarget target;
    target.databasePath = dir->filePath("missing.fdb");
    target.userName = "SYSDBA";
    // The constructor attaches at once, so a missing file throws fb::Error before any text is run.
    QVERIFY_THROWS_EXCEPTION(fb::Error, DdlRun{target});
    target.serverName = "localhost";
    // With a server name set, the connect target becomes "localhost:" followed by the path.
    QCOMPARE(target.connectParams().database, "localhost:" + target.databasePath);
}

void TestDdlRun::throughTheServer() {
    // The server comes from the environment; without QM_TEST_SERVER the test is skipped.
    const auto server = qm::test::TestServer::fromEnvironment();
    if (!server.available())
        QSKIP("QM_TEST_SERVER is not set");
    qm::test::TestDb db;
    db.detach();
    DdlTarget target = targetOf(db);
    target.serverName = server.host;
    target.userName = server.user;
    target.password = server.password;
    {
        DdlRun run(target);
        QVERIFY2(run.execute("CREATE TABLE R (X INT);", true), qPrintable(run.errorText()));
        QVERIFY(run.commit());
    }
    // A wrong password makes construction throw, while R, committed through the server earlier,
    // stays in the file.
    target.password += "x";
    QVERIFY_THROWS_EXCEPTION(fb::Error, DdlRun{target});
    QCOMPARE(objects(db), QStringList{"R"});
}

QTEST_GUILESS_MAIN(TestDdlRun)
#include "tst_ddlrun.moc"
