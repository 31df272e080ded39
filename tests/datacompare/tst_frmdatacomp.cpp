// The data comparer window: tables both databases share with their keys, a run on the worker with the
// counts per table, the stop command, and the script handed over with the target's connection.
#include "app/ProgramWindows.h"
#include "datacompare/TfrmDataComp.h"
#include "shell/WindowRegistry.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace qm;
using namespace qm::datacompare;
using qm::test::TestDb;

namespace {

// Builds the item record both sides of the comparer receive: kind Banco, the file path as database
// name, the given name as connection name and SYSDBA as user.
TItemKind recordOf(const QString& path, const QString& name) {
    TItemKind r;
    r.Kind = core::kind::Banco;
    r.ConnectionName = name;
    r.DatabaseName = path;
    r.UserName = QStringLiteral("SYSDBA");
    return r;
}

} // namespace

// The two databases are built once in initTestCase and shared by every test; the Ask handler
// records each prompt instead of showing it, so no test blocks on a message box.
class tst_FrmDataComp : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_master;
    std::unique_ptr<TestDb> m_target;
    // Every request the window passes to Ask lands here; init clears it before each test, so the
    // counts and emptiness checks are per test.
    QList<widgets::Ask::Request> m_asked;

    // Source is set before target; once both are set the table tree is filled, as
    // tablesWithTheirKeys checks right after calling this.
    void open(TfrmDataComp& w) {
        w.setSource(recordOf(m_master->path(), QStringLiteral("master")));
        w.setTarget(recordOf(m_target->path(), QStringLiteral("target")));
    }
    // Finds the row by an exact match on the table name in the ColTable column and returns the
    // first one, or null when the table is not listed.
    QTreeWidgetItem* item(TfrmDataComp& w, const QString& table) {
        const auto found = w.tvTables->findItems(table, Qt::MatchExactly, TfrmDataComp::ColTable);
        return found.isEmpty() ? nullptr : found.first();
    }

