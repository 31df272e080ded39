/*
 * Tests TIBSQLExec, the engine that runs a script as a list of statements, against real Firebird
 * databases through a TDBCConnectionFIB. Runner wires an engine to its connection and collects the
 * log lines and error texts the engine reports through callbacks. Each test loads a script from
 * text, a file or bytes, connects, calls Execute, disconnects, and detaches the TestDb before
 * reading rows back with queryRows. Results are judged by Execute's return value, ErrorCount, the
 * error stored on each statement and the exact log lines. Several tests also run the same script
 * through isql-fb as an external process and require the stored sources, extracts or rows to
 * match.
 */
#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TIBSQLExec.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/QueryRows.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace qm::comparer;
using qm::test::queryRows;
using qm::test::TestDb;

namespace {

// An engine with its connection, collecting log lines and errors.
struct Runner {
    // connection is declared before engine, so it is built first and destroyed last; engine keeps
    // a pointer to it.
    TDBCConnectionFIB connection;
    TIBSQLExec engine;
    QStringList log;
    QStringList errors;

    // The database defaults to empty for scripts that name their own database with CREATE DATABASE
    // or CONNECT.
    explicit Runner(const QString& database = {}) {
        engine.DBCConnection = &connection;
        engine.ConnectOptions.DatabaseName = database;
        engine.ConnectOptions.UserName = QStringLiteral("SYSDBA");
        engine.OnLogNextLine = [this](const QString& l) { log << l; };
        engine.OnErrorMessage = [this](const QString& e) { errors << e; };
    }
    // ApplyOptionsToConnection copies ConnectOptions into the connection, so options set during
    // loading, such as the path from a CREATE DATABASE, are in place before Connect.
    void connect() {
        engine.ApplyOptionsToConnection();
        connection.Connect();
    }
};

// Merged channels put isql-fb's error text into the returned output, where the callers look for
// "Statement failed". After two minutes a fixed text is returned instead of the output.
QString isql(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), arguments);
    if (!p.waitForFinished(120000))
        return QStringLiteral("isql-fb did not finish");
    return QString::fromUtf8(p.readAll());
}

} // namespace

