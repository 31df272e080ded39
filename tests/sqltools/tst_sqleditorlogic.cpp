/*
 * Exercises the SQL editor's non-visual logic: text search and replace, parameter parsing and
 * typed binding, statement classification and execution through SqlEditorSession, the rules for
 * ending a transaction, column and object name lookups, background runs with cancellation, the
 * history model and result column descriptors. A single TestDb built in initTestCase holds table
 * T, procedure P and generator G_ONE, and every database test opens its own session on that one
 * attachment. Tests that insert rows end by rolling back, so rows 7 and 99 never stay in T for
 * later tests. Each data-driven slot is paired with a _data slot whose rows it reads through
 * QFETCH.
 */
#include "core/BackgroundRunner.h"
#include "fb/Error.h"
#include "sqltools/SqlEditorSession.h"
#include "sqltools/SqlHistory.h"
#include "sqltools/TCampos.h"
#include "sqltools/TValores.h"
#include "sqltools/TextSearch.h"
#include "support/TestDb.h"

#include <QSignalSpy>
#include <QTest>

using namespace qm::sqltools;

// Each private slot is one test; QTest runs initTestCase first and then the others in declaration
// order, each _data slot just before its test.
class TestSqlEditorLogic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void find_data();
    void find();
    void replaceSelectionSelectsInserted();
    void replaceAllEndsWhenReplacementHoldsSearch();
    void parameterValue_data();
    void parameterValue();
    void namedParameters_data();
    void namedParameters();
    void kindNames_data();
    void kindNames();
    void bindEachTypeName();
    void procedureOutputLines();
    void executeBlockWithoutOutputs();
    void commitRefusedAfterQuery();
    void tableColumnsReadOnce();
    void objectNames();
    void backgroundErrorAndCancel();
    void history();
    void exportDescriptors();

private:
    // Created once in initTestCase and kept for the whole run; sessions and statements in every
    // database test go through its attachment.
    std::unique_ptr<qm::test::TestDb> m_db;
};

// TestDb::exec commits each statement on its own, so T and P already exist when later tests
// prepare statements against them.
void TestSqlEditorLogic::initTestCase() {
    m_db = std::make_unique<qm::test::TestDb>();
    // P doubles A into DOUBLED and prefixes it with 'x' into LABEL, so P(21) yields 42 and x21 as
    // procedureOutputLines expects.
    m_db->exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), PRICE NUMERIC(15,4), "
                "BORN TIMESTAMP)",
                "CREATE PROCEDURE P (A INTEGER) RETURNS (DOUBLED INTEGER, LABEL VARCHAR(10)) AS BEGIN "
                "DOUBLED = A * 2; LABEL = 'x' || A; END",
                "CREATE GENERATOR G_ONE"});
}

// Each row: text, search, case-sensitive, number of find-next calls after find-first, expected start.
void TestSqlEditorLogic::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("nexts");
    QTest::addColumn<int>("start");
    QTest::newRow("insensitive finds upper") << "x SELECT y"
                                             << "select" << false << 0 << 2;
    QTest::newRow("sensitive finds nothing") << "x SELECT y"
                                             << "select" << true << 0 << -1;
    // "ab ab ab" has matches at 0, 3 and 6: findFirst gives 0, two findNext calls give 6, and a
    // third wraps back to 0 in the next row.
    QTest::newRow("next moves on") << "ab ab ab"
                                   << "ab" << false << 2 << 6;
    QTest::newRow("next wraps to first") << "ab ab ab"
                                         << "ab" << false << 3 << 0;
    QTest::newRow("no occurrence") << "abc"
                                   << "zz" << false << 1 << -1;
    QTest::newRow("empty search") << "abc"
                                  << "" << false << 0 << -1;
}

// A missing match is compared as -1, so a row can expect "not found". When a match exists its
// length must equal the search text's length, including when case is ignored.
void TestSqlEditorLogic::find() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(bool, caseSensitive);
    QFETCH(int, nexts);
    QFETCH(int, start);
    TextSearch s;
    s.setSearchText(search);
    s.setCaseSensitive(caseSensitive);
    auto m = s.findFirst(text);
    for (int i = 0; i < nexts; ++i)
        m = s.findNext(text);
    QCOMPARE(m ? m->start : -1, start);
    if (m)
        QCOMPARE(m->length, search.size());
}

