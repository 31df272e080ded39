// The query builder's text from its states: each state of the table gives the expected SELECT, and that
// text runs on the employee example with the expected number of rows, or the builder names why it
// cannot run and the server refuses it too.
#include "EmployeeDb.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "querybuilder/QueryBuilderMetadata.h"
#include "querybuilder/QueryBuilderState.h"
#include "support/TestDb.h"

#include <QtTest>
#include <functional>

using namespace qm;
using namespace qm::querybuilder;

namespace {

// Puts a table on the work area with its real fields, ticking the named ones.
using AddTable = std::function<void(const QString& table, const QStringList& ticked)>;
using Build = std::function<void(QueryBuilderState&, const AddTable&)>;

// Join condition shared by several rows below. The expected texts repeat it inside "ON ( ...)"
// exactly, so its spelling and spacing must match those strings.
const QString EmpDept = QStringLiteral("EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO");

} // namespace

// Registers the std::function type so QTest can hold a build callback in a data column and
// selectText can QFETCH it back.
Q_DECLARE_METATYPE(Build)

class TestQueryBuilderState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectText_data();
    void selectText();
    void tableList();
    void joinDialogTexts();
    void fieldPairs();

private:
    // Owns the temporary folder that holds the employee database. It lives as long as the test
    // object, so the file outlasts the attachment m_db.
    std::unique_ptr<QTemporaryDir> m_dir;
    fb::Attachment m_db;
};

// If the employee database cannot be made, QVERIFY2 ends initTestCase with the returned message
// before any attach, and QtTest then runs none of the tests.
void TestQueryBuilderState::initTestCase() {
    m_dir = test::makeTempDir();
    QString path;
    const QString error = test::makeEmployeeDb(*m_dir, &path);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_db = fb::Attachment::attach({path, QStringLiteral("SYSDBA")});
}

void TestQueryBuilderState::cleanupTestCase() {
    // Detaches the attachment opened in initTestCase once every test has run.
    m_db.detach();
}

