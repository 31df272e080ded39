/*
 * Tests the comparer dialog, driven through its own slot methods and actions, against two small
 * databases that are built once: the master holds a table and a sequence, and the target is empty.
 * The Ask handler is replaced for the whole run, so each message the window raises is recorded
 * instead of shown, and init clears the record before every test function. prepare installs a
 * hand-over callback that captures the script, the target's location and any verification warning.
 * Runs are asynchronous, so each test starts one and then polls isRunning for up to 60 seconds
 * before it checks the log, the hand-over and the window's state.
 */
#include "comparer/TfrmDatabaseComp.h"
#include "sqltools/TfrmScriptExecute.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

using namespace qm;
using namespace qm::comparer;
using qm::test::TestDb;

namespace {

// The record has a path but no ServerName, so it names a local database; pickingFillsTheFields
// adds a server name to get the server:path form.
TItemKind recordOf(const QString& path, const QString& name) {
    TItemKind r;
    r.Kind = core::kind::Banco;
    r.ConnectionName = name;
    r.DatabaseName = path;
    r.UserName = QStringLiteral("SYSDBA");
    return r;
}

// What a run handed over.
struct HandedOver {
    // called tells a run that handed over nothing apart from one that handed over an empty script;
    // the verify and cancel tests depend on it staying false.
    bool called = false;
    QString script;
    QString database;
    QString warning;
};

} // namespace

class tst_ComparerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_master;
    // The target stays empty, so every object in the master is a difference and shows up in the
    // handed script.
    std::unique_ptr<TestDb> m_target;
    // Filled by the Ask handler installed in initTestCase, and emptied by init before each test
    // function, so counts such as size() == 1 apply to one test only.
    QList<widgets::Ask::Request> m_asked;

    // A window over the two test databases whose hand-over is recorded.
    void prepare(TfrmDatabaseComp& w, HandedOver& handed) {
        // The lambda holds handed by reference, so the test reads what was recorded after the run,
        // inside the same function.
        w.setHandOver(
            [&handed](const QString& script, const core::ConnectionValues& target, const QString& warning) {
                handed.called = true;
                handed.script = script;
                handed.database = target.location();
                handed.warning = warning;
            });
        w.setSource(recordOf(m_master->path(), QStringLiteral("master")));
        w.setTarget(recordOf(m_target->path(), QStringLiteral("target")));
    }