// After replaceSelection the selection covers the inserted "quux" (start 0, length 4), and
// findNext continues past it: in "quux bar foo" the next "foo" is found at 9.
void TestSqlEditorLogic::replaceSelectionSelectsInserted() {
    TextSearch s;
    s.setSearchText("foo");
    s.setReplaceText("quux");
    const QString text = "foo bar foo";
    auto m = s.findFirst(text);
    QVERIFY(m);
    TextMatch sel = *m;
    const QString replaced = s.replaceSelection(text, sel);
    QCOMPARE(replaced, QString("quux bar foo"));
    QCOMPARE(sel.start, 0);
    QCOMPARE(sel.length, 4);
    auto next = s.findNext(replaced);
    QVERIFY(next);
    QCOMPARE(next->start, 9);
}

// Case sensitivity is left at its default, and "A" is replaced too, so matching ignores case here.
// Each search resumes after the inserted "aa", so the three matches give three replacements and
// the loop ends even though the replacement contains the search text.
void TestSqlEditorLogic::replaceAllEndsWhenReplacementHoldsSearch() {
    TextSearch s;
    s.setSearchText("a");
    s.setReplaceText("aa");
    QString text = "a-A-a";
    QCOMPARE(s.replaceAll(text), 3);
    QCOMPARE(text, QString("aa-aa-aa"));
}

// NUMERIC values come back with four decimal places, so 12.5 reads "12.5000" and -0.00006 rounds
// to "-0.0001". DATE accepts day/month/year text with an optional time, and 31/02 is rejected.
void TestSqlEditorLogic::parameterValue_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected"); // canonical text of the value, or "!" for an error
    QTest::newRow("string") << QVariant("it's") << "STRING"
                            << "it's";
    QTest::newRow("integer") << QVariant("  42") << "INTEGER"
                             << "42";
    QTest::newRow("bad integer") << QVariant("4x") << "INTEGER"
                                 << "!";
    QTest::newRow("numeric four places") << QVariant(12.5) << "NUMERIC"
                                         << "12.5000";
    QTest::newRow("numeric rounds") << QVariant(-0.00006) << "NUMERIC"
                                    << "-0.0001";
    QTest::newRow("date editor text") << QVariant("31/12/2025") << "DATE"
                                      << "2025-12-31 00:00:00.0000";
    QTest::newRow("date with time") << QVariant("01/02/2024 13:14:15") << "DATE"
                                    << "2024-02-01 13:14:15.0000";
    QTest::newRow("bad date") << QVariant("31/02/2025") << "DATE"
                              << "!";
}

// An fb::Error passes only when the row expects "!". A row expecting "!" that converts without
// throwing fails the QCOMPARE.
void TestSqlEditorLogic::parameterValue() {
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    try {
        // Built from the value, its type name and the parameter name "P", in that order.
        const fb::Value v = qm::sqltools::parameterValue({value, type, "P"});
        QCOMPARE(v.toString(), expected);
    } catch (const fb::Error& e) {
        QVERIFY2(expected == "!", qPrintable(e.message()));
    }
}

// names lists each distinct parameter once, upper-cased, in first-seen order; markers has one
// entry per placeholder, in text order. Quoted strings, quoted identifiers and both comment styles
// keep their colons. Bare ? markers are named PARAM_1, PARAM_2 and so on. An EXECUTE BLOCK is left
// untouched, so :x stays a variable reference.
void TestSqlEditorLogic::namedParameters_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("markers");
    QTest::newRow("select") << "SELECT * FROM T WHERE ID = :id AND NAME = :Name OR ID = :ID"
                            << "SELECT * FROM T WHERE ID = ? AND NAME = ? OR ID = ?"
                            << QStringList{"ID", "NAME"} << QStringList{"ID", "NAME", "ID"};
    QTest::newRow("strings and comments")
        << "select ':a', \":b\" /* :c */ from t -- :d\nwhere x=:e"
        << "select ':a', \":b\" /* :c */ from t -- :d\nwhere x=?" << QStringList{"E"} << QStringList{"E"};
    QTest::newRow("question marks") << "update t set a = ? where b = ?"
                                    << "update t set a = ? where b = ?" << QStringList{"PARAM_1", "PARAM_2"}
                                    << QStringList{"PARAM_1", "PARAM_2"};
    QTest::newRow("block keeps variables")
        << "EXECUTE BLOCK AS DECLARE x INT; BEGIN x = :x; END"
        << "EXECUTE BLOCK AS DECLARE x INT; BEGIN x = :x; END" << QStringList{} << QStringList{};
    QTest::newRow("comment before insert")
        << "-- note\ninsert into t values (:v)"
        << "-- note\ninsert into t values (?)" << QStringList{"V"} << QStringList{"V"};
}

