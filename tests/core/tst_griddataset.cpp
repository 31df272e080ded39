/*
 * Tests a table model that reads query rows from a transaction in batches on a worker, or reads
 * all of them when grid mode is off. It writes edits back one row at a time. A row is in Browse,
 * Edit or Insert state. setData starts an edit, post writes it with an UPDATE or INSERT, and
 * cancel restores the old values. The row is found by its primary key, or by RDB$DB_KEY when the
 * table has none. lastWrite exposes the statement sent. Opening a new query drops batches still
 * pending from the old one, and cancelLoad stops a long read or a long server call.
 */
#include "core/GridDataset.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using qm::core::GridDataset;
using qm::test::TestDb;

namespace {

// Rows 1..count of T(ID primary key, NAME, AMOUNT NUMERIC(9,2), TS, NOTE with a default).
void fillNumbers(TestDb& db, int count) {
    db.exec({QStringLiteral(
                 "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), AMOUNT NUMERIC(9,2), "
                 "TS TIMESTAMP, NOTE VARCHAR(10) DEFAULT 'def')"),
             QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO T (ID, NAME, AMOUNT, TS) VALUES (:I, 'n' || :I, :I * 1.25, "
                            "TIMESTAMP '2024-01-02 03:04:05.1234'); I = I + 1; END END")
                 .arg(count)});
}

// Returns the first column of the first row, or a null QVariant when there is no row. It runs in
// the given transaction, so it sees that transaction's uncommitted writes.
QVariant scalar(fb::Transaction& tr, const QString& sql) {
    fb::Statement st(tr);
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.value(0).toVariant() : QVariant();
}

// Reads batches until the cursor ends; the number of rows read.
int drain(GridDataset& ds) {
    while (ds.canFetchMore()) {
        ds.fetchMore();
        // Returns -1 when waitForIdle fails. No row count can equal -1, so the caller's comparison
        // fails instead of looping on.
        if (!ds.waitForIdle())
            return -1;
    }
    return ds.loadedRows();
}

} // namespace

class TestGridDataset : public QObject {
    Q_OBJECT
private slots:
    void batches_data();
    void batches();
    void loadAllRows();
    void staleBatchDropped();
    void fetchErrorIsNoEnd();
    void cancelLoadAll();
    void cancelLongCall();
    void editWithPrimaryKey();
    void insertDeleteAndRefresh();
    void postErrorKeepsInsert();
    void dbKeyRows();
    void quotedMixedCaseTable();
    void sortKeepsEditRow();
    void untouchedInsertDropped();
    void sortText();
};

void TestGridDataset::batches_data() {
    QTest::addColumn<int>("rows");
    // Row counts around the batch size of 5: none, one, one short of a batch, exactly one batch,
    // one over, and more than two batches.
    for (int n : {0, 1, 4, 5, 6, 12})
        QTest::addRow("%d rows, batch 5", n) << n;
}

void TestGridDataset::batches() {
    QFETCH(int, rows);
    TestDb db;
    fillNumbers(db, rows);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.setBatchSize(5);
    ds.openTable(QStringLiteral("T"));
    // The column count is known as soon as openTable returns, before the first batch arrives.
    QCOMPARE(ds.columnCount(), 5);
    QVERIFY(ds.waitForIdle());
    // Opening reads only the first batch: 5 rows for 12, or all 4 for 4. atEnd is true only when
    // that batch came back short, so with exactly 5 rows one more empty fetch is needed to see the
    // end.
    QCOMPARE(ds.loadedRows(), std::min(rows, 5));
    QCOMPARE(ds.atEnd(), rows < 5);
    QVERIFY(ds.gridMode());
    QVERIFY(!ds.allRowsLoaded());
    QCOMPARE(drain(ds), rows);
    QVERIFY(ds.atEnd());
    QVERIFY(ds.fetchError().isEmpty());
    if (rows > 0) {
        QCOMPARE(ds.data(ds.index(rows - 1, 0)).toString(), QString::number(rows));
        // AMOUNT of row 1 is 1.25, held exactly as 125 with exponent -2.
        QCOMPARE(ds.value(0, 2), fb::Value(fb::Decimal{125, -2}));
    }
}

