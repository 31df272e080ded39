// The data comparison on real databases: a fixture pair with every column type, NULLs on both sides, a
// composite text key, a table without a key, a unique key with NULLs, a foreign-key chain, a
// self-referencing table and two tables referencing each other. The script, applied by the script
// executor, must run without an error, leave a second comparison with nothing to do, and make the
// target's rows those of the master by a plain query.
#include "datacompare/DataCompare.h"
#include "datacompare/TableOrder.h"
#include "fb/Error.h"
#include "sqltools/ScriptExecutor.h"
#include "support/QueryRows.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace qm::datacompare;

namespace {

// Both databases get the same DDL. CX is created without its foreign key, and the ALTER adds it
// once CY exists, so the two tables reference each other.
const QStringList Schema = {
    "CREATE TABLE TYPES (ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, BI BIGINT, NU NUMERIC(9,2), "
    "DE DECIMAL(18,4), FL FLOAT, DP DOUBLE PRECISION, DA DATE, TI TIME, TS TIMESTAMP, CH CHAR(5), "
    "VC VARCHAR(20), WV VARCHAR(10) CHARACTER SET WIN1252, OC CHAR(4) CHARACTER SET OCTETS, BO BOOLEAN, "
    "TB BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, CO COMPUTED BY (ID * 2))",
    // A composite key whose text part is ordered by the bytes of WIN1252, not of UTF-8.
    "CREATE TABLE COMP (A VARCHAR(10) CHARACTER SET WIN1252 NOT NULL, B INTEGER NOT NULL, V VARCHAR(20), "
    "PRIMARY KEY (A, B))",
    "CREATE TABLE NOKEY (X INTEGER)",
    "CREATE TABLE UQ (CODE VARCHAR(5), V INTEGER, CONSTRAINT UQ_CODE UNIQUE (CODE))",
    // Names whose alphabetical order is the wrong one for the foreign keys.
    "CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(10))",
    "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER NOT NULL REFERENCES PARENT)",
    "CREATE TABLE AGRANDCHILD (ID INTEGER NOT NULL PRIMARY KEY, CHILD_ID INTEGER NOT NULL REFERENCES CHILD)",
    "CREATE TABLE EMP (ID INTEGER NOT NULL PRIMARY KEY, BOSS_ID INTEGER REFERENCES EMP, N VARCHAR(10))",
    "CREATE TABLE CX (ID INTEGER NOT NULL PRIMARY KEY, CY_ID INTEGER)",
    "CREATE TABLE CY (ID INTEGER NOT NULL PRIMARY KEY, CX_ID INTEGER REFERENCES CX)",
    "ALTER TABLE CX ADD CONSTRAINT FK_CX_CY FOREIGN KEY (CY_ID) REFERENCES CY",
};

// EMP rows go in boss first (2, then 1, then 3), so each reference exists when its row is
// inserted. CX starts with a NULL reference, and the UPDATE closes the CX/CY cycle after CY
// exists.
const QStringList MasterRows = {
    // 1 only here; 2 the same on both sides; 3 differs in every column; 4 NULLs where the target has values.
    "INSERT INTO TYPES VALUES (1, -32768, -9223372036854775808, 1234567.89, -12345678901234.5678, 3.4e38, "
    "0.1, '2024-02-29', '23:59:59.9999', '1858-11-17 00:00:00.0001', 'ab', 'Olá ''x''', 'é€', x'00FF10AB', "
    "TRUE, 'line1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'line2', x'000102')",
    "INSERT INTO TYPES (ID, SI, VC, TB) VALUES (2, 7, 'same', 'same text')",
    "INSERT INTO TYPES VALUES (3, 1, 2, 0.01, 0.0001, 1.5, 2.5e-300, '2000-01-01', '00:00:00', "
    "'2000-01-01 12:00:00', 'x', 'y', 'z', x'01010101', FALSE, 'master blob', x'FF')",
    "INSERT INTO TYPES (ID) VALUES (4)",
    "INSERT INTO COMP VALUES ('a', 1, 'm')",
    "INSERT INTO COMP VALUES ('é', 1, 'm')",
    "INSERT INTO COMP VALUES ('€', 2, 'm')",
    "INSERT INTO COMP VALUES ('Z', 1, 'only master')",
    "INSERT INTO NOKEY VALUES (1)",
    "INSERT INTO UQ VALUES ('A', 1)",
    "INSERT INTO UQ VALUES (NULL, 1)",
    "INSERT INTO UQ VALUES ('C', 3)",
    "INSERT INTO PARENT VALUES (1, 'one')",
    "INSERT INTO PARENT VALUES (3, 'three')",
    "INSERT INTO CHILD VALUES (10, 1)",
    "INSERT INTO CHILD VALUES (30, 3)",
    "INSERT INTO AGRANDCHILD VALUES (300, 30)",
    "INSERT INTO EMP VALUES (2, NULL, 'b')",
    "INSERT INTO EMP VALUES (1, 2, 'a')",
    "INSERT INTO EMP VALUES (3, 1, 'c')",
    "INSERT INTO CX VALUES (1, NULL)",
    "INSERT INTO CY VALUES (1, 1)",
    "UPDATE CX SET CY_ID = 1 WHERE ID = 1",
};

// Against the master, TYPES 1 is missing here, 3 and 4 differ and 5 is extra. PARENT 1 differs, 3
// is missing and 9 is extra. CHILD 10 points to parent 9 instead of 1. EMP 7 and 8 are made each
// other's boss, so deleting them needs that cycle broken first.
const QStringList TargetRows = {
    "INSERT INTO TYPES (ID, SI, VC, TB) VALUES (2, 7, 'same', 'same text')",
    "INSERT INTO TYPES VALUES (3, 2, 3, 0.02, 0.0002, 2.5, 2.6e-300, '2000-01-02', '00:00:01', "
    "'2000-01-01 12:00:00.0001', 'x ', 'y ', 'Z', x'01010102', TRUE, 'target blob', x'FE')",
    "INSERT INTO TYPES VALUES (4, 1, 1, 1, 1, 1, 1, '2000-01-01', '00:00:00', '2000-01-01 00:00:00', 'a', "
    "'b', 'c', x'00000000', FALSE, 'd', x'00')",
    "INSERT INTO TYPES (ID) VALUES (5)",
    "INSERT INTO COMP VALUES ('a', 1, 'm')",
    "INSERT INTO COMP VALUES ('é', 1, 't')",
    "INSERT INTO COMP VALUES ('€', 2, 'm')",
    "INSERT INTO COMP VALUES ('b', 1, 'only target')",
    "INSERT INTO NOKEY VALUES (2)",
    "INSERT INTO UQ VALUES ('A', 2)",
    "INSERT INTO UQ VALUES (NULL, 2)",
    "INSERT INTO UQ VALUES ('B', 2)",
    "INSERT INTO PARENT VALUES (1, 'uno')",
    "INSERT INTO PARENT VALUES (9, 'nine')",
    "INSERT INTO CHILD VALUES (10, 9)",
    "INSERT INTO CHILD VALUES (90, 9)",
    "INSERT INTO AGRANDCHILD VALUES (900, 90)",
    "INSERT INTO EMP VALUES (7, NULL, 'g')",
    "INSERT INTO EMP VALUES (8, 7, 'h')",
    "UPDATE EMP SET BOSS_ID = 8 WHERE ID = 7",
    "INSERT INTO EMP VALUES (3, 8, 'c')",
    "INSERT INTO CX VALUES (5, NULL)",
    "INSERT INTO CY VALUES (5, 5)",
    "UPDATE CX SET CY_ID = 5 WHERE ID = 5",
};

// Every table's rows as a plain query reads them, in key order (the NULL-keyed rows of UQ left out:
// the comparison leaves them alone).
QStringList tableRows(const QString& database) {
    // Each query's SQL text is put before its rows, so a mismatch between two lists shows which
    // table it belongs to. NOKEY is absent because the comparison skips it and its rows stay
    // different.
    QStringList rows;
    for (const char* sql :
         {"SELECT ID, SI, BI, NU, DE, FL, DP, DA, TI, TS, CH, VC, WV, OC, BO, TB, BB FROM TYPES ORDER BY ID",
          "SELECT A, B, V FROM COMP ORDER BY B, V",
          "SELECT CODE, V FROM UQ WHERE CODE IS NOT NULL ORDER BY 1", "SELECT * FROM PARENT ORDER BY 1",
          "SELECT * FROM CHILD ORDER BY 1", "SELECT * FROM AGRANDCHILD ORDER BY 1",
          "SELECT * FROM EMP ORDER BY 1", "SELECT * FROM CX ORDER BY 1", "SELECT * FROM CY ORDER BY 1"})
        rows << QString::fromLatin1(sql) << qm::test::queryRows(database, QString::fromLatin1(sql));
    return rows;
}

// Connects as SYSDBA and runs the whole script, collecting the message of each error the executor
// reports; an empty list means the script ran without an error.
QStringList applyScript(const QString& database, const std::string& script) {
    qm::sqltools::ScriptExecutor executor;
    executor.connect(database, QStringLiteral("SYSDBA"), QString());
    QStringList errors;
    executor.run(QString::fromUtf8(script.data(), qsizetype(script.size())),
                 [&](const qm::sqltools::ScriptError& e) { errors << e.message; });
    return errors;
}

// Linear search by table name; returns nullptr when the result has no such table.
const TableDifference* tableOf(const DataCompareResult& r, const QString& name) {
    for (const TableDifference& t : r.tables)
        if (t.table == name)
            return &t;
    return nullptr;
}

} // namespace