void TestSqlEditorLogic::namedParameters() {
    QFETCH(QString, sql);
    QFETCH(QString, converted);
    QFETCH(QStringList, names);
    QFETCH(QStringList, markers);
    const NamedParameters p = convertNamedParameters(sql);
    QCOMPARE(p.sql, converted);
    QCOMPARE(p.names, names);
    QCOMPARE(p.markers, markers);
}

// ALTER, DROP and SET GENERATOR all map to "CREATE", SAVEPOINT and COMMIT fall through to
// "DESCONHECIDO", a trailing ";" is ignored, and FOR UPDATE still counts as SELECT.
void TestSqlEditorLogic::kindNames_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("kind");
    QTest::newRow("select") << "SELECT * FROM T"
                            << "SELECT";
    QTest::newRow("select with terminator") << "SELECT * FROM T ;\n"
                                            << "SELECT";
    QTest::newRow("block with terminator") << "EXECUTE BLOCK AS BEGIN END;"
                                           << "EXECUTEBLOCK";
    QTest::newRow("select for update") << "SELECT * FROM T FOR UPDATE"
                                       << "SELECT";
    QTest::newRow("update") << "UPDATE T SET NAME = 'a'"
                            << "UPDATE";
    QTest::newRow("insert") << "INSERT INTO T (ID) VALUES (:ID)"
                            << "INSERT";
    QTest::newRow("delete") << "DELETE FROM T"
                            << "DELETE";
    QTest::newRow("procedure") << "EXECUTE PROCEDURE P(1)"
                               << "EXECUTE";
    QTest::newRow("create") << "CREATE TABLE X (A INTEGER)"
                            << "CREATE";
    QTest::newRow("alter") << "ALTER TABLE T ADD B INTEGER"
                           << "CREATE";
    QTest::newRow("drop") << "DROP TABLE T"
                          << "CREATE";
    QTest::newRow("set generator") << "SET GENERATOR G_ONE TO 5"
                                   << "CREATE";
    QTest::newRow("block") << "EXECUTE BLOCK AS BEGIN END"
                           << "EXECUTEBLOCK";
    QTest::newRow("savepoint") << "SAVEPOINT S1"
                               << "DESCONHECIDO";
    QTest::newRow("commit") << "COMMIT"
                            << "DESCONHECIDO";
}

// Each row gets a fresh session and transaction that it rolls back, so the rows share no state.
void TestSqlEditorLogic::kindNames() {
    QFETCH(QString, sql);
    QFETCH(QString, kind);
    SqlEditorSession session(m_db->attachment());
    session.startTransaction();
    QCOMPARE(session.classify(sql).kindName, kind);
    session.transaction().rollback();
}

// One parameter of each type name is bound. "7" becomes an INTEGER, 3.25 reads back as "3.2500"
// because PRICE has scale 4, and "05/06/2021" is read day first, giving 5 June. The insert is
// rolled back at the end.
void TestSqlEditorLogic::bindEachTypeName() {
    SqlEditorSession session(m_db->attachment());
    const StatementInfo info =
        session.classify("INSERT INTO T (ID, NAME, PRICE, BORN) VALUES (:ID, :NAME, :PRICE, :BORN)");
    QCOMPARE(info.parameters.names, (QStringList{"ID", "NAME", "PRICE", "BORN"}));
    const QList<TValores> values = {{QVariant("7"), "INTEGER", "ID"},
                                    {QVariant("seven"), "STRING", "NAME"},
                                    {QVariant(3.25), "NUMERIC", "PRICE"},
                                    {QVariant("05/06/2021"), "DATE", "BORN"}};
    QCOMPARE(session.execute(info, bindParameterValues(info.parameters, values)),
             QStringList{"Registro(s) inserido(s) com sucesso!"});
    const StatementInfo read = session.classify("SELECT ID, NAME, PRICE, BORN FROM T WHERE ID = 7");
    QVERIFY(read.hasCursor);
    // Reads within the session's own transaction because the inserted row is not committed.
    fb::Statement st(session.transaction());
    st.prepare("SELECT ID, NAME, PRICE, BORN FROM T WHERE ID = 7");
    st.execute();
    QVERIFY(st.fetch());
    QCOMPARE(st.value(1).toString(), QString("seven"));
    QCOMPARE(st.value(2).toString(), QString("3.2500"));
    QCOMPARE(st.value(3).toString(), QString("2021-06-05 00:00:00.0000"));
    QVERIFY(!st.fetch());
    session.transaction().rollback();
}