void TestGridDataset::loadAllRows() {
    TestDb db;
    fillNumbers(db, 230);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.setBatchSize(10);
    ds.open(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    QSignalSpy finished(&ds, &GridDataset::loadFinished);
    // Switching grid mode off while the first batch is still being read turns it into a load of
    // all rows. allRowsLoaded is true at once, before the rows are in.
    ds.SetGridMode(false); // the first batch is still under way
    QVERIFY(ds.allRowsLoaded());
    QVERIFY(!ds.gridMode());
    QVERIFY(ds.waitForIdle());
    QCOMPARE(ds.loadedRows(), 230);
    // loadFinished comes once, with true, after all 230 rows have been read in batches of 10.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    for (int i = 0; i < 230; ++i)
        QCOMPARE(ds.value(i, 0), fb::Value(int64_t(i + 1)));
    ds.SetGridMode(false); // same mode: nothing
    QVERIFY(!ds.isFetching());
    // Going back to grid mode keeps the 230 rows already read and only clears the load-all state.
    ds.SetGridMode(true);
    QVERIFY(!ds.allRowsLoaded());
    QCOMPARE(ds.loadedRows(), 230);
}

void TestGridDataset::staleBatchDropped() {
    TestDb db;
    fillNumbers(db, 50);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    ds.setTransaction(&tr);
    ds.setBatchSize(20);
    ds.open(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    // qSleep blocks without processing events, so the posted batch cannot be delivered before the
    // second open. That stale batch must then be discarded.
    QTest::qSleep(300); // the first batch is read and posted, but not yet received
    ds.open(QStringLiteral("SELECT ID * 1000 FROM T WHERE ID <= 3 ORDER BY ID"));
    QVERIFY(ds.waitForIdle());
    QTest::qWait(50);
    // Only the 3 rows of the new query are present, the first being 1 * 1000.
    QCOMPARE(ds.loadedRows(), 3);
    QCOMPARE(ds.value(0, 0), fb::Value(int64_t(1000)));
    QVERIFY(ds.fetchError().isEmpty());
    QVERIFY(ds.atEnd());
}

void TestGridDataset::fetchErrorIsNoEnd() {
    TestDb db;
    fillNumbers(db, 10);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    ds.setTransaction(&tr);
    ds.setBatchSize(2);
    QSignalSpy failed(&ds, &GridDataset::fetchFailed);
    QSignalSpy finished(&ds, &GridDataset::loadFinished);
    // The division fails at ID 4. With batches of 2, the open reads IDs 1 and 2, and the load of
    // all rows adds ID 3 before the error.
    ds.open(QStringLiteral("SELECT 10 / (ID - 4) FROM T ORDER BY ID"));
    QVERIFY(ds.waitForIdle());
    QCOMPARE(ds.loadedRows(), 2);
    ds.SetGridMode(false);
    QVERIFY(ds.waitForIdle());
    QCOMPARE(ds.loadedRows(), 3);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("divide"), Qt::CaseInsensitive) ||
            failed.at(0).at(0).toString().contains(QStringLiteral("zero"), Qt::CaseInsensitive));
    // The error is neither the end of the cursor nor a full load. canFetchMore is false, so no
    // further batch is asked for, and loadFinished reports false.
    QVERIFY(!ds.atEnd());
    QVERIFY(!ds.allRowsLoaded());
    QVERIFY(!ds.canFetchMore());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
}

void TestGridDataset::cancelLoadAll() {
    TestDb db;
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    ds.setTransaction(&tr);
    ds.setBatchSize(10);
    QSignalSpy progress(&ds, &GridDataset::loadProgress);
    QSignalSpy finished(&ds, &GridDataset::loadFinished);
    // The triple cross join yields enough rows for the load of all rows to be still running when
    // the cancel comes.
    ds.open(QStringLiteral("SELECT a.RDB$TYPE FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c"));
    QVERIFY(ds.waitForIdle());
    ds.SetGridMode(false);
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() > 0, 10000);
    ds.cancelLoad();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(ds.fetchError().isEmpty());
    // A cancelled load returns to grid mode with no error. The cursor stays open and keeps giving
    // batches of 10.
    QVERIFY(ds.gridMode());
    QVERIFY(!ds.allRowsLoaded());
    const int loaded = ds.loadedRows();
    QVERIFY(loaded > 10);
    QVERIFY(ds.canFetchMore()); // the cursor is still open: reading goes on in batches
    ds.fetchMore();
    QVERIFY(ds.waitForIdle());
    QCOMPARE(ds.loadedRows(), loaded + 10);
}