private slots:
    void initTestCase() {
        // Both databases are detached once they are built; the window then reaches them only by
        // the paths given through recordOf.
        m_master = std::make_unique<TestDb>(QStringLiteral("master.fdb"));
        m_master->exec({QStringLiteral("create table CUSTOMER (ID integer not null, NAME varchar(40))"),
                        QStringLiteral("create sequence GEN_ORDER")});
        m_master->detach();
        m_target = std::make_unique<TestDb>(QStringLiteral("target.fdb"));
        m_target->detach();
        // Each request gets a default Answer back at once, so no dialog blocks a test and every
        // message can be counted and inspected.
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r;
            return widgets::Ask::Answer{};
        });
    }
    void init() { m_asked.clear(); }
    // An empty handler takes the recording one out again once the last test has run.
    void cleanupTestCase() { widgets::Ask::setHandler({}); }

    void openingState() {
        TfrmDatabaseComp w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Comparador de Bases de Dados"));
        QCOMPARE(w.pgMain->currentWidget(), w.tsOptions);
        // All 27 object check boxes start out checked, so the selected set equals
        // allCompareObjects.
        QCOMPARE(w.checkBoxes.size(), size_t(27));
        for (const auto& [object, box] : w.checkBoxes)
            QVERIFY(box->isChecked());
        QCOMPARE(w.compareObjects(), allCompareObjects());
        // The box is found by its object name; two clicks take coTable out of the compared set and
        // then put it back.
        auto* tables = w.findChild<QCheckBox*>(QStringLiteral("SpTBXCheckBox5"));
        QVERIFY(tables);
        QCOMPARE(tables->text(), QStringLiteral("Tabelas"));
        tables->click();
        QVERIFY(!w.compareObjects().count(TCompareObject::coTable));
        tables->click();
        QVERIFY(w.compareObjects().count(TCompareObject::coTable));
    }

    void pickingFillsTheFields() {
        TfrmDatabaseComp w;
        TItemKind remote = recordOf(QStringLiteral("/data/x.fdb"), QStringLiteral("x"));
        remote.ServerName = QStringLiteral("dbhost");
        // The chosen record carries a server name, so the field shows "dbhost:/data/x.fdb"; that
        // server cannot be reached, so exactly one message is recorded.
        w.setPicker([remote](QWidget*) { return std::optional<TItemKind>(remote); });
        w.edtTargetDButtonClick();
        QCOMPARE(w.edtTargetD->text(), QStringLiteral("dbhost:/data/x.fdb"));
        // The failed connection is reported; the field keeps the choice.
        QCOMPARE(m_asked.size(), 1);
        // An empty optional stands for a cancelled pick: the source field is left empty.
        w.setPicker([](QWidget*) { return std::optional<TItemKind>(); });
        w.edtSourceDButtonClick();
        QVERIFY(w.edtSourceD->text().isEmpty());
    }

    // The three rows cover every case where at least one side is missing; the case with both sides
    // picked is run by the tests below.
    void runRefusedBeforePicking_data() {
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("target");
        QTest::newRow("none") << false << false;
        QTest::newRow("source only") << true << false;
        QTest::newRow("target only") << false << true;
    }
    void runRefusedBeforePicking() {
        QFETCH(bool, source);
        QFETCH(bool, target);
        TfrmDatabaseComp w;
        if (source)
            w.setSource(recordOf(m_master->path(), QStringLiteral("master")));
        if (target)
            w.setTarget(recordOf(m_target->path(), QStringLiteral("target")));
        // Without both databases the run is refused before it starts: nothing runs, one message
        // asks for a selection, the options page stays current and the log stays empty.
        w.SpTBXItem1Click();
        QVERIFY(!w.isRunning());
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.contains(QStringLiteral("Selecione")));
        QCOMPARE(w.pgMain->currentWidget(), w.tsOptions);
        QVERIFY(w.synSQL->toPlainText().isEmpty());
    }

    void tablesCheckBoxDecidesTableStatements_data() {
        QTest::addColumn<bool>("tables");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void tablesCheckBoxDecidesTableStatements() {
        QFETCH(bool, tables);
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        if (!tables)
            w.findChild<QCheckBox*>(QStringLiteral("SpTBXCheckBox5"))->click();
        // The window is shown so that closing it after a successful run can be checked through
        // isVisible.
        w.show();
        w.SpTBXItem1Click();
        // The run returns at once with the log page in front; QTRY keeps the event loop turning
        // until the run ends.
        QVERIFY(w.isRunning());
        QCOMPARE(w.pgMain->currentWidget(), w.tsLog);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(handed.called);
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.value(0).text));
        // CUSTOMER and CREATE TABLE can only come from the table comparison, so both follow the
        // check box.
        QCOMPARE(handed.script.contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive), tables);
        QCOMPARE(handed.script.contains(QStringLiteral("CUSTOMER")), tables);
        QVERIFY(handed.script.contains(QStringLiteral("GEN_ORDER")));
        const QString log = w.synSQL->toPlainText();
        QVERIFY(log.contains(QStringLiteral("Extraindo base de dados 'fonte' ") + m_master->path()));
        QVERIFY(log.contains(QStringLiteral("Extraindo base de dados alvo ") + m_target->path()));
        QVERIFY(log.contains(QStringLiteral("Comparando Bases de Dados...")));
        // A successful run hides the window and closes it as accepted.
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void scriptHandedToExecutorConnectedToTarget() {
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        std::unique_ptr<sqltools::TfrmScriptExecute> executor;
        // This replaces the recording hand-over from prepare with one that opens a real executor
        // window through openWithTarget, so the test can check that the executor is connected to
        // the target's path.
        w.setHandOver([&](const QString& script, const core::ConnectionValues& target, const QString&) {
            executor = std::make_unique<sqltools::TfrmScriptExecute>();
            executor->openWithTarget(script, target);
            handed.script = script;
        });
        w.show();
        w.SpTBXItem1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(executor);
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(executor->executor().database(), m_target->path());
        QVERIFY(executor->synSQL->text().contains(QStringLiteral("CREATE TABLE")));
        QVERIFY(executor->synSQL->text().contains(QStringLiteral("GEN_ORDER")));
        QVERIFY(!w.isVisible());
    }

    // "Verificar script" proves the script on a copy of the target and reports in the log page; nothing
    // is handed over and the window stays open.
    void verifyCommandReportsInTheLog() {
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        // A fixed size keeps the saved screenshot the same from run to run.
        w.resize(720, 560);
        w.show();
        QCOMPARE(w.SpTBXItemVerify->text(), QStringLiteral("Verificar script"));
        w.SpTBXItemVerify->trigger();
        QVERIFY(w.isRunning());
        // The command is disabled while a run is going, so a second verification cannot start on
        // top of the first.
        QVERIFY(!w.SpTBXItemVerify->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.value(0).text));
        QVERIFY(!handed.called);
        QVERIFY(w.isVisible());
        QCOMPARE(w.pgMain->currentWidget(), w.tsLog);
        const QString log = w.synSQL->toPlainText();
        // The log must report zero errors and zero remaining differences, and the progress bar
        // must reach 100.
        QVERIFY2(log.contains(QStringLiteral("Statements run: 2, errors: 0")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Differences remaining: 0")));
        QVERIFY(log.contains(QStringLiteral("Verification passed")));
        QCOMPARE(w.pbProgress->value(), 100);
        qm::test::saveScreenshot(&w, QStringLiteral("comparer-verify-log"));
    }

    // With the check box the script is verified before it is handed over; a script that leaves a
    // difference (a narrower type) reaches the executor with a warning, which shows its banner.
    void verifyBeforeHandOver() {
        // The source has varchar(10) and the target varchar(30); the script cannot narrow the
        // column, so verification finds one difference left.
        TestDb narrow(QStringLiteral("narrow.fdb"));
        TestDb wide(QStringLiteral("wide.fdb"));
        narrow.exec({QStringLiteral("create table T (A varchar(10))")});
        wide.exec({QStringLiteral("create table T (A varchar(30))")});
        narrow.detach();
        wide.detach();
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        w.setSource(recordOf(narrow.path(), QStringLiteral("narrow")));
        w.setTarget(recordOf(wide.path(), QStringLiteral("wide")));
        // With chkVerify on, the script is still handed over after a failed verification, but it
        // carries a warning.
        w.chkVerify->click();
        w.show();
        qm::test::saveScreenshot(&w, QStringLiteral("comparer-options-verify"));
        w.SpTBXItem1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(handed.called);
        QVERIFY2(handed.warning.contains(QStringLiteral("1 diferença(s) restante(s)")),
                 qPrintable(handed.warning));
        QVERIFY(w.synSQL->toPlainText().contains(QStringLiteral("Verification FAILED")));

        // A separate executor given the script and the warning must show the banner, with the
        // warning as its text.
        sqltools::TfrmScriptExecute executor;
        executor.setScript(handed.script);
        executor.setVerificationWarning(handed.warning);
        executor.resize(760, 480);
        executor.show();
        QVERIFY(executor.pnlVerifyWarning->isVisible());
        QCOMPARE(executor.lblVerifyDetails->text(), handed.warning);
        qm::test::saveScreenshot(&executor, QStringLiteral("scriptexecutor-verify-warning"));
    }

    void readerErrorsAreLoggedAndShown() {
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        // A path that does not exist makes the reader fail on the target side.
        w.setTarget(recordOf(m_target->path() + QStringLiteral(".missing"), QStringLiteral("gone")));
        w.show();
        w.SpTBXItem1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        // The error is raised as a Message with an Error icon, and the log repeats its text after
        // "Erro: ".
        QTRY_VERIFY(!m_asked.isEmpty());
        QCOMPARE(m_asked[0].kind, widgets::Ask::Kind::Message);
        QCOMPARE(m_asked[0].icon, widgets::Ask::Icon::Error);
        QVERIFY(w.synSQL->toPlainText().contains(QStringLiteral("Erro: ") + m_asked[0].text));
        // The comparison goes on with what was read.
        QVERIFY(handed.called);
    }

    void cancelStopsTheRun_data() {
        QTest::addColumn<bool>("verify");
        QTest::newRow("run") << false;
        QTest::newRow("verify") << true;
    }
    void cancelStopsTheRun() {
        QFETCH(bool, verify);
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        w.show();
        // Both the run and the verification can be cancelled; Cancel is triggered straight after
        // the start, while it is enabled.
        if (verify)
            w.SpTBXItemVerifyClick();
        else
            w.SpTBXItem1Click();
        QVERIFY(w.SpTBXItemCancel->isEnabled());
        w.SpTBXItemCancel->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        // A cancelled run hands nothing over and leaves the window open. The log says it was
        // cancelled and has no verification lines, and both commands are enabled again.
        QVERIFY(!handed.called);
        QVERIFY(w.isVisible());
        QVERIFY(w.synSQL->toPlainText().contains(QStringLiteral("Comparação cancelada.")));
        QVERIFY(!w.synSQL->toPlainText().contains(QStringLiteral("Verification")));
        QVERIFY(w.SpTBXItem1->isEnabled());
        QVERIFY(w.SpTBXItemVerify->isEnabled());
    }
};

QTEST_MAIN(tst_ComparerWindow)
#include "tst_comparerwindow.moc"
