/*
 * Checks the Firebird script parser and the statement engine built on it, using Qt Test.
 * Data-driven cases feed script text to TFBScriptParser::parse. They compare a compact rendering
 * of each kept statement and each error with expected strings. Other cases drive TIBSQLExec, which
 * loads scripts into a statement list and renders that list back to lines with SET TERM blocks and
 * optional COMMIT WORK lines, recording each statement's rendered line. The last case loads a
 * rendered list again and expects the same statements; expected statement lines are zero-based,
 * while error lines and positions are one-based.
 */
#include "comparer/TFBScriptParser.h"
#include "comparer/TIBSQLExec.h"

#include <QHash>
#include <QTest>

using namespace qm::comparer;

// The script loader (types, ends, errors with their places) and the rendering of a statement list.
class TestScriptLoader : public QObject {
    Q_OBJECT

    // "type/kind/action/name@line" for each statement.
    static QStringList describe(const TFBScriptParser& parser) {
        QStringList list;
        for (const TStatement& st : parser.statements())
            list << QStringLiteral("%1/%2/%3/%4@%5")
                        .arg(st.type)
                        .arg(st.kindCode)
                        .arg(st.actionCode)
                        .arg(st.objName)
                        .arg(st.firstLine);
        return list;
    }
    // Joins the one-based line, the one-based column and the message, so "3:10:..." points at
    // column 10 of the third line.
    static QStringList errors(const TFBScriptParser& parser) {
        QStringList list;
        for (const auto& e : parser.errors())
            list << QStringLiteral("%1:%2:%3").arg(e.line).arg(e.pos).arg(e.message);
        return list;
    }

private slots:
    // Each row pairs a script with the statements expected to be kept and the errors expected,
    // both in order of appearance.
    void parse_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("errors");

