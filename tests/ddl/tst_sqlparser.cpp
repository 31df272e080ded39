/*
 * Tests a SQL script splitter. Each script is loaded with setScript, then Parse is called, and the
 * results are read back in three ways: Items gives the normalized text and skip flag of each
 * statement, Statements gives the raw slices of the buffer, and endline gives the terminator still
 * in force at the end. ExtractTerminator and TScripts::Normalize, which the parse relies on for
 * SET TERM handling and terminator rewriting, are also tested on their own. A second setScript and
 * Parse on the same parser must discard every result of the first.
 */
#include "ddl/TSQLParser.h"

#include <QElapsedTimer>
#include <QTest>

using qm::ddl::TScripts;
using qm::ddl::TSQLParser;

class TestSqlParser : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void rawStatementsKeepTheBuffer();
    void extractTerminator_data();
    void extractTerminator();
    void normalize_data();
    void normalize();
    void reparseStartsAfresh();
    void hugeStatementIsLinear();
};

// Each row: a script, the statements it gives (Text) and their skip flags ("S" skipped, "-" executed).
void TestSqlParser::parse_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("skips");
    // endline is the terminator in force after the last statement, so it stays "^" when a script
    // never switches back with SET TERM ; ^.
    QTest::addColumn<QString>("endline");

    QTest::newRow("two statements on one line")
        << "CREATE TABLE A (X INT); CREATE TABLE B (Y INT);"
        << QStringList{"CREATE TABLE A (X INT);", "CREATE TABLE B (Y INT);"} << "--"
        << ";";
    // Line breaks and indentation outside quotes collapse to single blanks, and blanks around the
    // statement are trimmed.
    QTest::newRow("indented lines joined by blanks") << "  CREATE TABLE A (\n    X INT,\n\t  Y INT\n  );  "
                                                     << QStringList{"CREATE TABLE A ( X INT, Y INT );"} << "-"
                                                     << ";";
    // The line break before a terminator that opens its own line is dropped rather than turned
    // into a blank, which gives "DROP TABLE A;" and not "DROP TABLE A ;".
    QTest::newRow("terminator at the start of a line")
        << "DROP TABLE A\n;" << QStringList{"DROP TABLE A;"} << "-"
        << ";";
    // A doubled quote '' stays inside the literal, so the semicolon in 'it''s;' does not end the
    // statement.
    QTest::newRow("semicolon in single quotes")
        << "INSERT INTO T VALUES ('a;b', 'it''s;');" << QStringList{"INSERT INTO T VALUES ('a;b', 'it''s;');"}
        << "-"
        << ";";
    QTest::newRow("semicolon in double quotes")
        << "CREATE TABLE \"A;B\" (X INT);" << QStringList{"CREATE TABLE \"A;B\" (X INT);"} << "-"
        << ";";
    QTest::newRow("comment with semicolon before DROP")
        << "/* drop it; now */\nDROP TABLE A;" << QStringList{"/* drop it; now */ DROP TABLE A;"} << "-"
        << ";";
    // SETTINGS and TERMINAL only contain the words SET and TERM, so the statement must not be
    // taken for a terminator switch.
    QTest::newRow("set and term inside words are ordinary")
        << "UPDATE SETTINGS SET TERMINAL = 1;" << QStringList{"UPDATE SETTINGS SET TERMINAL = 1;"} << "-"
        << ";";
    // A SET TERM statement is kept as an item but flagged S. In the procedure, the custom "^"
    // after END is rewritten to ";", while the semicolons inside the body never split it.
    QTest::newRow("set term procedure script")
        << "SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (R INT) AS\nBEGIN\n  R = 1;\n  SUSPEND;\nEND^\n"
           "SET TERM ; ^\nDROP TABLE A;"
        << QStringList{"SET TERM ^ ;", "CREATE PROCEDURE P RETURNS (R INT) AS BEGIN R = 1; SUSPEND; END;",
                       "SET TERM ; ^", "DROP TABLE A;"}
        << "S-S-"
        << ";";
    // A lone CR counts as a line break, and "^;" with no blank still yields "^" as the new
    // terminator.
    QTest::newRow("lower case, lone CR, terminator glued to set term")
        << "set term ^;\rCREATE PROCEDURE SP AS \rBEGIN \r  EXIT; \rEND^ set term ;^"
        << QStringList{"set term ^;", "CREATE PROCEDURE SP AS BEGIN EXIT; END;", "set term ;^"} << "S-S"
        << ";";
    // Because "^" is in force here, the semicolon-free UPDATE lines end at "^", and the quoted '^'
    // is data; endline stays "^" because nothing switches it back.
    QTest::newRow("update set under a custom terminator")
        << "SET TERM ^ ;\nUPDATE T SET X = 1^\nUPDATE T SET Y = '^'^"
        << QStringList{"SET TERM ^ ;", "UPDATE T SET X = 1;", "UPDATE T SET Y = '^';"} << "S--"
        << "^";
    QTest::newRow("two-character terminator")
        << "SET TERM !! ;\nCREATE PROCEDURE P AS BEGIN EXIT; END!!\nSET TERM ; !!\nDROP TABLE A;"
        << QStringList{"SET TERM !! ;", "CREATE PROCEDURE P AS BEGIN EXIT; END;", "SET TERM ; !!",
                       "DROP TABLE A;"}
        << "S-S-"
        << ";";
    // A block comment before SET TERMINATOR does not stop the switch from being recognized, and
    // the comment stays in the item text.
    QTest::newRow("set terminator after a comment")
        << "/* body */ SET TERMINATOR # ;\nEXECUTE BLOCK AS BEGIN END#"
        << QStringList{"/* body */ SET TERMINATOR # ;", "EXECUTE BLOCK AS BEGIN END;"} << "S-"
        << "#";
    // Trailing text with no terminator still becomes a statement, and no ";" is appended to it.
    QTest::newRow("text after the last terminator")
        << "DROP TABLE A;\nDROP TABLE B" << QStringList{"DROP TABLE A;", "DROP TABLE B"} << "--"
        << ";";
    QTest::newRow("empty script") << "" << QStringList{} << ""
                                  << ";";
    QTest::newRow("blank lines only") << "  \n\t\r\n  " << QStringList{} << ""
                                      << ";";
    // After a -- comment the line break is kept as "\n" so the comment cannot swallow the joined
    // text after it. A comment after a terminator on the same line opens the next statement.
    QTest::newRow("line comment ends at the line end")
        << "-- drop; them\nDROP TABLE A; -- first\nCREATE TABLE B ( -- the key\n  X INT);"
        << QStringList{"-- drop; them\nDROP TABLE A;", "-- first\nCREATE TABLE B ( -- the key\nX INT);"}
        << "--"
        << ";";
    QTest::newRow("terminator on the line after a line comment")
        << "SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN END -- x\n^"
        << QStringList{"SET TERM ^ ;", "EXECUTE BLOCK AS BEGIN END -- x\n;"} << "S-"
        << "^";
    // ";;" gives an empty statement ";". Text made only of comments is also flagged skipped, which
    // keeps both from being run.
    QTest::newRow("comment-only and empty statements are skipped")
        << "DROP TABLE A;;\n/* the end */\n-- really"
        << QStringList{"DROP TABLE A;", ";", "/* the end */ -- really"} << "-SS"
        << ";";
    QTest::newRow("quote characters inside comments and the other quotes")
        << "/* don't */ DROP TABLE A; -- it's\nINSERT INTO T VALUES ('O\"Brien', '/*'); DROP TABLE \"it's\";"
        << QStringList{"/* don't */ DROP TABLE A;", "-- it's\nINSERT INTO T VALUES ('O\"Brien', '/*');",
                       "DROP TABLE \"it's\";"}
        << "---"
        << ";";
    QTest::newRow("quoted text over line breaks is kept")
        << "INSERT INTO T VALUES ('a  \n  b\n\nc');\nDROP TABLE A;"
        << QStringList{"INSERT INTO T VALUES ('a  \n  b\n\nc');", "DROP TABLE A;"} << "--"
        << ";";
    // Inside quotes CRLF and CR are kept byte for byte; outside, the CRLF after the first
    // statement is one break and leaves no trace.
    QTest::newRow("line breaks in quoted text keep their kind")
        << "INSERT INTO T VALUES ('a\r\nb\rc');\r\nDROP TABLE A;"
        << QStringList{"INSERT INTO T VALUES ('a\r\nb\rc');", "DROP TABLE A;"} << "--"
        << ";";
    // With no closing quote, the rest of the script, its semicolons included, stays one statement.
    QTest::newRow("unterminated quote swallows the rest")
        << "INSERT INTO T VALUES ('a;\nDROP TABLE A;"
        << QStringList{"INSERT INTO T VALUES ('a;\nDROP TABLE A;"} << "-"
        << ";";
    // "SET TERM ;" names no new terminator, so the statement is skipped and ";" stays in force.
    QTest::newRow("set term without a new terminator keeps the old one")
        << "SET TERM ;\nDROP TABLE A;" << QStringList{"SET TERM ;", "DROP TABLE A;"} << "S-"
        << ";";
}