void TestQueryBuilderState::selectText_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows"); // -1: the builder names problems and the server refuses the text

    // With no joins, FROM lists table names with no leading space. Ticked fields come out in the
    // table's field order, joined by ",\n" after a "SELECT " line.
    QTest::newRow("one table") << Build([](QueryBuilderState&, const AddTable& add) {
        add("COUNTRY", {"COUNTRY", "CURRENCY"});
    }) << "SELECT \nCOUNTRY.COUNTRY,\nCOUNTRY.CURRENCY\nFROM\nCOUNTRY\n"
                               << 2;
    // A table with nothing ticked still goes into FROM as a comma-separated entry. The server
    // therefore runs a cross product of the two tables.
    QTest::newRow("two tables, fields of the first only")
        << Build([](QueryBuilderState&, const AddTable& add) {
               add("COUNTRY", {"CURRENCY"});
               add("JOB", {});
           })
        << "SELECT \nCOUNTRY.CURRENCY\nFROM\nCOUNTRY,\nJOB\n"
        << 2;
    // Once joins exist, FROM names only the first table, after a leading space. Each join then
    // follows in appendJoin order as "TYPE TABLE ON ( condition)". Selected fields keep the order
    // in which tables were added.
    QTest::newRow("chain of three")
        << Build([](QueryBuilderState& s, const AddTable& add) {
               add("JOB", {"JOB_TITLE"});
               add("EMPLOYEE", {"LAST_NAME"});
               add("DEPARTMENT", {"DEPARTMENT"});
               s.appendJoin({"INNER JOIN", "JOB", "EMPLOYEE", "JOB.JOB_CODE = EMPLOYEE.JOB_CODE"});
               s.appendJoin({"LEFT JOIN", "EMPLOYEE", "DEPARTMENT", EmpDept});
           })
        << "SELECT \nJOB.JOB_TITLE,\nEMPLOYEE.LAST_NAME,\nDEPARTMENT.DEPARTMENT\nFROM\n JOB\n"
           "INNER JOIN EMPLOYEE ON ( JOB.JOB_CODE = EMPLOYEE.JOB_CODE)\n"
           "LEFT JOIN DEPARTMENT ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
        << 2;
    // The join type text is copied into the SELECT as given. This row and the next two differ only
    // in type and order, and the server's row count (4, 4, 2) shows each one reaches the query.
    QTest::newRow("left outer") << Build([](QueryBuilderState& s, const AddTable& add) {
        add("DEPARTMENT", {"DEPT_NO"});
        add("EMPLOYEE", {"EMP_NO"});
        s.appendJoin({"LEFT OUTER JOIN", "DEPARTMENT", "EMPLOYEE", EmpDept});
    })
                                << "SELECT \nDEPARTMENT.DEPT_NO,\nEMPLOYEE.EMP_NO\nFROM\n DEPARTMENT\n"
                                   "LEFT OUTER JOIN EMPLOYEE ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
                                << 4;
    QTest::newRow("right") << Build([](QueryBuilderState& s, const AddTable& add) {
        add("EMPLOYEE", {"EMP_NO"});
        add("DEPARTMENT", {"DEPT_NO"});
        s.appendJoin({"RIGHT JOIN", "EMPLOYEE", "DEPARTMENT", EmpDept});
    })
                           << "SELECT \nEMPLOYEE.EMP_NO,\nDEPARTMENT.DEPT_NO\nFROM\n EMPLOYEE\n"
                              "RIGHT JOIN DEPARTMENT ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
                           << 4;
    QTest::newRow("inner") << Build([](QueryBuilderState& s, const AddTable& add) {
        add("DEPARTMENT", {"DEPT_NO"});
        add("EMPLOYEE", {"EMP_NO"});
        s.appendJoin({"INNER JOIN", "DEPARTMENT", "EMPLOYEE", EmpDept});
    })
                           << "SELECT \nDEPARTMENT.DEPT_NO,\nEMPLOYEE.EMP_NO\nFROM\n DEPARTMENT\n"
                              "INNER JOIN EMPLOYEE ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
                           << 2;
    // appendJoin returns the new row's index, and toQualifier(row) gives the second copy's alias
    // DEPARTMENT_2. The condition can only be built after the row exists, so it is set afterwards
    // through setJoin on a copy of joins()[0].
    QTest::newRow("self-join gets an alias")
        << Build([](QueryBuilderState& s, const AddTable& add) {
               add("DEPARTMENT", {"DEPARTMENT"});
               const int row = s.appendJoin({"LEFT JOIN", "DEPARTMENT", "DEPARTMENT", {}});
               JoinRow j = s.joins()[0];
               j.condition =
                   buildJoinCondition("DEPARTMENT", "HEAD_DEPT", "=", s.toQualifier(row), "DEPT_NO");
               s.setJoin(row, j);
           })
        << "SELECT \nDEPARTMENT.DEPARTMENT\nFROM\n DEPARTMENT\n"
           "LEFT JOIN DEPARTMENT DEPARTMENT_2 ON ( DEPARTMENT.HEAD_DEPT = DEPARTMENT_2.DEPT_NO)\n"
        << 3;
    // Names with a space or lower case are double-quoted everywhere, alias included ("Order
    // Lines_2"). The plain upper-case fields PARENT and ID stay bare. Here setJoin receives a
    // freshly built JoinRow instead of a copy.
    QTest::newRow("quoted names, self-join") << Build([](QueryBuilderState& s, const AddTable& add) {
        add("Order Lines", {"Qty"});
        const int row = s.appendJoin({"INNER JOIN", "Order Lines", "Order Lines", {}});
        s.setJoin(row, {"INNER JOIN", "Order Lines", "Order Lines",
                        buildJoinCondition("Order Lines", "PARENT", "=", s.toQualifier(row), "ID")});
    })
                                             << "SELECT \n\"Order Lines\".\"Qty\"\nFROM\n \"Order Lines\"\n"
                                                "INNER JOIN \"Order Lines\" \"Order Lines_2\" ON ( \"Order "
                                                "Lines\".PARENT = \"Order Lines_2\".ID)\n"
                                             << 1;
    // Removing EMPLOYEE also drops the one join that names it. With no join left, FROM goes back
    // to the comma list of the remaining tables.
    QTest::newRow("removed table takes its joins") << Build([](QueryBuilderState& s, const AddTable& add) {
        add("DEPARTMENT", {"DEPT_NO"});
        add("EMPLOYEE", {"EMP_NO"});
        s.appendJoin({"INNER JOIN", "DEPARTMENT", "EMPLOYEE", EmpDept});
        add("JOB", {"JOB_CODE"});
        s.removeTable("EMPLOYEE");
    }) << "SELECT \nDEPARTMENT.DEPT_NO,\nJOB.JOB_CODE\nFROM\nDEPARTMENT,\nJOB\n"
                                                   << 3;
    // Only the join naming JOB goes, so the EMPLOYEE–DEPARTMENT join keeps the join-style FROM.
    QTest::newRow("removed table, other joins stay")
        << Build([](QueryBuilderState& s, const AddTable& add) {
               add("EMPLOYEE", {"EMP_NO"});
               add("DEPARTMENT", {});
               add("JOB", {});
               s.appendJoin({"INNER JOIN", "EMPLOYEE", "DEPARTMENT", EmpDept});
               s.appendJoin({"INNER JOIN", "EMPLOYEE", "JOB", "EMPLOYEE.JOB_CODE = JOB.JOB_CODE"});
               s.removeTable("JOB");
           })
        << "SELECT \nEMPLOYEE.EMP_NO\nFROM\n EMPLOYEE\n"
           "INNER JOIN DEPARTMENT ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
        << 2;
    // States the window allows whose text the server cannot run: the builder says why.
    QTest::newRow("no field ticked") << Build([](QueryBuilderState&, const AddTable& add) { add("JOB", {}); })
                                     << "SELECT \nFROM\nJOB\n"
                                     << -1;
    // JOB has a ticked field but is in no join. The text selects JOB.JOB_CODE while FROM never
    // names JOB, and the builder must list a problem for it.
    QTest::newRow("ticked table outside the joins")
        << Build([](QueryBuilderState& s, const AddTable& add) {
               add("EMPLOYEE", {"EMP_NO"});
               add("DEPARTMENT", {});
               add("JOB", {"JOB_CODE"});
               s.appendJoin({"INNER JOIN", "EMPLOYEE", "DEPARTMENT", EmpDept});
           })
        << "SELECT \nEMPLOYEE.EMP_NO,\nJOB.JOB_CODE\nFROM\n EMPLOYEE\n"
           "INNER JOIN DEPARTMENT ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
        << -1;
    // The first table added (JOB) heads FROM, but the only join starts from EMPLOYEE. The
    // condition therefore names a table that is not in the text.
    QTest::newRow("De table not joined yet")
        << Build([](QueryBuilderState& s, const AddTable& add) {
               add("JOB", {"JOB_CODE"});
               add("EMPLOYEE", {});
               add("DEPARTMENT", {});
               s.appendJoin({"INNER JOIN", "EMPLOYEE", "DEPARTMENT", EmpDept});
           })
        << "SELECT \nJOB.JOB_CODE\nFROM\n JOB\n"
           "INNER JOIN DEPARTMENT ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n"
        << -1;
    // An empty condition leaves "ON ( )" in the text, which the builder flags and the server
    // rejects.
    QTest::newRow("join without condition") << Build([](QueryBuilderState& s, const AddTable& add) {
        add("EMPLOYEE", {"EMP_NO"});
        add("DEPARTMENT", {});
        s.appendJoin({"LEFT JOIN", "EMPLOYEE", "DEPARTMENT", {}});
    }) << "SELECT \nEMPLOYEE.EMP_NO\nFROM\n EMPLOYEE\nLEFT JOIN DEPARTMENT ON ( )\n"
                                            << -1;
}