void TestGridDataset::cancelLongCall() {
    TestDb db;
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    ds.setTransaction(&tr);
    QSignalSpy finished(&ds, &GridDataset::loadFinished);
    // One row whose computation takes very long: only a cancel on the server stops it.
    ds.open(QStringLiteral("SELECT COUNT(*) FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"));
    ds.SetGridMode(false);
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    ds.cancelLoad();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // The cancel must stop the server call itself, so loadFinished arrives within 5 seconds while
    // the count is still unfinished.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!ds.allRowsLoaded());
    // The attachment serves the next statement normally.
    QCOMPARE(scalar(tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE")).toInt(), 1);
    // Replacing a query in the middle of a long call does not hang either.
    ds.open(QStringLiteral("SELECT COUNT(*) FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"));
    QTest::qWait(100);
    timer.restart();
    // Closing while the new query is in its long call must also return within 5 seconds.
    ds.close();
    QVERIFY(timer.elapsed() < 5000);
}

void TestGridDataset::editWithPrimaryKey() {
    TestDb db;
    fillNumbers(db, 3);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.openTable(QStringLiteral("T"));
    QVERIFY(ds.waitForIdle());
    QVERIFY(ds.isEditable());
    // Setting a value on a row in Browse puts that row into Edit.
    QVERIFY(ds.setData(ds.index(1, 1), QStringLiteral("changed")));
    QCOMPARE(ds.state(), GridDataset::State::Edit);
    QVERIFY(ds.setData(ds.index(1, 2), QStringLiteral("2.50"))); // same value as before: not modified
    // Text that does not parse as a number is refused, and the row stays in Edit.
    QVERIFY(!ds.setData(ds.index(1, 2), QStringLiteral("abc")));
    ds.post();
    QCOMPARE(ds.state(), GridDataset::State::Browse);
    // Only NAME is written, because AMOUNT got back its old value 2.50. The row is found by the
    // primary key ID, which makes two parameters.
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("UPDATE T SET NAME = ? WHERE ID = ?"));
    QCOMPARE(ds.lastWrite().params.size(), size_t(2));
    QCOMPARE(scalar(tr, QStringLiteral("SELECT NAME FROM T WHERE ID = 2")).toString(),
             QStringLiteral("changed"));
    // The timestamp keeps its fraction of a second through an edit of another column.
    QCOMPARE(ds.value(1, 3).toString(), QStringLiteral("2024-01-02 03:04:05.1234"));
    // Decimal values are written exactly.
    ds.edit(0);
    // 1234567.89 fits NUMERIC(9,2) exactly: nine digits, two of them after the point.
    QVERIFY(ds.setData(ds.index(0, 2), QStringLiteral("1234567.89")));
    ds.post();
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("UPDATE T SET AMOUNT = ? WHERE ID = ?"));
    QCOMPARE(scalar(tr, QStringLiteral("SELECT AMOUNT FROM T WHERE ID = 1")).toString(),
             QStringLiteral("1234567.89"));
    // Cancel brings the old values back.
    QVERIFY(ds.setData(ds.index(2, 1), QStringLiteral("x")));
    // cancel drops the pending value x, so row 2 shows n3 again.
    ds.cancel();
    QCOMPARE(ds.data(ds.index(2, 1)).toString(), QStringLiteral("n3"));
    // A changed key: the row is found by its old key and re-read by the new one.
    QVERIFY(ds.setData(ds.index(2, 0), 30));
    ds.post();
    QCOMPARE(ds.value(2, 0), fb::Value(int64_t(30)));
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 30")).toInt(), 1);
}

void TestGridDataset::insertDeleteAndRefresh() {
    TestDb db;
    fillNumbers(db, 3);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.openTable(QStringLiteral("T"));
    QVERIFY(ds.waitForIdle());
    // insert(1) adds an empty row before row 1, so the 3 rows become 4 and the new row is row 1.
    ds.insert(1);
    QCOMPARE(ds.state(), GridDataset::State::Insert);
    QCOMPARE(ds.rowCount(), 4);
    ds.insert(0); // ignored while inserting
    QCOMPARE(ds.rowCount(), 4);
    QVERIFY(ds.setData(ds.index(1, 0), 10));
    QVERIFY(ds.setData(ds.index(1, 1), QStringLiteral("ten")));
    ds.post();
    // Only ID and NAME were given, so only they are written. RETURNING ID gives the key by which
    // the row is read back.
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?) RETURNING ID"));
    // The row is read back: the default of the column not given shows.
    QCOMPARE(ds.data(ds.index(1, 4)).toString(), QStringLiteral("def"));

    // Refresh shows what another statement of the transaction changed.
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("UPDATE T SET NAME = 'other' WHERE ID = 10"));
        st.execute();
    }
    // refreshRow reads row 1 again by its key, in the same transaction.
    ds.refreshRow(1);
    QCOMPARE(ds.data(ds.index(1, 1)).toString(), QStringLiteral("other"));

    // remove deletes at once, with no post, and takes the row out of the model.
    ds.remove(1);
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("DELETE FROM T WHERE ID = ?"));
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);

    // Rolling back brings the deleted row back on the next load.
    ds.remove(0);
    ds.close();
    // The rollback undoes everything done in tr, including the insert of ID 10 and both deletes.
    // The reopened table therefore holds rows 1 to 3 again.
    tr.rollback();
    ds.reopen();
    QVERIFY(ds.isEditable());
    QVERIFY(ds.waitForIdle());
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.value(0, 0), fb::Value(int64_t(1)));
}