        // Two statements on one line share its number: UPDATE and DELETE are both @2.
        QTest::newRow("ddl and dml") << "CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);\n"
                                        "UPDATE T SET A = 2;  DELETE FROM T;\nDROP TABLE T;"
                                     << QStringList{"6/1/1/T@0", "6/0/12/T@1", "6/0/13/T@2", "6/0/14/T@2",
                                                    "6/1/3/T@3"}
                                     << QStringList{};
        QTest::newRow("quotes and comments hide terminators")
            << "-- a; b\nINSERT INTO T VALUES ('x;''y', \"q;\", `z;`);\n/* c;\n */ DELETE FROM T --;\n;"
            << QStringList{"6/0/12/T@1", "6/0/14/T@3"} << QStringList{};
        // The rows show q-strings taking the character after the quote as delimiter, closed by the
        // matching bracket for '{' or '(', so the quotes and semicolons inside do not end the
        // statement.
        QTest::newRow("q-strings") << "INSERT INTO T VALUES (q'{it's; }', Q'!a;'!', q'(x')');\nDELETE FROM T;"
                                   << QStringList{"6/0/12/T@0", "6/0/14/T@1"} << QStringList{};
        // SET TERM statements produce no entry of their own. The body ends at '^', so its inner
        // 'EXIT;' stays inside it, and after switching back, DROP is ended by ';' again.
        QTest::newRow("set term") << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\n"
                                     "DROP PROCEDURE P;"
                                  << QStringList{"8/2/1/P@1", "6/2/3/P@3"} << QStringList{};
        // The terminator may be longer than one character, here '!!'.
        QTest::newRow("set term of two characters")
            << "SET TERM !! ;\nCREATE TABLE T (A INT)!!\nSET TERM ;!!\nDROP TABLE T;"
            << QStringList{"6/1/1/T@1", "6/1/3/T@3"} << QStringList{};
        // Without SET TERM the bodies still end at their outermost END. The nested BEGIN...END and
        // the CASE...END inside the trigger neither close it nor let their semicolons end it.
        // EXECUTE BLOCK without RETURNS is expected as type 6 with no name.
        QTest::newRow("bodies without set term")
            << "CREATE TRIGGER TR FOR T AS\nDECLARE X INT;\nBEGIN\n  IF (1=1) THEN BEGIN X = 1; END\n"
               "  X = CASE WHEN X = 1 THEN 2 END;\nEND;\nALTER TRIGGER TR INACTIVE;\n"
               "CREATE OR ALTER PROCEDURE P RETURNS (R INT) AS BEGIN R = 1; SUSPEND; END;\n"
               "EXECUTE BLOCK AS DECLARE I INT; BEGIN I = 1; END;\nRECREATE TABLE X (A INT);"
            << QStringList{"9/3/1/TR@0", "9/3/2/TR@6", "8/2/1/P@7", "6/0/0/@8", "6/1/1/X@9"} << QStringList{};
        // Both COMMIT and COMMIT WORK are accepted without error but yield no statement, so CREATE
        // INDEX keeps its own line, 3.
        QTest::newRow("commit is dropped")
            << "CREATE TABLE T (A INT);\nCOMMIT WORK;\nCOMMIT;\nCREATE INDEX I ON T (A);"
            << QStringList{"6/1/1/T@0", "6/6/1/I@3"} << QStringList{};
        // Quoted names come back without their quotes, keeping their case and an inner ';'. UNIQUE
        // and DESC before INDEX do not hide the index name.
        QTest::newRow("dialect 3 identifiers")
            << "SET SQL DIALECT 3;\nCREATE TABLE \"my;t\" (A INT);\nCREATE UNIQUE DESC INDEX \"Ix\" ON "
               "\"my;t\" (A);"
            << QStringList{"12/0/0/@0", "6/1/1/my;t@1", "6/6/1/Ix@2"} << QStringList{};
        // SET NAMES carries its charset in the name field. CREATE DATABASE is expected with kind
        // 12, the same kind as COMMENT ON DATABASE in the descriptions row.
        QTest::newRow("connection statements")
            << "SET NAMES WIN1252;\nCONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'pw';\nSET AUTODDL "
               "ON;\nRECONNECT;\n"
               "CREATE DATABASE 'x.fdb' PAGE_SIZE 4096;"
            << QStringList{"10/0/0/WIN1252@0", "0/0/0/@1", "3/0/0/@2", "1/0/0/@3", "2/12/0/@4"}
            << QStringList{};
        // A GLOBAL TEMPORARY TABLE is expected as a plain table (kind 1). SET GENERATOR and SET
        // STATISTICS INDEX get action 2 on their objects, while GRANT and REVOKE carry neither
        // kind nor name.
        QTest::newRow("other objects")
            << "CREATE DOMAIN D AS INT;\nCREATE GLOBAL TEMPORARY TABLE G (A INT);\nCREATE GENERATOR GEN;\n"
               "SET GENERATOR GEN TO 5;\nCREATE EXCEPTION E 'x';\nCREATE ROLE R;\nGRANT R TO PUBLIC;\n"
               "DECLARE EXTERNAL FUNCTION F RETURNS INT BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
               "SET STATISTICS INDEX I;\nCREATE VIEW V AS SELECT 1 A FROM RDB$DATABASE;\nREVOKE R FROM "
               "PUBLIC;"
            << QStringList{"6/7/1/D@0", "6/1/1/G@1", "6/9/1/GEN@2", "6/9/2/GEN@3", "6/5/1/E@4", "6/20/1/R@5",
                           "6/0/0/@6",  "6/4/1/F@7", "6/6/2/I@8",   "6/8/1/V@9",   "6/0/0/@10"}
            << QStringList{};
        // Packages and package bodies share kind 21. CREATE PACKAGE and RECREATE PACKAGE BODY both
        // appear as bodies with action 1, and DROP PACKAGE BODY matches DROP PACKAGE. The SET TERM
        // lines still count, which is why the entries run from @1 to @6.
        QTest::newRow("packages and their bodies")
            << "SET TERM ^ ;\nCREATE PACKAGE PK AS BEGIN FUNCTION F RETURNS INT; END^\n"
               "RECREATE PACKAGE BODY PK AS BEGIN FUNCTION F RETURNS INT AS BEGIN RETURN 1; END END^\n"
               "DROP PACKAGE BODY PK^\nSET TERM ; ^\nCOMMENT ON PACKAGE PK IS 'p';\nDROP PACKAGE PK;"
            << QStringList{"8/21/1/PK@1", "8/21/1/PK@2", "6/21/3/PK@3", "13/21/11/PK@5", "6/21/3/PK@6"}
            << QStringList{};
        // A parameter description is named by the part after the dot, not by the routine, and IS
        // NULL is accepted in place of a string.
        QTest::newRow("routine parameter descriptions")
            << "COMMENT ON FUNCTION PARAMETER F.A IS 'a';\nCOMMENT ON PROCEDURE PARAMETER P.B IS NULL;"
            << QStringList{"13/11/11/A@0", "13/11/11/B@1"} << QStringList{};
        // DESCRIBE FIELD and DESCRIBE PARAMETER are expected as the same entries as COMMENT ON
        // COLUMN and COMMENT ON ... PARAMETER. COMMENT ON EXTERNAL FUNCTION keeps the function
        // kind, 4.
        QTest::newRow("descriptions")
            << "COMMENT ON COLUMN T.C IS 'x';\nDESCRIBE FIELD C TABLE T 'y';\nCOMMENT ON DATABASE IS NULL;\n"
               "DESCRIBE PARAMETER A PROCEDURE P 'z';\nCOMMENT ON EXTERNAL FUNCTION F IS 'f';"
            << QStringList{"13/10/11/C@0", "13/10/11/C@1", "13/12/11/@2", "13/11/11/A@3", "13/4/11/F@4"}
            << QStringList{};
        // SET BLOBFILE carries the file in its name field. DML that refers to :H... placeholders
        // gets types 15, 16 and 17 while keeping the DML actions 12, 13 and 14.
        QTest::newRow("blob file statements")
            << "SET BLOBFILE 'b.lob';\nINSERT INTO T VALUES (:H00000000_00000004);\n"
               "UPDATE T SET B = :H00000004_00000002;\nDELETE FROM T WHERE B = :H00000000_00000001;"
            << QStringList{"4/0/0/b.lob@0", "15/0/12/T@1", "16/0/13/T@2", "17/0/14/T@3"} << QStringList{};
        // The end of the text terminates the last statement.
        QTest::newRow("last statement without terminator")
            << "DELETE FROM T" << QStringList{"6/0/14/T@0"} << QStringList{};
        QTest::newRow("errors, parsing goes on")
            << "FOO BAR;\nCREATE TABLE T (A INT);\n  CREATE THING X;\nDROP THING;\nSET FOO;\n( 1 );\n"
               "INSERT INTO T VALUES (1) \\ ;\nDESCRIBE FOO X 'y';\nCOMMENT IN T;\nALTER THING G;\n"
               "END;\nDELETE FROM T;"
            << QStringList{"6/1/1/T@1", "6/0/14/T@11"}
            << QStringList{"1:1:Unknown statement: FOO",
                           "3:10:Unknown CREATE statement.",
                           "4:6:Unknown DROP statement",
                           "5:5:Unknown SET-statement",
                           "6:1:Missing/unknown: DDL-statement: (",
                           "7:26:Invalid char in source text: \"\\\".",
                           "8:10:Unknown DESCRIBE statement.",
                           "9:9:Unknown Comment-statement",
                           "10:7:Unknown ALTER statement.",
                           "11:1:Missing/unknown: DDL-statement: END"};
        QTest::newRow("unterminated string") << "DELETE FROM T;\nINSERT INTO T VALUES ('abc);\nDELETE FROM T;"
                                             << QStringList{"6/0/14/T@0"} << QStringList{"2:23:Missing: '"};
        // Likewise, the open block comment at column 16 hides the second DELETE.
        QTest::newRow("unterminated comment") << "DELETE FROM T; /* ;\nDELETE FROM T;"
                                              << QStringList{"6/0/14/T@0"} << QStringList{"1:16:Missing: */"};
        QTest::newRow("unclosed body") << "CREATE PROCEDURE P AS BEGIN\n  EXIT;\n"
                                       << QStringList{} << QStringList{"3:1:Missing: END"};
        // É outside quotes is refused at its column, 17, and the CREATE TABLE is dropped. The í in
        // the unquoted OUTPUT path of the isql row below raises no error.
        QTest::newRow("non-ascii outside quotes")
            << "CREATE TABLE CAFÉ (A INT);\nDELETE FROM T;" << QStringList{"6/0/14/T@1"}
            << QStringList{"1:17:Invalid char in source text: \"É\"."};
        // The rows expect type 19 for LIST, ECHO, SHOW, OUTPUT, SET TRANSACTION and SET WIDTH; 20
        // for SET BAIL, with ON or OFF as its name; and 21 for SET PLANONLY. Type 18 covers
        // SELECT, WITH, EXECUTE BLOCK ... RETURNS, INSERT ... RETURNING and EXECUTE PROCEDURE, and
        // type 22 covers EXIT. The DROP TABLE after EXIT yields neither a statement nor an error.
        QTest::newRow("isql commands")
            << "SET LIST ON;\nSET ECHO OFF;\nSHOW TABLES;\nOUTPUT /tmp/sa\u00edda.txt;\nSET TRANSACTION READ "
               "COMMITTED;\n"
               "SET WIDTH NAME 20;\nSET BAIL ON;\nSET PLANONLY;\nSELECT 1 FROM RDB$DATABASE;\n"
               "WITH X AS (SELECT 1 A FROM RDB$DATABASE) SELECT A FROM X;\n"
               "EXECUTE BLOCK RETURNS (X INT) AS BEGIN X = 1; SUSPEND; END;\n"
               "INSERT INTO T (A) SELECT B AS C FROM U RETURNING A;\nEXECUTE PROCEDURE P;\n"
               "EXECUTE BLOCK AS BEGIN END;\nSET BAIL OFF;\nEXIT;\nDROP TABLE T;"
            << QStringList{"19/0/0/@0",   "19/0/0/@1", "19/0/0/@2",     "19/0/0/@3",
                           "19/0/0/@4",   "19/0/0/@5", "20/0/0/ON@6",   "21/0/0/@7",
                           "18/0/0/@8",   "18/0/0/@9", "18/0/0/@10",    "18/0/12/T@11",
                           "18/2/0/P@12", "6/0/0/@13", "20/0/0/OFF@14", "22/0/0/@15"}
            << QStringList{};
        // ROLLBACK, SAVEPOINT, RELEASE and QUIT are refused with the same message, while COMMIT
        // WORK RETAIN passes silently like plain COMMIT. Nothing after QUIT is kept, and an
        // invalid SET BAIL value is reported at column 10.
        QTest::newRow("transaction control is refused")
            << "ROLLBACK;\nSAVEPOINT S1;\nRELEASE SAVEPOINT S1;\nROLLBACK WORK;\nCOMMIT WORK RETAIN;\n"
               "DELETE FROM T;\nSET BAIL SOMETIMES;\nQUIT;\nDELETE FROM U;"
            << QStringList{"6/0/14/T@5"}
            << QStringList{"1:1:ROLLBACK is not supported in a script run statement by statement: each "
                           "statement is committed on its own",
                           "2:1:SAVEPOINT is not supported in a script run statement by statement: each "
                           "statement is committed on its own",
                           "3:1:RELEASE is not supported in a script run statement by statement: each "
                           "statement is committed on its own",
                           "4:1:ROLLBACK is not supported in a script run statement by statement: each "
                           "statement is committed on its own",
                           "7:10:Missing: ON/OFF",
                           "8:1:QUIT is not supported in a script run statement by statement: each statement "
                           "is committed on its own"};
        QTest::newRow("crlf lines") << "DELETE FROM A;\r\nDELETE FROM B;\r\rDELETE FROM C;"
                                    << QStringList{"6/0/14/A@0", "6/0/14/B@1", "6/0/14/C@3"} << QStringList{};
    }
    // One parse call fills both lists. The static errors helper is reached through this-> because
    // the fetched local of the same name hides it.
    void parse() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QFETCH(QStringList, errors);
        TFBScriptParser parser;
        parser.parse(script);
        QCOMPARE(describe(parser), statements);
        QCOMPARE(this->errors(parser), errors);
    }

    // The text of a statement runs up to its terminator, a comment before it included (the server keeps
    // it in a stored source); rendered, such a text gets its terminator on a line of its own.
    void textKeepsTrailingComments() {
        // Statement text stops before the terminator and drops the whitespace before it, but keeps
        // a trailing comment. V1's '--' comment even contains a ';' that does not end it.
        TIBSQLExec engine;
        QVERIFY(engine.LoadScriptFromText(
            QStringLiteral("CREATE VIEW V1 AS SELECT 1 AS X FROM RDB$DATABASE -- note; still the note\n;\n"
                           "CREATE VIEW V2 AS SELECT 1 AS X FROM RDB$DATABASE /* b */  \n  ;\n"
                           "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END -- p\n^\nSET TERM ; ^\n"
                           "INSERT INTO T VALUES ('--') -- the end")));
        // There are four statements, because the SET TERM pair produces none.
        QCOMPARE(engine.Count(), 4);
        QCOMPARE(engine.Statement(0).text(),
                 QStringLiteral("CREATE VIEW V1 AS SELECT 1 AS X FROM RDB$DATABASE -- note; still the note"));
        QCOMPARE(engine.Statement(1).text(),
                 QStringLiteral("CREATE VIEW V2 AS SELECT 1 AS X FROM RDB$DATABASE /* b */"));
        QCOMPARE(engine.Statement(2).text(), QStringLiteral("CREATE PROCEDURE P AS BEGIN END -- p"));
        QCOMPARE(engine.Statement(3).text(), QStringLiteral("INSERT INTO T VALUES ('--') -- the end"));
        QStringList out;
        // The terminator goes on a line of its own after a text whose last line ends inside a line
        // comment, as with V1, P and the final INSERT. After V2's block comment it is appended
        // directly, and SET TERM lines are written again around the procedure.
        engine.Render(out, false);
        QCOMPARE(out,
                 (QStringList{"CREATE VIEW V1 AS SELECT 1 AS X FROM RDB$DATABASE -- note; still the note",
                              ";", "CREATE VIEW V2 AS SELECT 1 AS X FROM RDB$DATABASE /* b */;",
                              "SET TERM ^ ;", "CREATE PROCEDURE P AS BEGIN END -- p", "^", "SET TERM ; ^",
                              "INSERT INTO T VALUES ('--') -- the end", ";"}));
    }

    // The rows expect true when a '--' outside strings, quoted names, q-strings and block comments
    // reaches the end of the text. They expect false for a comment on an earlier line and for
    // dashes inside an unclosed block comment.
    void endsInsideLineComment_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "SELECT 1 FROM T" << false;
        QTest::newRow("comment at the end") << "DEFAULT 0 -- note" << true;
        QTest::newRow("comment on an earlier line") << "A -- note\nB" << false;
        QTest::newRow("dashes in a string") << "VALUES ('a -- b')" << false;
        QTest::newRow("dashes in a name") << "SELECT \"a--b\" FROM T" << false;
        QTest::newRow("dashes in a block comment") << "A /* -- */" << false;
        QTest::newRow("comment after a string") << "VALUES ('x''y') -- z" << true;
        // Inside q'{...}' both the apostrophe and the dashes are string text.
        QTest::newRow("q-string") << "VALUES (q'{ it's -- }')" << false;
        QTest::newRow("open block comment") << "A /* -- " << false;
        QTest::newRow("comment after a comment") << "A /* x */ -- y" << true;
    }
    void endsInsideLineComment() {
        QFETCH(QString, text);
        QFETCH(bool, inside);
        QCOMPARE(qm::comparer::endsInsideLineComment(text), inside);
    }

    // The lines a parse error leaves out, and the statement they come before.
    void leftOutText_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("leftOut"); // "first-last@before"
        QTest::newRow("unterminated string")
            << "DELETE FROM T;\nINSERT INTO T VALUES ('abc);\nINSERT INTO T VALUES (2);\n"
            << QStringList{"2-3@1"};
        QTest::newRow("unterminated comment")
            << "DELETE FROM T; /* ;\nDELETE FROM T;" << QStringList{"1-2@1"};
        QTest::newRow("unknown statements between others")
            << "DELETE FROM A;\nFOO\n BAR;\nDELETE FROM B;\nROLLBACK;\n"
            << QStringList{"2-3@1", "5-5@2"};
        QTest::newRow("unclosed body") << "DELETE FROM A;\nCREATE PROCEDURE P AS BEGIN\n  EXIT;\n"
                                       << QStringList{"2-3@1"};
    }
    void leftOutText() {
        QFETCH(QString, script);
        QFETCH(QStringList, leftOut);
        TFBScriptParser parser;
        parser.parse(script);
        QStringList found;
        for (const ScriptParseError& e : parser.errors())
            found << QStringLiteral("%1-%2@%3").arg(e.firstLine).arg(e.lastLine).arg(e.beforeStatement);
        QCOMPARE(found, leftOut);
    }

    // INPUT reads a file in place: it goes on with the terminator of the script that names it, what it
    // sets stays set, its errors name it, and a file that names itself again is refused.
    void inputFiles() {
        // a.sql switches to '^' and back, then includes b.sql. b.sql asks for a.sql again and for
        // a missing file, and leaves the terminator at '!'.
        const QHash<QString, QString> files = {
            {"a.sql", "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ; ^\nINPUT b.sql;\nFROB;\n"},
            {"b.sql", "DELETE FROM B;\nINPUT 'a.sql';\nINPUT missing.sql;\nSET TERM ! ;\n"},
            {"main.sql", "DELETE FROM X;"},
        };
        // The name main.sql, given both here and as sourcePath, is the name the top-level script
        // carries in error texts and in the check for files already being read, which is why 'IN
        // main.sql' is refused.
        TFBScriptParser parser(QStringLiteral("main.sql"));
        parser.sourcePath = QStringLiteral("main.sql");
        QStringList asked;
        // The callback receives the requested name, the file asking for it and that file's
        // charset, and returns false with an error text to refuse. The asked list shows it is
        // called even for a.sql and main.sql, which are then refused as already being read.
        parser.OnInput = [&](const QString& name, const QString& including, const QString& charset,
                             ScriptInput& input, QString& error) {
            asked << including + QStringLiteral(">") + name + QStringLiteral(":") + charset;
            if (!files.contains(name)) {
                error = QStringLiteral("File not found: ") + name;
                return false;
            }
            input.name = name;
            input.text = files[name];
            // The charset given here is the one passed on for INPUTs made from within that file,
            // as the WIN1252 entries asked from a.sql and b.sql show.
            input.charset = QStringLiteral("WIN1252");
            return true;
        };
        parser.sourceCharset = QStringLiteral("UTF8");
        // After the INPUT returns, the '!' set inside b.sql still holds, so 'DELETE FROM C!' ends
        // at '!'. 'IN' is treated as INPUT.
        parser.parse(QStringLiteral("DELETE FROM A;\nINPUT \"a.sql\";\nDELETE FROM C!\nIN main.sql!"));
        QStringList found;
        for (const TStatement& st : parser.statements())
            found << st.objName + QStringLiteral("@") + st.sourceName + QStringLiteral(":") +
                         QString::number(st.firstLine + 1);
        QCOMPARE(found, (QStringList{"A@:1", "P@a.sql:2", "B@b.sql:1", "C@:3"}));
        QCOMPARE(asked, (QStringList{"main.sql>a.sql:UTF8", "a.sql>b.sql:WIN1252", "b.sql>a.sql:WIN1252",
                                     "b.sql>missing.sql:WIN1252", "main.sql>main.sql:UTF8"}));
        // Errors inside an included file name that file and use its line numbers. They are listed
        // in reading order, so FROB in a.sql follows b.sql's errors.
        QCOMPARE(
            parser.errorTexts(),
            (QStringList{"Script: b.sql Line:2 Pos:1: INPUT a.sql: the file is already being read",
                         "Script: b.sql Line:3 Pos:1: INPUT missing.sql: File not found: missing.sql",
                         "Script: a.sql Line:5 Pos:1: Unknown statement: FROB",
                         "Script: main.sql Line:4 Pos:1: INPUT main.sql: the file is already being read"}));
        // FROB comes after A, P and B were kept, so it precedes index 3, the statement C.
        QCOMPARE(parser.errors()[2].beforeStatement, size_t(3));
    }

    void statementTextAndOptions() {
        TFBScriptParser parser(QStringLiteral("a.sql"));
        parser.parse(QStringLiteral("SET SQL DIALECT 3;\nSET NAMES UTF8;\n"
                                    "CONNECT 'srv:/db.fdb' USER 'SYS''DBA' PASSWORD 'pw' ROLE 'R';\n"
                                    "  CREATE PROCEDURE P AS\n  BEGIN\n    EXIT;\n  END  ;\nFOO;"));
        QCOMPARE(parser.statements().size(), size_t(4));
        const TStatement& body = parser.statements()[3];
        // Only the first line loses its indent. Inner lines keep theirs, and the last line loses
        // the spaces and terminator after END. sourcePos 3 is the one-based column where CREATE
        // starts.
        QCOMPARE(body.lines, (QStringList{"CREATE PROCEDURE P AS", "  BEGIN", "    EXIT;", "  END"}));
        QCOMPARE(body.sourcePos, 3);
        // The option statements are both listed and applied. CONNECT fills the database clause
        // with the doubled quote in 'SYS''DBA' undone, SET NAMES sets the charset and SET SQL
        // DIALECT sets the dialect.
        QVERIFY(parser.database);
        QCOMPARE(parser.database->database, QStringLiteral("srv:/db.fdb"));
        QCOMPARE(parser.database->user.value_or(""), QStringLiteral("SYS'DBA"));
        QCOMPARE(parser.database->password.value_or(""), QStringLiteral("pw"));
        QCOMPARE(parser.database->role.value_or(""), QStringLiteral("R"));
        QCOMPARE(parser.charset.value_or(""), QStringLiteral("UTF8"));
        QCOMPARE(parser.dialect.value_or(0), 3);
        QCOMPARE(parser.errorTexts(), QStringList{"Script: a.sql Line:8 Pos:1: Unknown statement: FOO"});

        // DatabaseClause::parse also reads CREATE DATABASE text on its own. It accepts '=' after
        // PAGE_SIZE and takes the charset from DEFAULT CHARACTER SET.
        const DatabaseClause create =
            DatabaseClause::parse(QStringLiteral("CREATE DATABASE '/x.fdb' USER 'U' PASSWORD 'P' PAGE_SIZE = "
                                                 "16384 DEFAULT CHARACTER SET WIN1252"));
        QCOMPARE(create.database, QStringLiteral("/x.fdb"));
        QCOMPARE(create.pageSize.value_or(0), 16384);
        QCOMPARE(create.charset.value_or(""), QStringLiteral("WIN1252"));
    }

    void engineLoadsAndReportsErrors() {
        TIBSQLExec engine;
        QStringList log, errors;
        engine.OnLogNextLine = [&](const QString& l) { log << l; };
        engine.OnErrorMessage = [&](const QString& e) { errors << e; };
        // Returning false from OnStatementAdd rejects a statement without an error, so VETOED is
        // neither counted nor reported.
        engine.OnStatementAdd = [](TStatement& st) { return st.objName != QLatin1String("VETOED"); };
        engine.IBServerOptions.CompareOptions.GenerateCOMMIT = true;
        // LoadScript takes separate lines and returns false because BAD failed. The good
        // statements stay loaded anyway: SET SQL DIALECT and CREATE TABLE make the count 2.
        QVERIFY(!engine.LoadScript(
            {"SET SQL DIALECT 1;", "CREATE TABLE T (A INT);", "BAD;", "CREATE TABLE VETOED (A INT);"}));
        QCOMPARE(engine.Count(), 2);
        QVERIFY(engine.HasExecutable());
        QCOMPARE(engine.ErrorCount(), 1);
        // Without a source name, the error text has no 'Script:' prefix.
        QCOMPARE(errors, QStringList{"Line:3 Pos:1: Unknown statement: BAD"});
        QCOMPARE(log, (QStringList{"Loading script...", "Script loaded."}));
        QCOMPARE(engine.IBServerOptions.SQLDialect, 1);
        QVERIFY(!engine.IBServerOptions.CompareOptions.GenerateCOMMIT); // loading resets the options

        // A missing file is reported through the same error callback and leaves the list empty.
        QVERIFY(!engine.LoadScriptFromFile(QStringLiteral("/nonexistent/x.sql")));
        QCOMPARE(errors.last(), QStringLiteral("File not found: /nonexistent/x.sql"));
        QCOMPARE(engine.Count(), 0);
    }

    void blobAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("error");
        // A name is H, eight hex digits, '_' and eight more hex digits, so H0000001A_000000FF
        // gives offset 0x1A = 26 and count 0xFF = 255. A lower-case h is accepted. A wrong length,
        // separator or lead letter gives the format message, and a non-hex digit gives the hex
        // message; both are compared exactly.
        QTest::newRow("ok") << "H0000001A_000000FF" << qint64(26) << qint64(255) << QString();
        QTest::newRow("lower h") << "h00000000_00000001" << qint64(0) << qint64(1) << QString();
        QTest::newRow("short") << "H0000001A_000000F" << qint64(0) << qint64(0)
                               << "Unknown Params-format for Boob-address.";
        QTest::newRow("no underscore")
            << "H0000001AX000000FF" << qint64(0) << qint64(0) << "Unknown Params-format for Boob-address.";
        QTest::newRow("not H") << "X0000001A_000000FF" << qint64(0) << qint64(0)
                               << "Unknown Params-format for Boob-address.";
        QTest::newRow("bad hex") << "H0000G01A_000000FF" << qint64(0) << qint64(0)
                                 << "Invalid HEX-value in Blob-address.";
    }
    void blobAddress() {
        QFETCH(QString, name);
        QFETCH(qint64, offset);
        QFETCH(qint64, count);
        QFETCH(QString, error);
        QString message;
        // Failure is reported only through the message out-parameter. On success the message stays
        // empty and the returned optional holds both numbers.
        const auto address = BlobAddress::parse(name, message);
        QCOMPARE(message, error);
        if (error.isEmpty()) {
            QVERIFY(address);
            QCOMPARE(address->offset, offset);
            QCOMPARE(address->count, count);
        }
    }

    void renderSetTermAndPositions() {
        TIBSQLExec engine;
        // The procedure and the trigger share one SET TERM ^ block, and the comment added between
        // them is written inside that block unchanged.
        engine.AddStatement(QStringLiteral("CREATE PROCEDURE P1 AS BEGIN EXIT; END"), StmtType::ProcedureBody,
                            {}, {}, Action::Create, ObjKind::Procedure, QStringLiteral("P1"));
        engine.AddComment(QStringLiteral("/* between */"));
        engine.AddStatement(QStringLiteral("CREATE TRIGGER TR FOR T AS\nBEGIN\nEND"), StmtType::TriggerBody);
        // Surrounding spaces are trimmed when rendering.
        engine.AddStatement(QStringLiteral("  CREATE TABLE X (A INT)  "), StmtType::Sql);
        // A comment made only of a line break renders as one empty line.
        engine.AddComment(QStringLiteral("\r\n"));
        // A skipped statement is left out of the output but keeps its index in the list, so the
        // commit is index 6.
        engine.AddStatement(QStringLiteral("DROP TABLE Y"), StmtType::Sql)->skip = true;
        engine.AddCommit();
        // An explicit terminator replaces ';', and its trailing line break is not written.
        engine.AddStatement(QStringLiteral("DELETE FROM X"), StmtType::Sql, QStringLiteral(" ^\r\n"));
        QStringList out;
        engine.Render(out, true);
        QCOMPARE(out, (QStringList{"SET TERM ^ ;", "CREATE PROCEDURE P1 AS BEGIN EXIT; END^", "/* between */",
                                   "CREATE TRIGGER TR FOR T AS", "BEGIN", "END^", "SET TERM ; ^",
                                   "CREATE TABLE X (A INT);", "", "COMMIT WORK;", "DELETE FROM X ^"}));
        QCOMPARE(engine.Statement(0).firstLine, 1);
        QCOMPARE(engine.Statement(1).firstLine, 2);
        QCOMPARE(engine.Statement(2).firstLine, 3);
        QCOMPARE(engine.Statement(3).firstLine, 7);
        QCOMPARE(engine.Statement(6).firstLine, 9);
    }

    void renderGenerateCommitViewsAndDescriptions() {
        TIBSQLExec engine;
        // With GenerateCOMMIT, a COMMIT WORK follows statements in the output. Inside a SET TERM
        // block that COMMIT WORK is ended by '^' instead of ';'.
        engine.IBServerOptions.CompareOptions.GenerateCOMMIT = true;
        engine.AddStatement(QStringLiteral("CREATE TABLE T (A INT)"), StmtType::Sql, {}, {}, Action::Create,
                            ObjKind::Table, QStringLiteral("T"));
        engine.AddStatement(QStringLiteral("CREATE PROCEDURE P AS BEGIN END"), StmtType::ProcedureBody);
        engine.AddStatement(QStringLiteral("CREATE VIEW V1 AS SELECT A FROM T"), StmtType::Sql, {}, {},
                            Action::Create, ObjKind::View, QStringLiteral("V1"));
        engine.AddStatement(QStringLiteral("CREATE VIEW V2 AS\nSELECT A\nFROM T"), StmtType::Sql, {}, {},
                            Action::Create, ObjKind::View, QStringLiteral("V2"));
        engine.AddDescription(ObjKind::Column, QStringLiteral("A"), QStringLiteral("T"),
                              QStringLiteral("it's"));
        engine.AddStatement(QStringLiteral("RECONNECT"), StmtType::Reconnect);
        QStringList out;
        engine.Render(out, false);
        // V1 fits on one line and takes ';' directly, while multi-line V2 gets ';' on its own
        // line. The description doubles the quote in it's, and no COMMIT WORK follows the final
        // RECONNECT.
        QCOMPARE(out, (QStringList{"CREATE TABLE T (A INT);", "COMMIT WORK;", "SET TERM ^ ;",
                                   "CREATE PROCEDURE P AS BEGIN END^", "COMMIT WORK ^", "SET TERM ; ^",
                                   "CREATE VIEW V1 AS SELECT A FROM T;", "COMMIT WORK;", "CREATE VIEW V2 AS",
                                   "SELECT A", "FROM T", ";", "COMMIT WORK;",
                                   "COMMENT ON COLUMN T.A IS 'it''s';", "COMMIT WORK;", "RECONNECT;"}));
        // shortDescription gives the name and the action. A column description reads 'table
        // (column): alter', and the procedure, added without a name, falls back to its text.
        QCOMPARE(engine.Statement(3).shortDescription(), QStringLiteral("V2: create"));
        QCOMPARE(engine.Statement(4).shortDescription(), QStringLiteral("T (A): alter"));
        QCOMPARE(engine.Statement(1).shortDescription(), QStringLiteral("CREATE PROCEDURE P AS BEGIN END"));

        // After Delete(0) five statements remain, so indexes 5 and -1 are both out of range and
        // change nothing.
        engine.Delete(0);
        engine.Delete(5);
        engine.Delete(-1);
        QCOMPARE(engine.Count(), 5);
        // Clear empties the list and also resets GenerateCOMMIT.
        engine.Clear();
        QCOMPARE(engine.Count(), 0);
        QVERIFY(!engine.IBServerOptions.CompareOptions.GenerateCOMMIT);
    }

    void addReconnectAndDescriptions() {
        TIBSQLExec engine;
        // With the default options, AddReconnect adds a plain RECONNECT.
        QCOMPARE(engine.AddReconnect()->text(), QStringLiteral("RECONNECT"));
        engine.IBServerOptions.CompareOptions.UseRECONNECT = false;
        // With UseRECONNECT off and no database name, nothing is added and null is returned.
        QVERIFY(!engine.AddReconnect());
        engine.ConnectOptions.DatabaseName = QStringLiteral("srv:/o'k.fdb");
        engine.ConnectOptions.UserName = QStringLiteral("SYSDBA");
        // Once a database name is set, it builds a CONNECT instead, doubling the quote in the name
        // and adding USER.
        const TStatement* st = engine.AddReconnect();
        QCOMPARE(st->text(), QStringLiteral("CONNECT 'srv:/o''k.fdb' USER 'SYSDBA'"));
        QCOMPARE(st->type, int(StmtType::Connect));

        // Descriptions name their objects as SQL needs them.
        QCOMPARE(
            engine.AddDescription(ObjKind::Column, QStringLiteral("my col"), QStringLiteral("ORDER"), {})
                ->text(),
            QStringLiteral("COMMENT ON COLUMN \"ORDER\".\"my col\" IS NULL"));
        // A procedure parameter is written as COMMENT ON PARAMETER, with plain names left bare.
        // The column case above quotes both a name containing a space and the keyword ORDER.
        QCOMPARE(engine
                     .AddDescription(ObjKind::ProcedureParameter, QStringLiteral("A"), QStringLiteral("P"),
                                     QStringLiteral("x"))
                     ->text(),
                 QStringLiteral("COMMENT ON PARAMETER P.A IS 'x'"));
        // No description is produced for a primary key; null is returned.
        QVERIFY(!engine.AddDescription(ObjKind::PrimaryKey, QStringLiteral("PK"), {}, QStringLiteral("x")));
    }

    // A rendered list loads back into the same statements.
    void renderedScriptLoadsBack() {
        // The trigger and the INSERT end in line comments, so their terminators sit on separate
        // lines. The procedure body spans several lines.
        const QString script =
            QStringLiteral("CREATE TABLE T (A INT);\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND;\nCREATE "
                           "TRIGGER TR FOR T AS "
                           "BEGIN END -- done\n;\nCREATE VIEW V AS\nSELECT A FROM T;\n"
                           "INSERT INTO T VALUES (1) -- one\n;\nDELETE FROM T;");
        TIBSQLExec first;
        QVERIFY(first.LoadScriptFromText(script));
        // The trigger's single source line keeps its '-- done' comment.
        QCOMPARE(first.Statement(2).lines.last(),
                 QStringLiteral("CREATE TRIGGER TR FOR T AS BEGIN END -- done"));
        QStringList rendered;
        // Render also rewrites first's firstLine values to the rendered lines. Comparing them with
        // second, which was loaded from those lines, therefore checks the positions as well.
        first.Render(rendered, true);
        TIBSQLExec second;
        QVERIFY(second.LoadScript(rendered));
        QCOMPARE(second.Count(), first.Count());
        for (int i = 0; i < first.Count(); ++i) {
            QCOMPARE(second.Statement(i).lines, first.Statement(i).lines);
            QCOMPARE(second.Statement(i).type, first.Statement(i).type);
            QCOMPARE(second.Statement(i).firstLine, first.Statement(i).firstLine);
        }
    }
};

// Creates only a QCoreApplication and runs every private slot. The moc include that follows is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestScriptLoader)
#include "tst_scriptloader.moc"