// Builds the state through the row's callback and compares the exact text first. It then runs that
// same text in the employee database and checks the outcome against the row's expected count.
void TestQueryBuilderState::selectText() {
    QFETCH(Build, build);
    QFETCH(QString, sql);
    QFETCH(int, rows);
    // One transaction serves both reading each table's real field names and running the built
    // statement.
    fb::Transaction tr(m_db);
    QueryBuilderState state;
    // The AddTable given to the row reads the table's real field names and requires addTable to
    // accept a new name. It ticks each named field by its index in that list. A failing QVERIFY
    // here returns only from the lambda: the failure is recorded, but the build goes on.
    build(state, [&](const QString& table, const QStringList& ticked) {
        const QStringList fields = readFieldNames(tr, table);
        QVERIFY(state.addTable(table, fields));
        for (const QString& f : ticked) {
            QVERIFY2(fields.contains(f), qPrintable(f));
            // indexOf returns qsizetype, hence the cast to the int that setChecked takes.
            state.setChecked(table, int(fields.indexOf(f)), true);
        }
    });
    QCOMPARE(state.buildSelectText(), sql);

    QString error;
    int count = 0;
    // Any fb::Error from prepare, execute or fetch ends the run, and its message is kept. count
    // holds how many rows were fetched before that point.
    try {
        fb::Statement statement(tr);
        statement.prepare(sql);
        statement.execute();
        while (statement.fetch())
            ++count;
    } catch (const fb::Error& e) {
        error = e.message();
    }
    // A negative expectation needs both signs at once: the builder must name a problem and the
    // server must refuse. Otherwise the builder must have no problems, the server no error, and
    // the row count must match.
    if (rows < 0) {
        QVERIFY(!state.problems().isEmpty());
        QVERIFY2(!error.isEmpty(), "the server ran a text the builder called broken");
    } else {
        QVERIFY2(state.problems().isEmpty(), qPrintable(state.problems().join(u'\n')));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(count, rows);
    }
}