private slots:
    void initTestCase() {
        m_master = std::make_unique<TestDb>(QStringLiteral("master.fdb"));
        m_target = std::make_unique<TestDb>(QStringLiteral("target.fdb"));
        // Both databases get the same three tables: CUSTOMER with a primary key and a unique key,
        // LOG_LINES with no key at all, and BIG.
        const QStringList schema = {
            "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(5) NOT NULL UNIQUE, "
            "NAME VARCHAR(40))",
            "CREATE TABLE LOG_LINES (TXT VARCHAR(20))",
            // Enough rows for a run to be stopped before it ends.
            "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(30))"};
        // One EXECUTE BLOCK inserts rows 0 to 299999, identical in both databases, so BIG compares
        // equal (0 inserted) yet takes long enough for stopEndsTheRun to interrupt it.
        const QString fill =
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000) DO "
                           "BEGIN INSERT INTO BIG VALUES (:I, 'row ' || :I); I = I + 1; END END");
        // Master has 1 Ann and 2 Bob, target has 2 Robert and 3 Cid; bringing target to master
        // means one insert (1), one update (2) and one delete (3), the 1/1/1 counts checked later.
        m_master->exec(schema + QStringList{"INSERT INTO CUSTOMER VALUES (1, 'A', 'Ann')",
                                            "INSERT INTO CUSTOMER VALUES (2, 'B', 'Bob')", fill});
        m_target->exec(schema + QStringList{"INSERT INTO CUSTOMER VALUES (2, 'B', 'Robert')",
                                            "INSERT INTO CUSTOMER VALUES (3, 'C', 'Cid')", fill});
        // The test's own attachments end here, before any window connects to the same files.
        m_master->detach();
        m_target->detach();
        // Answering with a default Answer lets the window go on as if the prompt were dismissed.
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r;
            return widgets::Ask::Answer{};
        });
    }
    void init() { m_asked.clear(); }
    // The handler is reset before the databases are released, so no later Ask call reaches this
    // object.
    void cleanupTestCase() {
        widgets::Ask::setHandler({});
        m_master.reset();
        m_target.reset();
    }

    void registeredBesideTheComparer() {
        app::registerProgramWindows();
        QVERIFY(shell::WindowRegistry::has(QStringLiteral("DataComparer")));
    }

    void tablesWithTheirKeys() {
        TfrmDataComp w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Comparador de Dados"));
        // With no databases set, Run is disabled, and calling runClick anyway produces exactly one
        // prompt instead of a run.
        QVERIFY(!w.actRun->isEnabled());
        w.runClick();
        QCOMPARE(m_asked.size(), 1); // no databases yet
        open(w);
        QCOMPARE(w.tvTables->topLevelItemCount(), 3);
        QTreeWidgetItem* customer = item(w, QStringLiteral("CUSTOMER"));
        QVERIFY(customer);
        QCOMPARE(customer->checkState(TfrmDataComp::ColTable), Qt::Checked);
        auto* keys = qobject_cast<QComboBox*>(w.tvTables->itemWidget(customer, TfrmDataComp::ColKey));
        QVERIFY(keys);
        QCOMPARE(keys->count(), 2); // the primary key first, then the unique one
        QTreeWidgetItem* noKey = item(w, QStringLiteral("LOG_LINES"));
        // LOG_LINES has no key to match rows by, so it starts unchecked and has no key to pick.
        QCOMPARE(noKey->checkState(TfrmDataComp::ColTable), Qt::Unchecked);
        QVERIFY(w.actRun->isEnabled());
        test::saveScreenshot(&w, QStringLiteral("frmDataComp-tables"));
    }

    void runShowsCountsAndHandsTheScriptOver() {
        TfrmDataComp w;
        QString handed;
        QString database;
        w.setHandOver([&](const QString& script, const core::ConnectionValues& target) {
            handed = script;
            database = target.location();
        });
        open(w);
        // The unique key matches the rows as well as the primary key does.
        QTreeWidgetItem* customer = item(w, QStringLiteral("CUSTOMER"));
        // Index 1 is the unique key on CODE, so the generated script matches rows by CODE, as the
        // WHERE clause checked below shows.
        qobject_cast<QComboBox*>(w.tvTables->itemWidget(customer, TfrmDataComp::ColKey))->setCurrentIndex(1);
        w.show();
        w.runClick();
        QVERIFY(w.isRunning());
        QVERIFY(!w.actRun->isEnabled());
        // The comparison runs on a worker; the check polls until it finishes, for at most 120
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 120000);
        QVERIFY2(m_asked.isEmpty(), m_asked.isEmpty() ? "" : qPrintable(m_asked[0].text));
        QCOMPARE(customer->text(TfrmDataComp::ColInserted), QStringLiteral("1"));
        QCOMPARE(customer->text(TfrmDataComp::ColUpdated), QStringLiteral("1"));
        QCOMPARE(customer->text(TfrmDataComp::ColDeleted), QStringLiteral("1"));
        QCOMPARE(item(w, QStringLiteral("BIG"))->text(TfrmDataComp::ColInserted), QStringLiteral("0"));
        QVERIFY(w.actScript->isEnabled());
        test::saveScreenshot(&w, QStringLiteral("frmDataComp-counts"));
        w.scriptClick();
        // The update writes master's Bob over target's Robert and finds the row through the chosen
        // CODE key.
        QVERIFY(handed.contains(QStringLiteral("UPDATE CUSTOMER SET NAME = 'Bob' WHERE CODE = 'B';")));
        QCOMPARE(database, m_target->path());
        // Handing the script over accepts the dialog, and the callback receives the target's
        // location.
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void stopEndsTheRun() {
        TfrmDataComp w;
        open(w);
        w.show();
        w.runClick();
        QVERIFY(w.isRunning());
        // Cancelled while the 300000-row BIG is still being compared: no script, Script stays
        // disabled and the status says the run was interrupted.
        w.cancelRun();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(w.script().isEmpty());
        QVERIFY(!w.actScript->isEnabled());
        QVERIFY2(w.lblStatus->text().contains(QStringLiteral("interrompida")),
                 qPrintable(w.lblStatus->text()));
        test::saveScreenshot(&w, QStringLiteral("frmDataComp-stopped"));
    }
};

QTEST_MAIN(tst_FrmDataComp)
#include "tst_frmdatacomp.moc"