// Turns the items into a text list and an S/- string so that each row compares them in one step.
// It also checks that Count, Statements and Items agree in size.
void TestSqlParser::parse() {
    QFETCH(QString, script);
    QFETCH(QStringList, texts);
    QFETCH(QString, skips);
    QFETCH(QString, endline);

    TSQLParser parser;
    parser.setScript(script);
    parser.Parse();
    QStringList gotTexts;
    QString gotSkips;
    for (const TScripts& item : parser.Items()) {
        gotTexts << item.Text;
        gotSkips += item.Skip ? u'S' : u'-';
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotSkips, skips);
    QCOMPARE(parser.Count(), texts.size());
    QCOMPARE(parser.Statements().size(), texts.size());
    QCOMPARE(parser.endline(), endline);
    // Whatever endline reports must also be accepted by IsTerminator.
    QVERIFY(parser.IsTerminator(endline));
}

void TestSqlParser::rawStatementsKeepTheBuffer() {
    TSQLParser parser;
    parser.setScript("SET TERM ^ ; CREATE PROCEDURE P AS BEGIN EXIT; END^ ");
    parser.Parse();
    // The raw statement keeps the blank that followed the previous terminator and its own terminator.
    QCOMPARE(parser.Statements(), (QStringList{"SET TERM ^ ;", " CREATE PROCEDURE P AS BEGIN EXIT; END^"}));
    // Unlike the raw slice, the item text is trimmed and its "^" is rewritten to ";".
    QCOMPARE(parser.Items().at(1).Text, "CREATE PROCEDURE P AS BEGIN EXIT; END;");
}