// init and cleanup give every test a fresh master and target, so a script applied by one test
// never affects another.
class tst_DataCompare : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> master;
    std::unique_ptr<qm::test::TestDb> target;

    // Compares every table both databases share. UQ has no primary key, so it is matched through
    // its unique constraint UQ_CODE; every other table gets an empty key name.
    DataCompareResult compare(bool withoutDelete = false) {
        DataCompareRun run;
        run.master = master->params();
        run.target = target->params();
        run.withoutDelete = withoutDelete;
        for (const ComparableTable& t : DataCompareRun::comparableTables(run.master, run.target))
            run.tables.push_back(
                {t.table, t.table == QLatin1String("UQ") ? QStringLiteral("UQ_CODE") : QString()});
        return run.run();
    }

private slots:
    // Schema and rows are written on each side, then both are detached before the comparison and
    // script executor reach them by params and path.
    void init() {
        master = std::make_unique<qm::test::TestDb>(QStringLiteral("master.fdb"));
        target = std::make_unique<qm::test::TestDb>(QStringLiteral("target.fdb"));
        master->exec(Schema);
        target->exec(Schema);
        master->exec(MasterRows);
        target->exec(TargetRows);
        master->detach();
        target->detach();
    }
    void cleanup() {
        master.reset();
        target.reset();
    }

    void scriptMakesTheTargetEqual() {
        const DataCompareResult first = compare();
        const QString script = QString::fromStdString(first.script);
        QVERIFY(first.differs());

        struct Expected {
            const char* table;
            qint64 inserted, updated, deleted;
        };
        // The counts follow from the fixture. For example, TYPES inserts 1, updates 3 and 4, and
        // deletes 5. EMP inserts 1 and 2, updates 3 (boss 8 to 1) and deletes 7 and 8.
        for (const Expected& e :
             {Expected{"TYPES", 1, 2, 1}, Expected{"COMP", 1, 1, 1}, Expected{"UQ", 1, 1, 1},
              Expected{"PARENT", 1, 1, 1}, Expected{"CHILD", 1, 1, 1}, Expected{"AGRANDCHILD", 1, 0, 1},
              Expected{"EMP", 2, 1, 2}, Expected{"CX", 1, 0, 1}, Expected{"CY", 1, 0, 1}}) {
            const TableDifference* t = tableOf(first, QString::fromLatin1(e.table));
            QVERIFY2(t, e.table);
            QVERIFY2(t->skipped.isEmpty(), qPrintable(t->skipped));
            QCOMPARE(t->inserted, e.inserted);
            QCOMPARE(t->updated, e.updated);
            QCOMPARE(t->deleted, e.deleted);
        }
        // NOKEY has no key to match rows by, so it is skipped with a reason instead of compared.
        QVERIFY(!tableOf(first, QStringLiteral("NOKEY"))->skipped.isEmpty());
        // One NULL CODE row on each side makes two rows the comparison cannot match.
        QCOMPARE(tableOf(first, QStringLiteral("UQ"))->nullKeys, qint64(2));
        // Only the columns that differ are updated; the computed column is never written.
        QVERIFY2(script.contains(QStringLiteral("UPDATE COMP SET V = 'm' WHERE A = 'é' AND B = 1;\n")),
                 qPrintable(script));
        QVERIFY(!script.contains(QStringLiteral(", CO,")) && !script.contains(QStringLiteral(", CO)")));
        // Parents are inserted before children and deleted after them.
        QVERIFY(script.indexOf(QStringLiteral("INSERT INTO PARENT")) <
                script.indexOf(QStringLiteral("INSERT INTO CHILD")));
        QVERIFY(script.indexOf(QStringLiteral("INSERT INTO CHILD")) <
                script.indexOf(QStringLiteral("INSERT INTO AGRANDCHILD")));
        QVERIFY(script.indexOf(QStringLiteral("DELETE FROM AGRANDCHILD")) <
                script.indexOf(QStringLiteral("DELETE FROM CHILD")));
        QVERIFY(script.indexOf(QStringLiteral("DELETE FROM CHILD")) <
                script.indexOf(QStringLiteral("DELETE FROM PARENT")));
        // The CX/CY and EMP cycles make the script note where a reference closes a cycle.
        QVERIFY(script.contains(QStringLiteral("closes a cycle")));
        QVERIFY(script.trimmed().endsWith(QStringLiteral("COMMIT WORK;")));

        const QStringList errors = applyScript(target->path(), first.script);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n') + QStringLiteral("\n") + script));

        // After the script, nothing differs, and a script with nothing to do has no COMMIT.
        const DataCompareResult second = compare();
        QVERIFY2(!second.differs(), second.script.c_str());
        QVERIFY(!QString::fromStdString(second.script).contains(QStringLiteral("COMMIT")));
        // The target's rows now read the same as the master's by a plain query.
        QCOMPARE(tableRows(target->path()), tableRows(master->path()));
    }

    // With deletes off, target-only rows stay: PARENT keeps 9 beside the inserted 3, and CHILD 90
    // still has its parent.
    void withoutDeleteKeepsTargetOnlyRows() {
        const DataCompareResult r = compare(true);
        QVERIFY(!QString::fromStdString(r.script).contains(QStringLiteral("DELETE")));
        QCOMPARE(tableOf(r, QStringLiteral("PARENT"))->deleted, qint64(0));
        QVERIFY2(applyScript(target->path(), r.script).isEmpty(), r.script.c_str());
        QCOMPARE(qm::test::queryRows(target->path(), QStringLiteral("SELECT ID FROM PARENT ORDER BY 1")),
                 QStringList({"1", "3", "9"}));
    }

    // An unknown table or an unknown key name makes the run throw fb::Error.
    void errorsAndSkippedTables() {
        DataCompareRun run;
        run.master = master->params();
        run.target = target->params();
        run.tables = {{QStringLiteral("MISSING"), {}}};
        QVERIFY_THROWS_EXCEPTION(fb::Error, run.run());
        run.tables = {{QStringLiteral("TYPES"), QStringLiteral("NO_SUCH_KEY")}};
        QVERIFY_THROWS_EXCEPTION(fb::Error, run.run());

        // A key the target repeats (it lacks the constraint) cannot match rows: the table is skipped.
        qm::test::TestDb m(QStringLiteral("m.fdb"));
        qm::test::TestDb t(QStringLiteral("t.fdb"));
        m.exec(
            {"CREATE TABLE D (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)", "INSERT INTO D VALUES (1, 1)"});
        t.exec({"CREATE TABLE D (ID INTEGER, V INTEGER)", "INSERT INTO D VALUES (1, 1)",
                "INSERT INTO D VALUES (1, 2)"});
        DataCompareRun dup;
        dup.master = m.params();
        dup.target = t.params();
        const DataCompareResult r = dup.run();
        QCOMPARE(r.tables.size(), size_t(1));
        QVERIFY(r.tables[0].skipped.contains(QStringLiteral("same key")));
        QVERIFY(!r.differs());
    }

    // A link "CHILD>PARENT" makes CHILD reference PARENT. Expected is the order in which parents
    // come before their children, and deferred lists the links that had to be broken: a
    // self-reference, or both links of a two-table cycle. A link to a table outside the list is
    // ignored.
    void order_data() {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("links"); // "CHILD>PARENT"
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("deferred");
        QTest::newRow("chain") << QStringList{"A", "B", "C"} << QStringList{"A>B", "B>C"}
                               << QStringList{"C", "B", "A"} << QStringList{};
        QTest::newRow("self") << QStringList{"E", "D"} << QStringList{"E>E", "E>D"} << QStringList{"D", "E"}
                              << QStringList{"E>E"};
        QTest::newRow("cycle") << QStringList{"X", "Y", "Z"} << QStringList{"X>Y", "Y>X", "Z>X"}
                               << QStringList{"X", "Y", "Z"} << QStringList{"X>Y", "Y>X"};
        QTest::newRow("outside ignored")
            << QStringList{"A"} << QStringList{"A>OTHER"} << QStringList{"A"} << QStringList{};
    }
    // Each link becomes a foreign key named by its link text, on column C, pointing at its parent.
    // Tables without links have no schema entry.
    void order() {
        QFETCH(QStringList, tables);
        QFETCH(QStringList, links);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, deferred);
        std::map<QString, TableInfo> schema;
        for (const QString& link : links) {
            const QString child = link.section(u'>', 0, 0);
            const QString parent = link.section(u'>', 1);
            schema[child].name = child;
            schema[child].foreignKeys.push_back({link, {QStringLiteral("C")}, parent});
        }
        const TableOrder o = orderTables(tables, schema);
        QCOMPARE(o.tables, expected);
        QStringList got;
        for (const auto& [table, fks] : o.deferred)
            for (const ForeignKeyInfo& fk : fks)
                got << fk.name;
        // Sorted, because the test fixes the set of deferred keys and not their order.
        got.sort();
        QCOMPARE(got, deferred);
    }
};

QTEST_GUILESS_MAIN(tst_DataCompare)
#include "tst_datacompare.moc"