// For a procedure, execute returns a header line followed by one "NAME = value" line per output,
// in declaration order.
void TestSqlEditorLogic::procedureOutputLines() {
    SqlEditorSession session(m_db->attachment());
    const StatementInfo info = session.classify("EXECUTE PROCEDURE P(21)");
    QCOMPARE(info.kindName, QString("EXECUTE"));
    QCOMPARE(session.execute(info, {}), (QStringList{"------ Resultado da execução do procedimento -------",
                                                     "DOUBLED = 42", "LABEL = x21"}));
    session.transaction().rollback();
}

// A block without RETURNS has neither a cursor nor outputs and yields a single success line. With
// RETURNS it gets a cursor, so its rows go to the grid instead.
void TestSqlEditorLogic::executeBlockWithoutOutputs() {
    SqlEditorSession session(m_db->attachment());
    StatementInfo info = session.classify("EXECUTE BLOCK AS BEGIN INSERT INTO T (ID) VALUES (99); END");
    QVERIFY(!info.hasCursor && !info.hasOutputs);
    QCOMPARE(session.execute(info, {}), QStringList{"SQL Executado com Sucesso!"});
    info = session.classify("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM T WHERE ID = 99 "
                            "INTO :N; END");
    QVERIFY(info.hasCursor); // with outputs its rows go to the result grid
    session.transaction().rollback();
}

// Once a query's rows are shown, commit and rollback both return false and leave the transaction
// active. A classify that throws leaves the flag as it was. Executing a DELETE clears it, and then
// commit succeeds. The final rollback, with no transaction active, still returns true.
void TestSqlEditorLogic::commitRefusedAfterQuery() {
    SqlEditorSession session(m_db->attachment());
    session.startTransaction();
    StatementInfo info = session.classify("UPDATE T SET NAME = NAME");
    session.execute(info, {});
    session.setQueryShown(); // a SELECT's rows are shown
    QVERIFY(!session.commit());
    QVERIFY(!session.rollback());
    QVERIFY(session.transaction().isActive());
    // A failed run changes nothing.
    QVERIFY_THROWS_EXCEPTION(fb::Error, session.classify("UPDATE NOPE SET A = 1"));
    QVERIFY(session.lastRunWasQuery());
    info = session.classify("DELETE FROM T WHERE ID = -1");
    session.execute(info, {});
    QVERIFY(session.commit());
    QVERIFY(!session.transaction().isActive());
    QVERIFY(session.rollback()); // starts and ends a transaction
}

// The cache is empty until the first tableColumns call fills it. Both lookups ignore case ("t" and
// "T"), and an unknown table gives an empty list.
void TestSqlEditorLogic::tableColumnsReadOnce() {
    SqlEditorSession session(m_db->attachment());
    QVERIFY(session.cachedTableColumns("t").isEmpty());
    QCOMPARE(session.tableColumns("t"), (QStringList{"ID", "NAME", "PRICE", "BORN"}));
    QCOMPARE(session.cachedTableColumns("T"), (QStringList{"ID", "NAME", "PRICE", "BORN"}));
    QVERIFY(session.tableColumns("NOPE").isEmpty());
}

// The list mixes user tables, procedures, generators and system tables, but leaves out system
// generators.
void TestSqlEditorLogic::objectNames() {
    SqlEditorSession session(m_db->attachment());
    const QStringList names = session.readObjectNames();
    QVERIFY(names.contains("T"));
    QVERIFY(names.contains("P"));
    QVERIFY(names.contains("G_ONE"));
    QVERIFY(names.contains("RDB$RELATIONS"));
    QVERIFY(!names.contains("RDB$SECURITY_CLASS")); // a system generator
}