void TestGridDataset::postErrorKeepsInsert() {
    TestDb db;
    fillNumbers(db, 2);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    ds.setTransaction(&tr);
    ds.openTable(QStringLiteral("T"));
    QVERIFY(ds.waitForIdle());
    ds.insert(2);
    QVERIFY(ds.setData(ds.index(2, 0), 1)); // the key exists
    // post passes the server's error on and keeps the row in Insert with its values, so the key
    // can be corrected and posted again.
    QVERIFY_THROWS_EXCEPTION(fb::Error, ds.post());
    QCOMPARE(ds.state(), GridDataset::State::Insert);
    QVERIFY(ds.setData(ds.index(2, 0), 3));
    ds.post();
    QCOMPARE(ds.state(), GridDataset::State::Browse);
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    // A row that vanished is reported, not taken as updated.
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("DELETE FROM T WHERE ID = 1"));
        st.execute();
    }
    QVERIFY(ds.setData(ds.index(0, 1), QStringLiteral("gone")));
    // Row 0, ID 1, was deleted behind the dataset. The update finds no row, so post throws and the
    // row stays in Edit.
    QVERIFY_THROWS_EXCEPTION(fb::Error, ds.post());
    QCOMPARE(ds.state(), GridDataset::State::Edit);
    ds.cancel();
}

void TestGridDataset::dbKeyRows() {
    TestDb db;
    // Two identical rows and no primary key mean only the row address RDB$DB_KEY can tell them
    // apart.
    db.exec({QStringLiteral("CREATE TABLE N (A INTEGER, B VARCHAR(10))"),
             QStringLiteral("INSERT INTO N VALUES (1, 'same')"),
             QStringLiteral("INSERT INTO N VALUES (1, 'same')")});
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.openTable(QStringLiteral("N"));
    QVERIFY(ds.waitForIdle());
    QVERIFY(ds.tableInfo().usesDbKey());
    QCOMPARE(ds.columnCount(), 2); // the row address is not shown
    QVERIFY(ds.setData(ds.index(1, 1), QStringLiteral("second")));
    ds.post();
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("UPDATE N SET B = ? WHERE RDB$DB_KEY = ?"));
    // Exactly one row is still 'same', so the update reached only the second twin.
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM N WHERE B = 'same'")).toInt(), 1);
    QCOMPARE(ds.data(ds.index(1, 1)).toString(), QStringLiteral("second"));

    ds.insert(2);
    QVERIFY(ds.setData(ds.index(2, 0), 7));
    ds.post();
    // RETURNING RDB$DB_KEY gives the new row's address, which the later refresh uses.
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("INSERT INTO N (A) VALUES (?) RETURNING RDB$DB_KEY"));
    ds.refreshRow(2);
    QCOMPARE(ds.value(2, 0), fb::Value(int64_t(7)));

    ds.remove(0);
    QCOMPARE(ds.lastWrite().sql, QStringLiteral("DELETE FROM N WHERE RDB$DB_KEY = ?"));
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM N")).toInt(), 2);
    // Deleting by address removes only the first twin. What remains is the edited row and the new
    // one.
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM N WHERE B = 'second'")).toInt(), 1);
}

void TestGridDataset::quotedMixedCaseTable() {
    TestDb db;
    db.exec({QStringLiteral(
                 "CREATE TABLE \"Mixed Case\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"Valor\" NUMERIC(9,2), "
                 "\"ORDER\" VARCHAR(5))"),
             QStringLiteral("INSERT INTO \"Mixed Case\" VALUES (1, 2.5, 'a')")});
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    ds.setTransaction(&tr);
    // The table name is given as stored, without quotes. The SQL built from it quotes the
    // mixed-case names and ORDER, but not plain names such as T in the other tests.
    ds.openTable(QStringLiteral("Mixed Case"));
    QVERIFY(ds.waitForIdle());
    QCOMPARE(ds.rowCount(), 1);
    // A decimal comma is accepted: 3,75 becomes 375 with exponent -2.
    QVERIFY(ds.setData(ds.index(0, 1), QStringLiteral("3,75")));
    // The quote in it's reaches the table through a parameter, so the statement text carries no
    // literal.
    QVERIFY(ds.setData(ds.index(0, 2), QStringLiteral("it's")));
    ds.post();
    QCOMPARE(ds.lastWrite().sql,
             QStringLiteral("UPDATE \"Mixed Case\" SET \"Valor\" = ?, \"ORDER\" = ? WHERE \"Id\" = ?"));
    QCOMPARE(scalar(tr, QStringLiteral("SELECT \"ORDER\" FROM \"Mixed Case\"")).toString(),
             QStringLiteral("it's"));
    QCOMPARE(ds.value(0, 1), fb::Value(fb::Decimal{375, -2}));
}

