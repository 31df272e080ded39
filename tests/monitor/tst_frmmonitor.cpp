/*
 * Drives the TfrmMonitor window against a throw-away database on the local server; IdleAttachment
 * and LongStatement provide other attachments for it to list. The Ask handler installed in
 * initTestCase records each question in asked and replies with answer, so the tests choose yes or
 * no with no dialog and read the questions back through takeAsked. Before each test, init makes a
 * fresh home folder and TestHost and leaves only the monitor's registrations in WindowRegistry.
 * open() gives the host a database record and takes the last window it opened. The helpers find
 * rows by looking up ids in the window's snapshot tables, which refresh and waitIdle bring up to
 * date.
 */
#include "MonitorFixtures.h"

#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "monitor/TfrmMonitor.h"
#include "shell/TfrmPrincipal.h"
#include "shell/WindowRegistry.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/Icons.h"

#include "support/Screenshots.h"
#include "support/TestHost.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace qm;
using namespace qm::monitor;
using test::IdleAttachment;
using test::LongStatement;

// The monitoring window on the local server: what it lists, its cancel and disconnect commands with
// their questions and refusals, the refresh setting, and how it is opened.
class TestFrmMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ServerDb> db;
    // A fresh folder for each test, so settings saved in one test do not reach the next.
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<test::TestHost> host;
    // Every question put through Ask since the last takeAsked, in order.
    QList<widgets::Ask::Request> asked;
    // The reply given to every question; init resets it to yes.
    bool answer = true;

    // Each call builds a new DatabaseConnection from the server's user and password, so each
    // window gets its own attachment.
    core::TItemKind record() const {
        core::ConnectionValues v;
        v.databasePath = db->location();
        v.userName = db->server().user;
        v.password = db->server().password;
        core::TItemKind r;
        r.Kind = core::kind::Banco;
        r.DatabaseName = db->location();
        r.ConnectionName = QStringLiteral("Monitorada");
        r.UserName = v.userName;
        r.Password = v.password;
        r.DatabaseSerial = 3;
        r.Database = std::make_shared<core::DatabaseConnection>(v);
        return r;
    }
    // Returns null when the host opened nothing or the last window is not a TfrmMonitor. Otherwise
    // it sizes the window and waits until it is idle before handing it over.
    TfrmMonitor* open() {
        host->selected = record();
        host->open(QStringLiteral("Monitor"));
        auto* w = host->opened.isEmpty() ? nullptr : qobject_cast<TfrmMonitor*>(host->opened.last());
        if (w) {
            w->resize(1000, 600);
            w->waitIdle();
        }
        return w;
    }
    // Returns what waitIdle reports after the click, so a failed wait fails the caller.
    static bool refresh(TfrmMonitor* w) {
        w->btnAtualizar->click();
        return w->waitIdle();
    }
    // Makes the row of the table whose column holds id current on the page; false when it is missing.
    static bool select(TfrmMonitor* w, int page, const QString& column, qint64 id) {
        // Pages 0 and 1 are attachments and transactions; any other page means statements.
        w->pcMonitor->setCurrentIndex(page);
        widgets::DataGrid* grid = page == 0   ? w->grdConexoes
                                  : page == 1 ? w->grdTransacoes
                                              : w->grdInstrucoes;
        const MonitorTable& t = page == 0   ? w->snapshot().attachments
                                : page == 1 ? w->snapshot().transactions
                                            : w->snapshot().statements;
        // The snapshot's row number is used directly as the grid row, so this relies on the grid
        // showing the snapshot's rows in the same order.
        const int row = t.findRow(column, id);
        if (row < 0)
            return false;
        grid->setCurrentRow(row);
        return grid->currentRow() == row;
    }
    // Returns the STATEMENT_ID of the first statement row belonging to the attachment, or -1 when
    // it has none.
    static qint64 statementOf(TfrmMonitor* w, qint64 attachment) {
        const MonitorTable& t = w->snapshot().statements;
        for (int r = 0; r < int(t.rows.size()); ++r)
            if (t.value(r, "ATTACHMENT_ID") == fb::Value(int64_t(attachment)))
                return t.value(r, "STATEMENT_ID").as<int64_t>();
        return -1;
    }
    // Returns the text of each recorded question and clears the list, so each check sees only the
    // questions its own click raised.
    QStringList takeAsked() {
        QStringList texts;
        for (const auto& r : asked)
            texts << r.text;
        asked.clear();
        return texts;
    }