// readBuilderObjects splits user tables from views. System tables such as RDB$RELATIONS are kept
// out, and readFieldNames returns fields in table order.
void TestQueryBuilderState::tableList() {
    fb::Transaction tr(m_db);
    const std::vector<BuilderObject> objects = readBuilderObjects(tr);
    QStringList tables;
    QStringList views;
    for (const BuilderObject& o : objects)
        (o.isView ? views : tables) << o.name;
    QVERIFY(tables.contains("EMPLOYEE") && tables.contains("Order Lines"));
    QCOMPARE(views, QStringList{"PHONE_LIST"});
    QVERIFY(!tables.contains("RDB$RELATIONS"));
    QCOMPARE(readFieldNames(tr, "COUNTRY"), (QStringList{"COUNTRY", "CURRENCY"}));

    // The same table twice is one window; the main table is always the first on the work area.
    QueryBuilderState s;
    // A name already on the work area is refused (false), even with a different field list.
    QVERIFY(s.addTable("A", {"X"}));
    QVERIFY(!s.addTable("A", {"X", "Y"}));
    QVERIFY(s.addTable("B", {"Y"}));
    QCOMPARE(s.tableNames(), (QStringList{"A", "B"}));
    QCOMPARE(s.mainTable(), QString("A"));
    // After setMainTable("B"), adding C still leaves A as the main table. Only removing A hands
    // the role to B, and removing every table leaves an empty name.
    s.setMainTable("B");
    QVERIFY(s.addTable("C", {}));
    QCOMPARE(s.mainTable(), QString("A"));
    s.removeTable("A");
    QCOMPARE(s.mainTable(), QString("B"));
    s.removeTable("B");
    s.removeTable("C");
    QCOMPARE(s.mainTable(), QString());
}

// Table and field names with lower case are quoted ("a"."id"), while upper-case ones stay bare.
// The two flags of joinListEntry decide each entry's connector, so joining the three entries with
// no separator yields the AND/OR chain compared below.
void TestQueryBuilderState::joinDialogTexts() {
    // Three entries with AND, then OR.
    QStringList entries;
    const QString c1 = buildJoinCondition("a", "id", "=", "B", "A_ID");
    QCOMPARE(c1, QString("\"a\".\"id\" = B.A_ID"));
    entries << joinListEntry(c1, true, true);
    entries << joinListEntry(buildJoinCondition("A", "X", ">=", "B", "Y"), false, true);
    entries << joinListEntry(buildJoinCondition("A", "Z", "<>", "B", "W"), false, false);
    QCOMPARE(entries.join(QString()), QString("\"a\".\"id\" = B.A_ID AND A.X >= B.Y OR A.Z <> B.W"));
    // An empty left field leaves nothing before the operator, not even the table: the result is "
    // = B.Y".
    QCOMPARE(buildJoinCondition("A", {}, "=", "B", "Y"), QString(" = B.Y"));
}

// conditionFieldPairs pulls table.field pairs from each comparison. Bare names are upper-cased
// (emp.dept_no gives EMP, DEPT_NO), quoted ones keep their case, and spaces around the dot are
// allowed (T . B). The comparison with 'x.y' yields no pair, so three comparisons give two pairs.
void TestQueryBuilderState::fieldPairs() {
    const QList<FieldPair> pairs =
        conditionFieldPairs("emp.dept_no = \"Dept x\".\"No\" AND T.A <> 'x.y' OR T . B = U.C");
    QCOMPARE(pairs.size(), 2);
    QCOMPARE(pairs[0].leftTable, QString("EMP"));
    QCOMPARE(pairs[0].leftField, QString("DEPT_NO"));
    QCOMPARE(pairs[0].rightTable, QString("Dept x"));
    QCOMPARE(pairs[0].rightField, QString("No"));
    QCOMPARE(pairs[1].leftField, QString("B"));
    QCOMPARE(pairs[1].rightTable, QString("U"));
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestQueryBuilderState)
#include "tst_querybuilderstate.moc"