void TestGridDataset::sortKeepsEditRow() {
    TestDb db;
    fillNumbers(db, 5);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.openTable(QStringLiteral("T"));
    QVERIFY(ds.waitForIdle());
    QVERIFY(ds.setData(ds.index(0, 1), QStringLiteral("zzz")));
    // Sorting while row 0 is in Edit moves the edit with its row. ID 1 goes to the bottom, which
    // is row 4 of 5, and keeps its pending value.
    ds.sort(0, Qt::DescendingOrder);
    QCOMPARE(ds.value(0, 0), fb::Value(int64_t(5)));
    QCOMPARE(ds.editRow(), 4);
    QCOMPARE(ds.data(ds.index(4, 1)).toString(), QStringLiteral("zzz"));
    ds.post();
    QCOMPARE(scalar(tr, QStringLiteral("SELECT NAME FROM T WHERE ID = 1")).toString(), QStringLiteral("zzz"));
}

void TestGridDataset::untouchedInsertDropped() {
    TestDb db;
    fillNumbers(db, 3);
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setTransaction(&tr);
    ds.openTable(QStringLiteral("T"));
    QVERIFY(ds.waitForIdle());
    ds.insert(0);
    QCOMPARE(ds.rowCount(), 4);
    // Editing another row drops the insert that was never given a value. Row 2 before the drop
    // holds ID 2 and becomes row 1 in Edit, and the count goes back to 3.
    QVERIFY(ds.setData(ds.index(2, 1), QStringLiteral("second"))); // the row of ID 2, before the insert
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.state(), GridDataset::State::Edit);
    QCOMPARE(ds.editRow(), 1);
    ds.post();
    QCOMPARE(scalar(tr, QStringLiteral("SELECT NAME FROM T WHERE ID = 2")).toString(),
             QStringLiteral("second"));
    QCOMPARE(scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
}

void TestGridDataset::sortText() {
    TestDb db;
    db.exec({QStringLiteral("CREATE TABLE W (S VARCHAR(10), N NUMERIC(5,1))"),
             QStringLiteral("INSERT INTO W VALUES ('b', 1.5)"),
             QStringLiteral("INSERT INTO W VALUES ('Á', -2)"),
             QStringLiteral("INSERT INTO W VALUES ('a', 10)"),
             QStringLiteral("INSERT INTO W VALUES (NULL, NULL)"),
             QStringLiteral("INSERT INTO W VALUES ('n10', 9.9)"),
             QStringLiteral("INSERT INTO W VALUES ('n9', 0)")});
    fb::Transaction tr(db.attachment());
    GridDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Text sorts by this locale: a, then Á, then b, and the digits compare by value, so n9 comes
    // before n10. Nulls come first when ascending and last when descending.
    ds.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ds.setTransaction(&tr);
    ds.open(QStringLiteral("SELECT * FROM W"));
    QVERIFY(ds.waitForIdle());
    const auto column = [&](int c) {
        QStringList values;
        for (int r = 0; r < ds.rowCount(); ++r)
            values << (ds.value(r, c).isNull() ? QStringLiteral("<null>") : ds.value(r, c).toString());
        return values.join(u' ');
    };
    ds.sort(0);
    QCOMPARE(column(0), QStringLiteral("<null> a Á b n9 n10"));
    ds.sort(0, Qt::DescendingOrder);
    QCOMPARE(column(0), QStringLiteral("n10 n9 b Á a <null>"));
    ds.sort(1);
    // Decimals sort by value, not as text: -2.0 comes before 0.0, and 9.9 before 10.0.
    QCOMPARE(column(1), QStringLiteral("<null> -2.0 0.0 1.5 9.9 10.0"));
}

QTEST_GUILESS_MAIN(TestGridDataset)
#include "tst_griddataset.moc"