// Executing script statement lists against real databases.
class TestScriptExec : public QObject {
    Q_OBJECT

private slots:
    // A failing statement in the middle is reported and rolled back alone; the rest runs unless
    // BreakOnError is set. A trigger body needs no SET TERM.
    void middleStatementFails_data() {
        QTest::addColumn<bool>("breakOnError");
        QTest::addColumn<QStringList>("expectedRows");
        QTest::addColumn<QString>("lastLog");
        // Both rows end with a summary of one error; only the rows written and the "Break on
        // Error" line differ.
        QTest::newRow("continue") << false << QStringList{"1|ONE", "3|THREE"}
                                  << QStringLiteral("< Script executed: 1 errors... >");
        QTest::newRow("break on error")
            << true << QStringList{"1|ONE"} << QStringLiteral("< Script executed: 1 errors... >");
    }
    void middleStatementFails() {
        QFETCH(bool, breakOnError);
        QFETCH(QStringList, expectedRows);
        QFETCH(QString, lastLog);
        TestDb db;
        Runner run(db.path());
        run.engine.BreakOnError = breakOnError;
        // Five statements are loaded: the trigger body with its inner semicolons stays a single
        // statement without SET TERM, followed by three inserts.
        QVERIFY(run.engine.LoadScriptFromText(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));\n"
            "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n  IF (NEW.NAME IS NOT NULL) THEN\n"
            "    NEW.NAME = UPPER(NEW.NAME);\nEND;\n"
            "INSERT INTO T VALUES (1, 'one');\nINSERT INTO T VALUES (1, 'dup');\nINSERT INTO T VALUES (3, "
            "'three');")));
        QCOMPARE(run.engine.Count(), 5);
        run.connect();
        // Statements are counted from 0, so Statement(3) is the duplicate insert of ID 1 and
        // carries the reported error, while Statement(2), the first insert, has none. Continuing
        // writes IDs 1 and 3; breaking stops before ID 3. The trigger uppercases the names.
        QVERIFY(!run.engine.Execute());
        QCOMPARE(run.engine.ErrorCount(), 1);
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors[0].contains(QLatin1String("PRIMARY or UNIQUE KEY")), qPrintable(run.errors[0]));
        QCOMPARE(run.engine.Statement(3).error, run.errors[0]);
        QVERIFY(run.engine.Statement(2).error.isEmpty());
        QCOMPARE(run.log.last(), lastLog);
        QCOMPARE(run.log.contains(QStringLiteral("< Break on Error! >")), breakOnError);
        QVERIFY(run.log.contains(QStringLiteral("< Exec SQL >: T_BI: create")));
        // Connected before the run: still connected after it, nothing left uncommitted.
        QVERIFY(run.connection.Connected());
        QVERIFY(!run.connection.InTransaction());
        run.connection.Disconnect();
        // The database is detached only after the engine's connection is gone, and before
        // queryRows opens it again.
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID")), expectedRows);
    }

    void emptyUnassignedAndDisconnected() {
        TIBSQLExec engine;
        QStringList log, errors;
        engine.OnLogNextLine = [&](const QString& l) { log << l; };
        engine.OnErrorMessage = [&](const QString& e) { errors << e; };
        // An empty list counts as a success, with one log line.
        QVERIFY(engine.Execute());
        QCOMPARE(log, QStringList{"Update script is empty."});

        // With no DBCConnection assigned the run fails with the property error.
        engine.AddStatement(QStringLiteral("CREATE TABLE T (A INT)"), StmtType::Sql);
        QVERIFY(!engine.Execute());
        QCOMPARE(errors, QStringList{"TIBSQLExec(IBSQLExec): Connection property not assigned."});

        TDBCConnectionFIB connection;
        engine.DBCConnection = &connection;
        // The connection is assigned but never connected, so the run reports one disconnection
        // error. The skipped statement is still logged in full, its text prefixed by "//", before
        // the summary.
        engine.AddStatement(QStringLiteral("ignored"), StmtType::Sql)->skip = true;
        engine.FullLog = true;
        errors.clear();
        log.clear();
        QVERIFY(!engine.Execute());
        QCOMPARE(errors, QStringList{"Disconnected from database..."});
        QCOMPARE(engine.ErrorCount(), 1);
        QCOMPARE(log, (QStringList{"Updating target database...", "< Skipping statement >:", "// ignored",
                                   "< Script executed: 1 errors... >"}));

        // Calls from the events of a running script are refused: the list stays as it is.
        bool nested = true;
        // Should the callback run, both nested calls must be refused; Count staying at 2 shows the
        // list was not replaced.
        engine.OnAfterStatementExecute = [&](int) {
            nested =
                nested && !engine.Execute() && !engine.LoadScriptFromText(QStringLiteral("DROP TABLE T;"));
        };
        engine.Execute();
        QVERIFY(nested);
        QCOMPARE(engine.Count(), 2);
    }

    // CREATE DATABASE creates and connects; CONNECT moves to another database; a run that started
    // disconnected ends disconnected.
    void createDatabaseAndConnect() {
        const auto dir = qm::test::makeTempDir();
        const QString created = dir->filePath(QStringLiteral("new.fdb"));
        TestDb other;
        other.detach();
        // The Runner is given no database: loading the CREATE DATABASE sets
        // ConnectOptions.DatabaseName to the new path, as checked just below.
        Runner run;
        // Table A goes into the created database. CONNECT moves to the other database for B, and
        // RECONNECT returns to that same other database for C, giving A in the first and B, C in
        // the second.
        QVERIFY(run.engine.LoadScriptFromText(
            QStringLiteral(
                "SET SQL DIALECT 3;\nCREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 4096 "
                "DEFAULT CHARACTER SET WIN1252;\nCREATE TABLE A (X INT);\n"
                "CONNECT '%2' USER 'SYSDBA';\nCREATE TABLE B (X INT);\nRECONNECT;\nCREATE TABLE C (X INT);")
                .arg(created, other.path())));
        QCOMPARE(run.engine.ConnectOptions.DatabaseName, created);
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        // The run began disconnected, so it ends disconnected even though the script connected
        // twice.
        QVERIFY(!run.connection.Connected());
        QVERIFY(run.log.contains(QStringLiteral("Connect: \"%1\"").arg(created)));
        QVERIFY(run.log.contains(QStringLiteral("Dialect: 3. DBCharSet: WIN1252.")));
        QVERIFY(run.log.contains(QStringLiteral("ReConnect...")));
        const QString tables = QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
        QCOMPARE(queryRows(created, tables), QStringList{"A"});
        QCOMPARE(queryRows(other.path(), tables), (QStringList{"B", "C"}));
        QCOMPARE(queryRows(created, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")),
                 QStringList{"4096"});
        QCOMPARE(queryRows(created, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")),
                 QStringList{"WIN1252"});

        // A database that cannot be created is reported with the fixed text first.
        Runner failing;
        // The file already exists from the first run, so creating it fails; the error starts with
        // the fixed text and a line break, followed by the server's message.
        QVERIFY(failing.engine.LoadScriptFromText(
            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';").arg(created))); // exists already
        QVERIFY(!failing.engine.Execute());
        QCOMPARE(failing.errors.size(), 1);
        QVERIFY(failing.errors[0].startsWith(QLatin1String("Cann't create database.\n")));
    }

    // A dialect 1 database is created as the script says, and a later connection follows its dialect.
    void dialectFollowsTheDatabase() {
        const auto dir = qm::test::makeTempDir();
        const QString path = dir->filePath(QStringLiteral("d1.fdb"));
        Runner create;
        // In dialect 1 a double-quoted text is a string literal, so the insert stores "in quotes".
        QVERIFY(create.engine.LoadScriptFromText(
            QStringLiteral("SET SQL DIALECT 1;\nCREATE DATABASE '%1' USER 'SYSDBA';\n"
                           "CREATE TABLE T (S VARCHAR(10));\nINSERT INTO T VALUES (\"in quotes\");")
                .arg(path)));
        QVERIFY2(create.engine.Execute(), qPrintable(create.errors.join('\n')));
        QVERIFY(create.log.contains(QStringLiteral("Dialect: 1. DBCharSet: NONE.")));

        Runner later(path); // options say dialect 3
        QVERIFY(later.engine.LoadScriptFromText(QStringLiteral("INSERT INTO T VALUES (\"again\");")));
        later.connect();
        // The Runner's options say dialect 3, but after connecting the connection takes dialect 1
        // from the database; "again" is therefore a literal and not a column name.
        QCOMPARE(later.connection.EngineOptions.SQLDialect, 1);
        QVERIFY2(later.engine.Execute(), qPrintable(later.errors.join('\n')));
        later.connection.Disconnect();
        QCOMPARE(queryRows(path, QStringLiteral("SELECT S FROM T ORDER BY S")),
                 (QStringList{"again", "in quotes"}));
    }

    // Descriptions are written with COMMENT ON (system tables are read-only).
    void descriptions() {
        TestDb db;
        db.exec({"CREATE TABLE T (A INT)", "CREATE DOMAIN D INT"});
        Runner run(db.path());
        QVERIFY(run.engine.LoadScriptFromText(
            QStringLiteral("DESCRIBE TABLE T 'table text';\nDESCRIBE FIELD A TABLE T 'it''s A';\n"
                           "COMMENT ON DOMAIN D IS 'domain';")));
        // Three loaded statements plus this database description give four "<Update Description>"
        // lines.
        run.engine.AddDescription(ObjKind::Database, {}, {}, QStringLiteral("the database"));
        run.connect();
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.log.count(QStringLiteral("<Update Description>")), 4);
        // The full log shows whole texts, line by line.
        run.log.clear();
        run.engine.FullLog = true;
        // Rewriting statement 0 over two lines shows that FullLog logs a statement header followed
        // by each line of its text; log[0] comes before these three lines.
        run.engine.Statement(0).setText(QStringLiteral("DESCRIBE TABLE T\n'table text'"));
        QVERIFY(run.engine.Execute());
        QCOMPARE(run.log.mid(1, 3),
                 (QStringList{"< Update Description >:", "DESCRIBE TABLE T", "'table text'"}));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(),
                           QStringLiteral(
                               "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T' "
                               "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'A' "
                               "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D' "
                               "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$DATABASE")),
                 (QStringList{"table text", "it's A", "domain", "the database"}));
    }

    // Parameters named by blob file addresses take their bytes from the blob data file beside the script.
    void blobFileStatements() {
        TestDb db;
        db.exec({"CREATE TABLE T (ID INT, B BLOB SUB_TYPE 0)"});
        const auto dir = qm::test::makeTempDir();
        QFile blob(dir->filePath(QStringLiteral("data.lob")));
        QVERIFY(blob.open(QIODevice::WriteOnly));
        // The data file holds the 11 bytes "hello world". Each address gives an offset and a
        // length in hex: H00000006_00000005 is offset 6, length 5, which gives "world", and
        // H00000000_0000000B is the whole 11 bytes, overwriting ID 2's "hello".
        blob.write("hello world");
        blob.close();
        QFile script(dir->filePath(QStringLiteral("s.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("SET BLOBFILE 'data.lob';\n"
                     "INSERT INTO T VALUES (1, :H00000006_00000005);\n"
                     "INSERT INTO T VALUES (2, :H00000000_00000005);\n"
                     "UPDATE T SET B = :H00000000_0000000B WHERE ID = 2;\n"
                     "INSERT INTO T VALUES (3, :H00000006_00000009);\n"
                     "INSERT INTO T VALUES (4, :X00000006_00000005);\n"
                     "INSERT INTO T VALUES (5, :H0000000G_00000005);\n");
        script.close();
        Runner run(db.path());
        QVERIFY(run.engine.LoadScriptFromFile(script.fileName()));
        run.connect();
        QVERIFY(!run.engine.Execute());
        // H00000006_00000009 would end at byte 15 of 11, the X prefix is not a known format and G
        // is not a hex digit, so rows 3 to 5 are not written and the three errors come in script
        // order.
        QCOMPARE(run.errors, (QStringList{"Blob-address beyond the end of the BlobFile: H00000006_00000009",
                                          "Unknown Params-format for Boob-address.",
                                          "Invalid HEX-value in Blob-address."}));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT ID, CAST(B AS VARCHAR(20)) FROM T ORDER BY ID")),
                 (QStringList{"1|world", "2|hello world"}));

        // Without a script file a relative blob file name cannot be found.
        Runner noFile(db.path());
        // The file name is relative and there is no script file to resolve it against, so two
        // errors are reported and nothing is inserted.
        QVERIFY(noFile.engine.LoadScriptFromText(
            QStringLiteral("SET BLOBFILE 'data.lob';\n"
                           "INSERT INTO T VALUES (9, :H00000000_00000001);")));
        noFile.connect();
        QVERIFY(!noFile.engine.Execute());
        QCOMPARE(noFile.errors, (QStringList{"ScriptFileName not specified (for BlobFile).",
                                             "BlobFileName not specified for Params fill."}));
    }

    // The commands of isql scripts: rows of queries are counted, display settings are ignored, SET
    // PLANONLY prepares without executing, SET BAIL ON stops at an error from there on, EXIT ends.
    void isqlCommands() {
        TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)",
                 "CREATE PROCEDURE TWO RETURNS (R INT) AS BEGIN R = 2; END"});
        Runner run(db.path());
        QVERIFY2(run.engine.LoadScriptFromText(QStringLiteral(
                     "SET LIST ON;\nSET ECHO ON;\nSET STATS;\nSET HEADING OFF;\nSET COUNT ON;\nSET PLAN ON;\n"
                     "SET WARNINGS ON;\nSET BLOB ALL;\nSET TIME ON;\nSET WIDTH ID 5;\nSET ROWCOUNT 10;\n"
                     "SHOW TABLES;\nOUTPUT /dev/null;\nOUTPUT;\n"
                     "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2) RETURNING ID;\n"
                     "SELECT ID FROM T;\nEXECUTE BLOCK RETURNS (X INT) AS BEGIN X = 1; SUSPEND; X = 2; "
                     "SUSPEND; END;\n"
                     "EXECUTE PROCEDURE TWO;\n"
                     "SET PLANONLY ON;\nINSERT INTO T VALUES (3);\nCREATE TABLE NOT_MADE (A INT);\n"
                     "SET PLANONLY OFF;\n"
                     "INSERT INTO T VALUES (1);\nSET BAIL ON;\nINSERT INTO T VALUES (4);\n"
                     "INSERT INTO T VALUES (4);\nINSERT INTO T VALUES (5);")),
                 qPrintable(run.errors.join('\n')));
        run.connect();
        QVERIFY(!run.engine.Execute());
        QCOMPARE(run.errors.size(), 2); // the duplicates of 1 and of 4
        // The fourteen ignored commands are the eleven SET display settings, SHOW TABLES and the
        // two OUTPUT lines.
        QVERIFY(run.log.contains(QStringLiteral("< Ignored >: SET LIST ON")));
        QVERIFY(run.log.contains(QStringLiteral("< Ignored >: SHOW TABLES")));
        QCOMPARE(run.log.filter(QStringLiteral("< Ignored >")).size(), 14);
        const QStringList counts = run.log.filter(QStringLiteral("< Rows fetched"));
        // The counts are: the RETURNING insert 1, the SELECT 2 (IDs 1 and 2), the EXECUTE BLOCK 2
        // and the procedure 1.
        QCOMPARE(counts, (QStringList{"< Rows fetched: 1 >", "< Rows fetched: 2 >", "< Rows fetched: 2 >",
                                      "< Rows fetched: 1 >"}));
        // The two statements under PLANONLY are only prepared, so ID 3 and NOT_MADE never appear.
        QCOMPARE(run.log.filter(QStringLiteral("< Prepare SQL (PLANONLY) >")).size(), 2);
        // The duplicate 1 comes before BAIL and the run goes on; the duplicate 4 comes after it,
        // so the run breaks and 5 is never inserted.
        QCOMPARE(run.log.mid(run.log.size() - 2),
                 (QStringList{"< Break on Error! >", "< Script executed: 2 errors... >"}));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT ID FROM T ORDER BY ID")),
                 (QStringList{"1", "2", "4"}));
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                     "WHERE RDB$RELATION_NAME = 'NOT_MADE'")),
                 QStringList{"0"});
    }

    // What the loader could not read is named by its lines where the run passes it and counted in the
    // summary; the run's result says so. With SET BAIL ON before it, the run stops there.
    void parseErrorsInTheSummary_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("unterminated string")
            << "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES ('2);\nINSERT INTO T VALUES (3);\n"
            << QStringList{"1"}
            << QStringList{"< Not executed: lines 2 to 3: Missing: ' >", "< Script executed: 1 errors... >"};
        QTest::newRow("unterminated comment")
            << "INSERT INTO T VALUES (1); /* open\nINSERT INTO T VALUES (2);" << QStringList{"1"}
            << QStringList{"< Not executed: lines 1 to 2: Missing: */ >", "< Script executed: 1 errors... >"};
        QTest::newRow("rollback in the middle")
            << "INSERT INTO T VALUES (1);\nROLLBACK;\nINSERT INTO T VALUES (3);" << QStringList{"1", "3"}
            << QStringList{"< Script executed: 1 errors... >"};
        QTest::newRow("bail stops at a parse error")
            << "SET BAIL ON;\nINSERT INTO T VALUES (1);\nFROB;\nINSERT INTO T VALUES (3);" << QStringList{"1"}
            << QStringList{"< Not executed: line 3: Unknown statement: FROB >", "< Break on Error! >",
                           "< Script executed: 1 errors... >"};
    }
    void parseErrorsInTheSummary() {
        QFETCH(QString, script);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, tail);
        TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER)"});
        Runner run(db.path());
        // LoadScriptFromText returns false in every row, because each script contains something
        // the loader rejects; the run still executes what it could read.
        QVERIFY(!run.engine.LoadScriptFromText(script));
        run.connect();
        QVERIFY(!run.engine.Execute());
        QCOMPARE(run.log.mid(run.log.size() - tail.size()), tail);
        QVERIFY(
            run.log.contains(QStringLiteral("< Not executed: line 2: ROLLBACK is not supported in a script "
                                            "run statement by statement: each statement is committed on "
                                            "its own >")) == script.contains(QLatin1String("ROLLBACK")));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT ID FROM T ORDER BY ID")), rows);
    }

    // INPUT runs a file, found beside the script that names it, in place.
    void inputRunsAFile() {
        TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER)"});
        const auto dir = qm::test::makeTempDir();
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir->filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // INPUT names resolve against the file that contains them: sub/one.sql from main.sql's
        // folder, then the unquoted two.sql from sub.
        write(QStringLiteral("main.sql"),
              "INSERT INTO T VALUES (1);\nINPUT 'sub/one.sql';\nEXECUTE PROCEDURE P;\n"
              "INSERT INTO T VALUES (5);");
        write(QStringLiteral("sub/one.sql"),
              "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (4); END^\n"
              "SET TERM ; ^\nINSERT INTO T VALUES (2);\nINPUT two.sql;");
        // In its own character set: the Latin-1 byte of "é".
        write(QStringLiteral("sub/two.sql"), "SET NAMES ISO8859_1;\nINSERT INTO T VALUES (3); -- caf\xE9\n");
        Runner run(db.path());
        QVERIFY2(run.engine.LoadScriptFromFile(dir->filePath(QStringLiteral("main.sql"))),
                 qPrintable(run.errors.join('\n')));
        run.connect();
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT ID FROM T ORDER BY ID")),
                 (QStringList{"1", "2", "3", "4", "5"}));
    }

    // A script that is not UTF-8 is read in the set its SET NAMES names, one given in ScriptCharset in
    // that set always, and the text arrives intact; without either, invalid UTF-8 is an error naming
    // the line, and nothing runs.
    void scriptCharsets_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("error");
        // The expected rows show the WIN1252 bytes arriving as "café €".
        const QByteArray insert = "INSERT INTO T VALUES ('caf\xE9 \x80');\n";
        QTest::newRow("SET NAMES") << "SET NAMES WIN1252;\n" + insert << QString() << QStringList{"café €"}
                                   << QString();
        QTest::newRow("given set") << insert << QStringLiteral("WIN1252") << QStringList{"café €"}
                                   << QString();
        QTest::newRow("utf-8") << QByteArray("INSERT INTO T VALUES ('caf\xC3\xA9');") << QString()
                               << QStringList{"café"} << QString();
        // The first line is valid, but a decoding error stops the whole script. Position 27 is
        // counted from 1 along "INSERT INTO T VALUES ('caf", landing on the byte after "f".
        QTest::newRow("not utf-8") << "INSERT INTO T VALUES ('a');\n" + insert << QString() << QStringList{}
                                   << "Script: s.sql Line:2 Pos:27: the script is not valid UTF-8";
        // Position 24 is the byte just after the opening quote.
        QTest::newRow("not in the named set")
            << QByteArray("SET NAMES WIN1252;\nINSERT INTO T VALUES ('\x81');") << QString() << QStringList{}
            << "Script: s.sql Line:2 Pos:24: the script is not valid WIN1252 text";
        QTest::newRow("unknown set") << QByteArray("SET NAMES FOO;\nINSERT INTO T VALUES ('\xE9');")
                                     << QString() << QStringList{}
                                     << "Script: s.sql: unknown character set FOO";
        // A UTF-8 script is read as UTF-8 whatever connection set it names.
        QTest::newRow("utf-8 naming another set")
            << QByteArray("SET NAMES WIN1252;\nINSERT INTO T VALUES ('caf\xC3\xA9');") << QString()
            << QStringList{"café"} << QString();
        // A given ScriptCharset overrides UTF-8 detection, so the two UTF-8 bytes of "é" are read
        // as two WIN1252 characters.
        QTest::newRow("given set wins") << QByteArray("INSERT INTO T VALUES ('caf\xC3\xA9');")
                                        << QStringLiteral("WIN1252") << QStringList{"cafÃ©"} << QString();
    }
    void scriptCharsets() {
        QFETCH(QByteArray, script);
        QFETCH(QString, charset);
        QFETCH(QStringList, rows);
        QFETCH(QString, error);
        TestDb db;
        db.exec({"CREATE TABLE T (S VARCHAR(20) CHARACTER SET UTF8)"});
        Runner run(db.path());
        run.engine.ScriptCharset = charset;
        run.engine.ScriptFileName = QStringLiteral("s.sql");
        // Load and Execute must both fail exactly when an error is expected; on failure there is
        // one error, the summary line, and no rows.
        QCOMPARE(run.engine.LoadScriptFromBytes(script), error.isEmpty());
        run.connect();
        QCOMPARE(run.engine.Execute(), error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(run.errors.size(), 1);
            QVERIFY2(run.errors[0].startsWith(error), qPrintable(run.errors[0]));
            QCOMPARE(run.log.last(), QStringLiteral("< Script executed: 1 errors... >"));
        }
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT S FROM T")), rows);
    }

    // The text sent to the server keeps every character up to the terminator: a stored source holds what
    // isql-fb stores for the same script.
    void storedSourceMatchesIsql() {
        const QString script = QStringLiteral("CREATE TABLE T (A INTEGER DEFAULT 0 -- zero\n, B INTEGER);\n"
                                              "CREATE VIEW V1 AS SELECT 1 AS X FROM RDB$DATABASE -- note\n;\n"
                                              "CREATE VIEW V2 AS SELECT A FROM T /* b */  \n  ;\n"
                                              "SET TERM ^ ;\nCREATE PROCEDURE P (I INT = 1 -- one\n) AS "
                                              "BEGIN END -- end of p\n^\nSET TERM ; ^\n");
        const auto dir = qm::test::makeTempDir();
        QFile file(dir->filePath(QStringLiteral("s.sql")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        TestDb ours(QStringLiteral("ours.fdb"));
        TestDb theirs(QStringLiteral("theirs.fdb"));
        theirs.detach();
        // isql-fb builds the reference database from the same file; theirs is detached first so
        // isql-fb can open it.
        const QString output = isql({"-q", "-user", "SYSDBA", "-bail", "-i", file.fileName(), theirs.path()});
        QVERIFY2(!output.contains(QLatin1String("Statement failed")), qPrintable(output));
        Runner run(ours.path());
        QVERIFY(run.engine.LoadScriptFromFile(file.fileName()));
        ours.detach();
        run.connect();
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        run.connection.Disconnect();
        const QString sources = QStringLiteral(
            "SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$VIEW_SOURCE IS NOT NULL "
            "UNION ALL SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P' "
            "UNION ALL SELECT RDB$DEFAULT_SOURCE FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = "
            "'P' "
            "UNION ALL SELECT RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T'");
        const QStringList mine = queryRows(ours.path(), sources);
        // A comment placed between a view's text and its terminator must reach the stored source,
        // so "-- note" proves nothing before the terminator is trimmed.
        QVERIFY(mine.join('|').contains(QLatin1String("-- note")));
        QCOMPARE(mine, queryRows(theirs.path(), sources));
    }

    // A stop asked between statements ends the run before the next one, which is named; the statements
    // before it stay committed.
    void stopBetweenStatements() {
        TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER)"});
        Runner run(db.path());
        QVERIFY(run.engine.LoadScriptFromText(QStringLiteral(
            "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\n\nINSERT INTO T VALUES (3);")));
        int executed = 0;
        run.engine.OnAfterStatementExecute = [&](int) { ++executed; };
        run.engine.StopRequested = [&] { return executed == 2; };
        run.connect();
        QVERIFY(!run.engine.Execute());
        QCOMPARE(run.engine.InterruptedAtLine(), 4);
        QCOMPARE(run.errors,
                 QStringList{"Script interrupted at line 4: the statements from there on were not "
                             "executed."});
        QCOMPARE(run.log.last(), QStringLiteral("< Script interrupted at line 4 >"));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(queryRows(db.path(), QStringLiteral("SELECT ID FROM T ORDER BY ID")),
                 (QStringList{"1", "2"}));
    }

    // The fixture runs without an error and builds the same objects and data as isql-fb running it.
    void fixtureMatchesIsql() {
        const QString fixture = QStringLiteral(QM_SOURCE_DIR "/tests/fixtures/script/schema.sql");
        TestDb ours(QStringLiteral("ours.fdb"));
        TestDb theirs(QStringLiteral("theirs.fdb"));
        theirs.detach();
        const QString isqlOutput =
            isql({"-q", "-ch", "UTF8", "-user", "SYSDBA", "-bail", "-i", fixture, theirs.path()});
        QVERIFY2(!isqlOutput.contains(QLatin1String("Statement failed")), qPrintable(isqlOutput));

        Runner run(ours.path());
        QVERIFY2(run.engine.LoadScriptFromFile(fixture), qPrintable(run.errors.join('\n')));
        ours.detach();
        run.connect();
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        run.connection.Disconnect();

        auto extract = [](const QString& path) {
            QString text = isql({"-x", "-user", "SYSDBA", path});
            // The CREATE DATABASE comment line holds the database's own path, which differs
            // between the two files, so it is removed before comparing.
            text.remove(QRegularExpression(QStringLiteral("/\\* CREATE DATABASE [^\n]*\n")));
            return text;
        };
        const QString ourExtract = extract(ours.path());
        // These two checks show the extract holds real content, so equality with isql-fb's extract
        // is not two empty texts matching.
        QVERIFY(ourExtract.contains(QLatin1String("ALTER PROCEDURE SP_ORDER_LINES")));
        QVERIFY(ourExtract.contains(QLatin1String("COMPUTED BY (QUANTITY * UNIT_PRICE)")));
        QCOMPARE(ourExtract, extract(theirs.path()));

        const char* const queries[] = {
            "SELECT ID, NAME, \"Nick Name\", CREDIT, ACTIVE, EMAIL FROM CUSTOMER ORDER BY ID",
            "SELECT ID, TITLE, PRICE, STOCK, CAST(NOTES AS VARCHAR(50)) FROM PRODUCT ORDER BY ID",
            "SELECT ID, CUSTOMER_ID, ORDERED, STATUS FROM ORDERS ORDER BY ID",
            "SELECT ORDER_ID, LINE_NO, PRODUCT_ID, QUANTITY, UNIT_PRICE, TOTAL FROM ORDER_LINE ORDER BY 1, 2",
            "SELECT GEN_ID(GEN_CUSTOMER, 0), GEN_ID(SEQ_ORDER, 0) FROM RDB$DATABASE",
            "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CUSTOMER'",
        };
        for (const char* sql : queries) {
            const QStringList mine = queryRows(ours.path(), QString::fromUtf8(sql));
            // Each query must return rows, so a match cannot come from two empty tables.
            QVERIFY2(!mine.isEmpty(), sql);
            QCOMPARE(mine, queryRows(theirs.path(), QString::fromUtf8(sql)));
        }
        QCOMPARE(queryRows(ours.path(), QStringLiteral("SELECT NAME FROM CUSTOMER ORDER BY ID")),
                 (QStringList{"Ana Souza", "Carla Dias"}));
    }
};

QTEST_GUILESS_MAIN(TestScriptExec)
#include "tst_scriptexec.moc"
