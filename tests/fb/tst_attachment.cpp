/*
 * Tests the fb wrapper against a real server through a temporary database. The database is created
 * once in initTestCase and shared by all slots, so any rows a slot adds must be removed or rolled
 * back for the later slots. The calls always follow one order: a Transaction on an Attachment,
 * then a Statement on that Transaction, then prepare, execute and fetch or value. Failures arrive
 * as fb::Error exceptions carrying the server's codes and message, and the slots check that the
 * attachment and transaction remain usable afterwards.
 */
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QTest>
#include <thread>

using namespace fb;

class TestAttachment : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> db;

    // Opens its own transaction and returns the single COUNT(*) value. The table text is pasted
    // after FROM, so a caller can append a WHERE clause, as the rollback test does.
    static qint64 countRows(Attachment& a, const QString& table) {
        Transaction tr(a);
        Statement st(tr);
        st.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        st.execute();
        st.fetch();
        return st.value(0).as<int64_t>();
    }

private Q_SLOTS:
    // Runs once before all slots. DOUBLE_IT has no SUSPEND and returns one output row, while
    // COUNT_TO suspends once for each value from 1 to N, which gives a cursor of N rows.
    void initTestCase() {
        db = std::make_unique<qm::test::TestDb>();
        db->exec({"CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60) CHARACTER SET UTF8, "
                  "PRICE NUMERIC(15,2), NOTE BLOB SUB_TYPE TEXT)",
                  "CREATE PROCEDURE DOUBLE_IT (X INTEGER) RETURNS (Y INTEGER, TXT VARCHAR(10)) AS "
                  "BEGIN Y = X * 2; TXT = 'ok'; END",
                  "CREATE PROCEDURE COUNT_TO (N INTEGER) RETURNS (I INTEGER) AS "
                  "BEGIN I = 1; WHILE (I <= N) DO BEGIN SUSPEND; I = I + 1; END END"});
    }
    void cleanupTestCase() { db.reset(); }

    // The expected ODS 12, dialect 3 and server major version 3 tie this slot to the server the
    // tests run against.
    void databaseInfo() {
        const DatabaseInfo info = db->attachment().info();
        QVERIFY2(info.serverVersion.contains(QLatin1String("Firebird")), qPrintable(info.serverVersion));
        QCOMPARE(info.odsMajor, 12);
        QCOMPARE(info.pageSize, 8192);
        QCOMPARE(info.dialect, 3);
        QCOMPARE(info.defaultCharset, QStringLiteral("UTF8"));
        QVERIFY(!info.readOnly);
        QVERIFY(info.cachePages > 0);
        QCOMPARE(db->attachment().serverMajorVersion(), 3);
    }

    void createWithOptions() {
        auto dir = qm::test::makeTempDir();
        CreateParams create;
        create.connect.database = dir->filePath("opts.fdb");
        create.connect.user = "SYSDBA";
        create.pageSize = 16384;
        create.defaultCharset = "WIN1252";
        Attachment a = Attachment::create(create);
        const DatabaseInfo info = a.info();
        QCOMPARE(info.pageSize, 16384);
        QCOMPARE(info.defaultCharset, QStringLiteral("WIN1252"));
        // drop must both detach and delete the file, which the two checks that follow verify.
        a.drop();
        QVERIFY(!a.isAttached());
        QVERIFY(!QFile::exists(create.connect.database));
    }

    // Checks how the prepared statement describes its output columns and its parameters.
    void describeColumns() {
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare("SELECT ID, NAME AS LABEL, PRICE, NOTE, CAST(1 AS SMALLINT) FROM ITEMS WHERE ID > ? AND "
                   "NAME = ?");
        QCOMPARE(int(st.kind()), int(StatementKind::Select));
        QVERIFY(st.hasCursor());
        QCOMPARE(st.columns().size(), size_t(5));
        const Column& id = st.columns()[0];
        QCOMPARE(id.name, QStringLiteral("ID"));
        QCOMPARE(id.relation, QStringLiteral("ITEMS"));
        QCOMPARE(int(id.type), int(SqlType::Integer));
        QVERIFY(!id.nullable);
        const Column& name = st.columns()[1];
        QCOMPARE(name.name, QStringLiteral("NAME"));
        QCOMPARE(name.alias, QStringLiteral("LABEL"));
        QCOMPARE(name.charLength, 60);
        // A VARCHAR(60) in UTF8 reserves 4 bytes per character: 60 × 4 = 240.
        QCOMPARE(name.byteLength, 240);
        QVERIFY(name.nullable);
        QCOMPARE(name.typeName(), QStringLiteral("VARCHAR(60)"));
        const Column& price = st.columns()[2];
        QCOMPARE(price.scale, short(-2));
        // The column is declared NUMERIC(15,2) but is reported with precision 18, and typeName
        // follows the reported precision.
        QCOMPARE(price.precision, 18);
        QVERIFY(price.isExactNumeric());
        QCOMPARE(price.typeName(), QStringLiteral("NUMERIC(18,2)"));
        QVERIFY(st.columns()[3].isTextBlob());
        // The lookup matches the alias LABEL in another case and gives the second column.
        QCOMPARE(st.columnIndex("label"), 1);
        QCOMPARE(st.parameters().size(), size_t(2));
        QCOMPARE(int(st.parameters()[0].type), int(SqlType::Integer));
        QCOMPARE(int(st.parameters()[1].type), int(SqlType::Varchar));
        QVERIFY2(st.plan().startsWith(QLatin1String("PLAN")), qPrintable(st.plan()));
    }

    void statementKinds_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cursor");
        QTest::newRow("select") << "SELECT 1 FROM RDB$DATABASE" << int(StatementKind::Select) << true;
        QTest::newRow("for update") << "SELECT ID FROM ITEMS FOR UPDATE"
                                    << int(StatementKind::SelectForUpdate) << true;
        QTest::newRow("insert") << "INSERT INTO ITEMS (ID) VALUES (1)" << int(StatementKind::Insert) << false;
        QTest::newRow("update") << "UPDATE ITEMS SET NAME = 'x'" << int(StatementKind::Update) << false;
        QTest::newRow("delete") << "DELETE FROM ITEMS" << int(StatementKind::Delete) << false;
        QTest::newRow("procedure") << "EXECUTE PROCEDURE DOUBLE_IT(1)" << int(StatementKind::ExecProcedure)
                                   << false;
        QTest::newRow("ddl") << "CREATE TABLE T_NEW (A INTEGER)" << int(StatementKind::DDL) << false;
        // Leading comments and lower case must not hide EXECUTE BLOCK. The SUSPEND in this row
        // makes it a cursor, unlike the next row.
        QTest::newRow("block")
            << " -- comment\n/* c */ execute block returns (a int) as begin a = 1; suspend; end"
            << int(StatementKind::ExecuteBlock) << true;
        QTest::newRow("block no suspend")
            << "EXECUTE BLOCK AS BEGIN END" << int(StatementKind::ExecuteBlock) << false;
        QTest::newRow("set generator") << "SET GENERATOR G TO 1" << int(StatementKind::SetGenerator) << false;
        QTest::newRow("savepoint") << "SAVEPOINT S1" << int(StatementKind::Savepoint) << false;
    }

    void statementKinds() {
        QFETCH(QString, sql);
        QFETCH(int, kind);
        QFETCH(bool, cursor);
        // Recreated for every row so that the SET GENERATOR row has a sequence to refer to.
        db->exec({"RECREATE SEQUENCE G"});
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare(sql);
        QCOMPARE(int(st.kind()), kind);
        QCOMPARE(st.hasCursor(), cursor);
    }

    void executeProcedureOutputRow() {
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare("EXECUTE PROCEDURE DOUBLE_IT(?)");
        // The single output row is available right after execute, with no fetch: 21 gives Y = 42.
        st.execute({21});
        QVERIFY(st.hasRow());
        QCOMPARE(st.value("Y").as<int64_t>(), int64_t(42));
        QCOMPARE(st.value(1).toString(), QStringLiteral("ok"));
        st.execute({-1});
        QCOMPARE(st.value(0).as<int64_t>(), int64_t(-2));
    }

    void batchesAndReexecution() {
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare("SELECT I FROM COUNT_TO(?)");
        // With 2500 rows and batches of 1000, the loop gets 1000, 1000 and 500 rows, and then an
        // empty batch ends it.
        st.execute({2500});
        int total = 0;
        int64_t last = 0;
        for (;;) {
            const auto rows = st.fetchRows(1000);
            if (rows.empty())
                break;
            QVERIFY(rows.size() <= 1000);
            total += int(rows.size());
            last = rows.back()[0].as<int64_t>();
        }
        QCOMPARE(total, 2500);
        QCOMPARE(last, int64_t(2500));
        // Executing again while a cursor is open restarts it.
        st.execute({3});
        QVERIFY(st.fetch());
        st.execute({2});
        // Two rows prove that the new cursor replaced the one opened with 3, not that the old one
        // went on.
        QCOMPARE(int(st.fetchRows(10).size()), 2);
    }

    void affectedRowsAndRetaining() {
        Transaction tr(db->attachment());
        Statement ins(tr);
        ins.prepare("INSERT INTO ITEMS (ID, NAME, PRICE) VALUES (?, ?, ?)");
        for (int i = 100; i < 105; ++i)
            ins.execute({i, QStringLiteral("item %1").arg(i), Decimal{i * 100 + 5, -2}});
        // The retaining commit keeps the inserts and leaves the transaction active for the next
        // statements.
        tr.commitRetaining();
        QVERIFY(tr.isActive());
        Statement upd(tr);
        upd.prepare("UPDATE ITEMS SET PRICE = PRICE + 1 WHERE ID >= 100");
        upd.execute();
        QCOMPARE(upd.affectedRows().updated, qint64(5));
        // The retaining rollback undoes only the +1 update, so row 100 still reads 100.05.
        tr.rollbackRetaining();
        Statement sel(tr);
        sel.prepare("SELECT PRICE FROM ITEMS WHERE ID = 100");
        sel.execute();
        QVERIFY(sel.fetch());
        QCOMPARE(sel.value(0).toString(), QStringLiteral("100.05"));
        tr.executeImmediate("DELETE FROM ITEMS WHERE ID >= 100");
        tr.commit();
        QVERIFY(!tr.isActive());
    }

    // The table has no key and two identical rows, so only RDB$DB_KEY can single out one of them.
    void dbKeyIdentifiesARow() {
        db->exec({"CREATE TABLE \"No Key\" (\"Name\" VARCHAR(10))", "INSERT INTO \"No Key\" VALUES ('a')",
                  "INSERT INTO \"No Key\" VALUES ('a')"});
        Transaction tr(db->attachment());
        Statement sel(tr);
        sel.prepare("SELECT RDB$DB_KEY, \"Name\" FROM \"No Key\"");
        sel.execute();
        QVERIFY(sel.fetch());
        const Value key = sel.value(0);
        QCOMPARE(int(key.kind()), int(Value::Kind::Bytes));
        QCOMPARE(key.as<QByteArray>().size(), 8);
        // The cursor is closed before the update that reuses the key.
        sel.closeCursor();
        Statement upd(tr);
        upd.prepare("UPDATE \"No Key\" SET \"Name\" = ? WHERE RDB$DB_KEY = ?");
        upd.execute({QStringLiteral("b"), key});
        QCOMPARE(upd.affectedRows().updated, qint64(1));
        tr.commit();
    }

    // Leaving the scope destroys the Transaction without a commit, and the insert must then be
    // rolled back.
    void destroyedTransactionRollsBack() {
        {
            Transaction tr(db->attachment());
            tr.executeImmediate("INSERT INTO ITEMS (ID) VALUES (500)");
            Statement kept(tr); // a statement still alive does not keep the transaction open
            kept.prepare("SELECT 1 FROM RDB$DATABASE");
        }
        QCOMPARE(countRows(db->attachment(), "ITEMS WHERE ID = 500"), qint64(0));
    }

    void isolationAndNoWait() {
        // A second attachment gives a separate session, so the isolation rules apply between the
        // two.
        Attachment other = Attachment::attach(db->params());
        Transaction t1(db->attachment());
        t1.executeImmediate("INSERT INTO ITEMS (ID) VALUES (600)");
        Transaction snapshot(other, {Isolation::Concurrency, false});
        // The snapshot is started explicitly so that it begins before t1 commits.
        snapshot.start();
        t1.commit();
        {
            Statement st(snapshot);
            st.prepare("SELECT COUNT(*) FROM ITEMS WHERE ID = 600");
            st.execute();
            st.fetch();
            QCOMPARE(st.value(0).as<int64_t>(), int64_t(0)); // started before the commit
        }
        // The uncommitted update holds a lock on row 600.
        Transaction locker(db->attachment());
        locker.executeImmediate("UPDATE ITEMS SET NAME = 'a' WHERE ID = 600");
        Transaction noWait(other, {Isolation::ReadCommitted, false});
        try {
            // With the no-wait option the conflicting update must fail at once instead of blocking
            // until locker ends.
            noWait.executeImmediate("UPDATE ITEMS SET NAME = 'b' WHERE ID = 600");
            QFAIL("a locked row must fail at once without wait");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("deadlock")) ||
                         e.message().contains(QLatin1String("conflict")),
                     qPrintable(e.message()));
        }
        // Releases the lock, then deletes row 600 so that the shared database is left as it was.
        locker.rollback();
        db->exec({"DELETE FROM ITEMS WHERE ID = 600"});
    }

    void errorsCarryEverything() {
        Transaction tr(db->attachment());
        Statement st(tr);
        try {
            st.prepare("SELECT * FROM NO_SUCH_TABLE");
            QFAIL("prepare must fail");
        } catch (const Error& e) {
            // A failed prepare carries the SQL code, SQLSTATE, GDS code and the full multi-line
            // server message, and it leaves the statement unprepared.
            QCOMPARE(e.sqlCode(), -204L);
            QCOMPARE(e.sqlState(), QStringLiteral("42S02"));
            QCOMPARE(e.gdsCode(), long(isc_dsql_error));
            QCOMPARE(e.message(), QStringLiteral("Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n"
                                                 "-NO_SUCH_TABLE\n-At line 1, column 15"));
        }
        QVERIFY(!st.isPrepared());
        try {
            tr.executeImmediate("INSERT INTO ITEMS (ID) VALUES (NULL)");
            QFAIL("NOT NULL must fail");
        } catch (const Error& e) {
            // The NOT NULL error must name both the table and the column.
            QVERIFY2(e.message().contains(QLatin1String("\"ITEMS\".\"ID\"")), qPrintable(e.message()));
        }
        // The attachment and transaction stay usable.
        st.prepare("SELECT COUNT(*) FROM ITEMS");
        st.execute();
        QVERIFY(st.fetch());
    }

    void wrongParameters() {
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare("SELECT ID FROM ITEMS WHERE ID = ?");
        // Two values for one placeholder are rejected, and so is index 3.
        QVERIFY_THROWS_EXCEPTION(Error, st.execute({1, 2}));
        QVERIFY_THROWS_EXCEPTION(Error, st.setParameter(3, 1));
        st.setParameter(0, QStringLiteral("not a number"));
        // Text that is not a number is accepted by setParameter and fails only at execute; text
        // that converts, such as "7", is accepted by the server.
        QVERIFY_THROWS_EXCEPTION(Error, st.execute());
        st.execute({QStringLiteral("7")}); // text converts on the server
    }

    void attachFailures_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << "/nonexistent/dir/x.fdb"
                                      << ""
                                      << "/nonexistent/dir/x.fdb";
        QTest::newRow("missing library") << "x.fdb"
                                         << "libno-such-client.so"
                                         << "libno-such-client.so";
        // libz loads but lacks the client entry points, so the error names the missing
        // isc_attach_database.
        QTest::newRow("library without entry points") << "x.fdb"
                                                      << "libz.so.1"
                                                      << "isc_attach_database";
    }

    void attachFailures() {
        QFETCH(QString, database);
        QFETCH(QString, library);
        QFETCH(QString, expected);
        ConnectParams p;
        p.database = database;
        p.clientLibrary = library;
        try {
            Attachment::attach(p);
            QFAIL("attach must fail");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void oneLibraryPerName() {
        auto a = Client::load();
        auto b = Client::load(QStringLiteral("libfbclient.so.2"));
        // The default load and an explicit load by the same name give the same Client pointer, and
        // the shared attachment uses that same instance.
        QCOMPARE(a.get(), b.get());
        QCOMPARE(db->attachment().client().get(), a.get());
    }

    void cancelFromAnotherThread() {
        Transaction tr(db->attachment());
        Statement st(tr);
        // A four-way cross join of RDB$FIELDS is still running when the other thread cancels it
        // 300 ms later.
        st.prepare("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D");
        std::thread canceller([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            db->attachment().cancelOperation();
        });
        QElapsedTimer timer;
        timer.start();
        bool cancelled = false;
        try {
            st.execute();
            st.fetch();
        } catch (const Error& e) {
            cancelled = e.isCancelled();
        }
        // The join comes before the checks, since a failing QVERIFY returns early and destroying a
        // joinable std::thread calls std::terminate.
        canceller.join();
        QVERIFY(cancelled);
        QVERIFY(timer.elapsed() < 20000);
        // The attachment and the transaction remain usable.
        st.prepare("SELECT 1 FROM RDB$DATABASE");
        st.execute();
        QVERIFY(st.fetch());
        tr.commit();
    }
};

QTEST_GUILESS_MAIN(TestAttachment)
#include "tst_attachment.moc"