void TestSqlParser::extractTerminator_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("terminator");
    QTest::newRow("caret") << "SET TERM ^ ;"
                           << "^";
    QTest::newRow("glued") << "SET TERM ^;"
                           << "^";
    QTest::newRow("two characters") << "set term !! ;"
                                    << "!!";
    QTest::newRow("over a line break") << "SET TERM\n$$ ;"
                                       << "$$";
    // The only token after TERM is the statement's own ";", so no new terminator is reported and
    // the result is empty.
    QTest::newRow("none") << "SET TERM ;"
                          << "";
}

void TestSqlParser::extractTerminator() {
    QFETCH(QString, text);
    QFETCH(QString, terminator);
    TSQLParser parser;
    QCOMPARE(parser.ExtractTerminator(text), terminator);
}

void TestSqlParser::normalize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<bool>("skip");
    QTest::newRow("set term") << "SET TERM ; ^"
                              << "^"
                              << "SET TERM ; ^" << true;
    QTest::newRow("terminator outside quotes only") << "SELECT '^', \"^\" /* ^ */ FROM T^"
                                                    << "^"
                                                    << "SELECT '^', \"^\" /* ^ */ FROM T;" << false;
    QTest::newRow("semicolon terminator untouched") << "DROP TABLE A;"
                                                    << ";"
                                                    << "DROP TABLE A;" << false;
    QTest::newRow("comment only") << "/* x */ -- y"
                                  << ";"
                                  << "/* x */ -- y" << true;
}

// Normalize replaces the given terminator with ";" only where it ends the statement outside quotes
// and comments, and it sets Skip for SET TERM and for comment-only text.
void TestSqlParser::normalize() {
    QFETCH(QString, text);
    QFETCH(QString, terminator);
    QFETCH(QString, normalized);
    QFETCH(bool, skip);
    TScripts item;
    item.Text = text;
    // Skip starts as the opposite of the expected value, so each row proves that Normalize writes
    // the flag in both directions.
    item.Skip = !skip;
    item.Normalize(terminator);
    QCOMPARE(item.Text, normalized);
    QCOMPARE(item.Skip, skip);
}

// Checks that parser state does not carry over between scripts.
void TestSqlParser::reparseStartsAfresh() {
    TSQLParser parser;
    parser.setScript("SET TERM ^ ;\nSELECT 1 FROM T^");
    parser.Parse();
    QCOMPARE(parser.endline(), "^");
    parser.setScript("DROP TABLE A;");
    parser.Parse();
    // A count of 1 shows that the two items of the first script were dropped, and endline ";"
    // shows that its "^" did not persist.
    QCOMPARE(parser.Count(), 1);
    QCOMPARE(parser.endline(), ";");
}

void TestSqlParser::hugeStatementIsLinear() {
    // A 10 MB statement over many lines, with quotes and comments on the way, then a short one.
    QString script = "INSERT INTO T VALUES (";
    // Each 27-character chunk holds a quoted ";" and a commented ";", neither of which may split
    // the statement; about 388,000 chunks reach 10 MiB (10,485,760 characters).
    const QString chunk = "'abc;def', /* x; */ 12345,\n";
    while (script.size() < 10 * 1024 * 1024)
        script += chunk;
    script += "0);\nDROP TABLE A;";
    QElapsedTimer timer;
    timer.start();
    TSQLParser parser;
    parser.setScript(script);
    parser.Parse();
    QCOMPARE(parser.Count(), 2);
    // The bound of 10,000,000 leaves room below the 10 MiB built above for blanks that
    // normalization may collapse.
    QVERIFY(parser.Items().at(0).Text.size() > 10 * 1000 * 1000);
    QCOMPARE(parser.Items().at(1).Text, "DROP TABLE A;");
    // Thirty seconds is a generous bound for one pass; a scan that restarts for each chunk would
    // take far longer on this input.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestSqlParser)
#include "tst_sqlparser.moc"