// The first job throws while preparing "SELEKT", and the result reports neither ok nor cancelled
// but carries the server's message. The second job counts toward 2,000,000,000 so that it is still
// running after 300 ms. runner.cancel then invokes the handler the job registered, which calls
// session.cancel, and the test waits up to 20 s for the cancelled result. P(1) afterwards returns
// 3 lines (header plus two outputs), showing the transaction still works.
void TestSqlEditorLogic::backgroundErrorAndCancel() {
    SqlEditorSession session(m_db->attachment());
    qm::core::BackgroundRunner runner;
    // Filled by done on the runner's completion, and reset before the second job so the QTRY waits
    // see only that job's result.
    std::optional<qm::core::JobResult> result;
    auto done = [&](const qm::core::JobResult& r) { result = r; };
    runner.start([&](qm::core::JobContext&) { session.classify("SELEKT 1"); }, done);
    QTRY_VERIFY(result.has_value());
    QVERIFY(!result->ok && !result->cancelled);
    QVERIFY(result->error.contains("Token unknown"));

    result.reset();
    const StatementInfo info = session.classify(
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END");
    runner.start(
        [&](qm::core::JobContext& job) {
            job.setCancelHandler([&] { session.cancel(); });
            session.execute(info, {});
        },
        done);
    QTest::qWait(300);
    QVERIFY(!result.has_value());
    runner.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY(result->cancelled);
    // The transaction is still usable.
    const StatementInfo again = session.classify("EXECUTE PROCEDURE P(1)");
    QCOMPARE(session.execute(again, {}).size(), 3);
    session.transaction().rollback();
}

// previous on an empty history returns nothing. Ids are given from 0 in the order entries are
// added, and current points at the newest entry. previous stops at the first entry rather than
// wrapping. The spy counts 4 emissions over these calls. After clear, numbering starts again from
// 0.
void TestSqlEditorLogic::history() {
    SqlHistory h;
    QSignalSpy current(&h, &SqlHistory::currentChanged);
    QVERIFY(!h.previous());
    h.add("SELECT 1", "plan 1");
    h.add("SELECT 2", "plan 2");
    QCOMPARE(h.record(1).IDHISTORICO, 1);
    QCOMPARE(h.current(), 1);
    QCOMPARE(h.previous()->SQL, QString("SELECT 1"));
    QCOMPARE(h.previous()->SQL, QString("SELECT 1")); // stays at the first
    QCOMPARE(h.next()->SQL, QString("SELECT 2"));
    QCOMPARE(current.count(), 4);
    QCOMPARE(SqlHistory::detailText(h.record(0)),
             QString("SELECT 1\n\nStatement Plan\n--------------\nplan 1"));
    QCOMPARE(h.headerData(2, Qt::Horizontal).toString(), QString("Hora da Execução"));
    h.clear();
    QCOMPARE(h.add("x", "").IDHISTORICO, 0);
}

// Only prepared, never executed, since descriptors come from the column metadata. The TIMESTAMP
// column BORN is reported as "DATE", and fieldListText joins the names with ",\n".
void TestSqlEditorLogic::exportDescriptors() {
    fb::Transaction tr(m_db->attachment());
    fb::Statement st(tr);
    st.prepare("SELECT ID, NAME, PRICE, BORN, CAST(1 AS DOUBLE PRECISION) AS D FROM T");
    const std::vector<TCampos> d = resultColumnDescriptors(st.columns());
    QCOMPARE(d.size(), size_t(5));
    QCOMPARE(d[0].fieldType, QString("INTEGER"));
    QCOMPARE(d[0].tableName, QString("T"));
    QCOMPARE(d[1].fieldType, QString("VARCHAR"));
    QCOMPARE(d[1].size, 20);
    QCOMPARE(d[2].fieldType, QString("NUMERIC"));
    QCOMPARE(d[2].scale, 4);
    QCOMPARE(d[3].fieldType, QString("DATE"));
    QCOMPARE(d[4].fieldName, QString("D"));
    QCOMPARE(d[4].fieldType, QString("DOUBLE PRECISION"));
    QCOMPARE(fieldListText(st.columns()), QString("ID,\nNAME,\nPRICE,\nBORN,\nD"));
}

// GUILESS: none of these tests needs widgets, only an event loop for the QTRY waits and the
// background runner.
QTEST_GUILESS_MAIN(TestSqlEditorLogic)
#include "tst_sqleditorlogic.moc"