private Q_SLOTS:
    // Skips every test when no server is configured. The data folder points at the source tree,
    // where the language files and icons live.
    void initTestCase() {
        db = std::make_unique<test::ServerDb>();
        if (!db->available())
            QSKIP("no local server (QM_TEST_SERVER)");
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        widgets::icons::initResources();
        // The handler captures this; cleanupTestCase removes it before the database goes away.
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            asked << r;
            return widgets::Ask::Answer{answer, {}};
        });
    }
    void cleanupTestCase() {
        widgets::Ask::setHandler({});
        db.reset();
    }
    void init() {
        home = test::makeTempDir();
        core::home::setHome(home->path());
        asked.clear();
        answer = true;
        host = std::make_unique<test::TestHost>();
        // After this, opening "Monitor" can resolve only to the monitor's own registration.
        shell::WindowRegistry::clear();
        shell::WindowRegistry::add(TfrmMonitor::registrations());
    }
    void cleanup() {
        host.reset();
        // Restores the default language, so english() does not leak into later tests.
        core::lang() = core::LanguageState{};
    }

    // Both extra attachments with their statements; the running one is cancelled after the question
    // and ends with the cancel error, its attachment staying.
    void listsAndCancels() {
        IdleAttachment idle(*db);
        LongStatement running(*db);
        TfrmMonitor* w = open();
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith("Monitoramento"));
        // LongStatement starts on its own thread, so the test refreshes repeatedly, up to 10 s,
        // until the running attachment's statement shows as ACTIVE.
        QTRY_VERIFY_WITH_TIMEOUT(refresh(w) && select(w, 2, "ATTACHMENT_ID", running.id) &&
                                     w->snapshot().statements.value(w->grdInstrucoes->currentRow(),
                                                                    "STATE") == fb::Value("ACTIVE"),
                                 10000);
        // Three attachments: the idle one, the running one and the window's own.
        QCOMPARE(w->grdConexoes->dataset()->rowCount(), 3);
        QCOMPARE(w->grdConexoes->dataset()->headerData(0, Qt::Horizontal).toString(), "Conexão");
        QVERIFY(statementOf(w, idle.id) > 0);
        QCOMPARE(w->valOAT->text(), QLocale().toString(w->snapshot().header.oldestActive));
        // The idle attachment keeps its transaction open, so it owns the oldest active
        // transaction.
        QVERIFY(w->lblDonoOAT->text().contains(QString::number(idle.id)));
        QVERIFY(w->lblStatus->text().startsWith("Atualizado às"));
        QVERIFY(w->btnCancelarInstrucao->isEnabled());
        test::saveScreenshot(w, "monitor-statements");

        const qint64 statement = statementOf(w, running.id);
        // Selecting by STATEMENT_ID makes the cancel command target exactly the running statement.
        QVERIFY(select(w, 2, "STATEMENT_ID", statement));
        w->btnCancelarInstrucao->click();
        QVERIFY(w->waitIdle());
        QCOMPARE(
            takeAsked(),
            QStringList{
                QStringLiteral("Cancelar a instrução %1 da conexão %2?").arg(statement).arg(running.id)});
        QVERIFY(running.waitDone());
        // The loop must end with the cancel error, and the attachment must still be listed
        // afterwards.
        QVERIFY2(running.cancelled(), qPrintable(running.error()));
        QVERIFY(w->snapshot().attachments.findRow("ATTACHMENT_ID", running.id) >= 0);
        w->pcMonitor->setCurrentIndex(0);
        test::saveScreenshot(w, "monitor-attachments");
    }

    // Our own attachment is refused without a question; another is left alone when the answer is no
    // and ended when it is yes.
    void disconnects() {
        IdleAttachment idle(*db);
        TfrmMonitor* w = open();
        QVERIFY(w);
        const qint64 own = w->snapshot().ownAttachment;
        QVERIFY(select(w, 0, "ATTACHMENT_ID", own));
        w->btnDesconectar->click();
        QVERIFY(w->waitIdle());
        const QStringList refused = takeAsked();
        QCOMPARE(refused.size(), 1);
        QVERIFY(refused[0].contains("próprio programa"));
        // Querying the host's own connection still works and returns the same id, so the refused
        // command ended nothing.
        QCOMPARE(test::connectionId(host->selected->Database->attachment()), own);

        // Our own statement is refused the same way.
        QVERIFY(select(w, 2, "STATEMENT_ID", statementOf(w, own)));
        w->btnCancelarInstrucao->click();
        QVERIFY(takeAsked().value(0).contains("próprio programa"));

        // From the transactions page, the attachment of the transaction is the one asked about.
        answer = false;
        // The idle attachment appears on the transactions page through the transaction it left
        // open.
        QVERIFY(select(w, 1, "ATTACHMENT_ID", idle.id));
        w->btnDesconectar->click();
        QVERIFY(w->waitIdle());
        QVERIFY(takeAsked().value(0).startsWith(
            QStringLiteral("Desconectar a conexão %1 (usuário").arg(idle.id)));
        // With answer set to no, the question is asked but the attachment is still listed after a
        // refresh.
        QVERIFY(refresh(w));
        QVERIFY(w->snapshot().attachments.findRow("ATTACHMENT_ID", idle.id) >= 0);

        answer = true;
        QVERIFY(select(w, 0, "ATTACHMENT_ID", idle.id));
        w->btnDesconectar->click();
        QVERIFY(w->waitIdle());
        QCOMPARE(takeAsked().size(), 1);
        QCOMPARE(w->snapshot().attachments.findRow("ATTACHMENT_ID", idle.id), -1);
        // The ended attachment can no longer run a query.
        QVERIFY_THROWS_EXCEPTION(fb::Error, test::connectionId(idle.attachment));
    }

    // The refresh interval is a setting: saved when changed, read by the next window, and the timer
    // refreshes on its own.
    void refreshSetting() {
        TfrmMonitor* w = open();
        QVERIFY(w);
        // Changing either control writes the setting at once, before any window is closed.
        w->spnIntervalo->setValue(1);
        w->chkAutoAtualizar->setChecked(true);
        const core::IniFile ini(core::home::configPath());
        QCOMPARE(ini.value("MONITORAMENTO", "INTERVALO"), "1");
        QCOMPARE(ini.value("MONITORAMENTO", "AUTOMATICO"), "1");
        const QDateTime first = w->snapshot().taken;
        // The timer must refresh on its own within 5 s, with no click.
        QTRY_VERIFY_WITH_TIMEOUT(w->snapshot().taken > first, 5000);
        w->close();
        // Constructed directly rather than through the host, to show that a new window reads the
        // saved settings.
        TfrmMonitor second(record());
        QCOMPARE(second.spnIntervalo->value(), 1);
        QVERIFY(second.chkAutoAtualizar->isChecked());
    }

    void english() {
        const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
        // Switching language takes both the file path and a loaded IniFile; cleanup restores the
        // default.
        core::lang().LanguageFile = file;
        core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
        TfrmMonitor* w = open();
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith("Monitoring"));
        QCOMPARE(w->btnCancelarInstrucao->text(), "Cancel statement");
        QCOMPARE(w->pcMonitor->tabText(2), "Statements");
        QCOMPARE(w->grdConexoes->dataset()->headerData(0, Qt::Horizontal).toString(), "Attachment");
        QVERIFY(w->lblStatus->text().startsWith("Refreshed at"));
        test::saveScreenshot(w, "monitor-english");
    }

    // The database node's context menu opens the window through the program's list of windows.
    void openedFromTheDatabaseMenu() {
        app::registerProgramWindows();
        auto main = std::make_unique<shell::TfrmPrincipal>(1046);
        main->resize(1100, 750);
        main->show();
        shell::TExplorerNode* node = main->AddDatabaseNode(core::RegisteredDatabases::makeRecord(
            "Monitorada", db->location(), {}, db->server().user, db->server().password, {}, {}));
        main->tree()->setCurrentItem(node);
        // Updates the command states for the selected node before the menu action is looked up and
        // triggered.
        main->UpdateCommandStates();
        QAction* item = main->findChild<QAction*>("pmMonitoramento");
        QVERIFY(item);
        QCOMPARE(item->text(), "Monitoramento");
        item->trigger();
        // The window opened through the menu is looked up as a child of the main window.
        TfrmMonitor* w = main->findChild<TfrmMonitor*>();
        QVERIFY(w);
        QVERIFY(w->waitIdle());
        QVERIFY(w->windowTitle().startsWith("Monitoramento"));
        QVERIFY(w->snapshot().attachments.rows.size() >= 1);
        test::saveScreenshot(main.get(), "monitor-main-window");
        main->Closing = true;
    }
};

// The window needs widgets, so this test uses a full GUI application main.
QTEST_MAIN(TestFrmMonitor)
#include "tst_frmmonitor.moc"
