// The generators, domains, exceptions and UDFs windows, the new-role dialog and the alter-domain dialog
// on a real database: opened as the explorer opens them, driven through their grids, saved through the
// DDL runner.
#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "objects/TfrmAlterDomain.h"
#include "objects/TfrmDomains.h"
#include "objects/TfrmExceptions.h"
#include "objects/TfrmGeradoresWnd.h"
#include "objects/TfrmNewRole.h"
#include "objects/TfrmUDFs.h"
#include "shell/TfrmPrincipal.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "tables/TfrmCampoTabela.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qm;
using namespace qm::objects;
using core::TItemKind;

namespace {

// Drives the program's generator, domain, exception and UDF work-list windows, plus the new-role
// and alter-domain dialogs, against a scratch database rebuilt for each test from the statement
// list below. Each test opens windows through the host's command registry with a TItemKind record
// and edits grid cells through the model. It then checks the script text captured by a replacement
// DDL runner and the catalogue rows read back on a separate attachment. init installs the question
// handler and runner, which log into m_asked and m_ran and take answers from m_answers; cleanup
// queues yes answers before it drops the host.
const QStringList Fixture = {
    "CREATE DOMAIN D_NOME AS VARCHAR(30)",
    "CREATE DOMAIN D_VALOR AS NUMERIC(15,2) DEFAULT 0",
    "CREATE TABLE CLIENTE (ID INTEGER NOT NULL, NOME D_NOME, SALDO D_VALOR)",
    "CREATE TABLE PEDIDO (ID INTEGER, CLIENTE_NOME D_NOME NOT NULL)",
    "CREATE SEQUENCE G_CLIENTE",
    "SET GENERATOR G_CLIENTE TO 5000000000",
    "CREATE SEQUENCE G_LIVRE",
    "CREATE TRIGGER CLIENTE_BI FOR CLIENTE BEFORE INSERT AS BEGIN NEW.ID = GEN_ID(G_CLIENTE, 1); END",
    "CREATE EXCEPTION E_ERRO 'Erro ''grave'''",
    "CREATE EXCEPTION E_AVISO 'Aviso'",
    "DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE ENTRY_POINT "
    "'IB_UDF_abs' "
    "MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION F_LOWER CSTRING(255) NULL RETURNS CSTRING(255) FREE_IT ENTRY_POINT "
    "'IB_UDF_lower' "
    "MODULE_NAME 'ib_udf'",
    "CREATE FUNCTION F_PSQL (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A; END",
    "CREATE ROLE R_LEITOR",
};

// Reads through the model's default display role, so it returns the text the grid shows; an
// out-of-range row gives an invalid index, whose data converts to an empty string.
QString cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// On failure QVERIFY returns only from this helper, so the calling test keeps running even though
// the failure is recorded.
void setCell(QTableView* view, int row, int column, const QVariant& value) {
    QVERIFY(view->model()->setData(view->model()->index(row, column), value));
}

// Searches every descendant of the window for an action with that object name; it returns nullptr
// when none matches, and callers trigger the result directly.
QAction* navigator(QWidget* w, const char* name) {
    return w->findChild<QAction*>(QString::fromLatin1(name));
}

// Answers the next modal dialog of the given class with the function given.
template <class Dialog> void whenModal(QObject* context, const std::function<void(Dialog*)>& answer) {
    // Polls every 20 ms because the dialog is opened from inside a call that blocks in the
    // dialog's own event loop, and timers keep firing in that nested loop. Parenting the timer to
    // the context means it dies with the test object if no dialog ever appears.
    auto* poll = new QTimer(context);
    poll->setInterval(20);
    // Only an active modal widget of the requested class, or a subclass, starts the answer; any
    // other modal dialog is ignored and polling goes on.
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped before the answer runs, so an answer that spins the event loop
            // cannot fire it twice; deleteLater avoids destroying the timer while its own timeout
            // slot is still running.
            poll->stop();
            poll->deleteLater();
            answer(dialog);
            // If the answer left the dialog open, it is rejected so the blocked caller returns
            // instead of hanging the test.
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    // The first tick only comes on a later pass of the event loop, so this must be armed before
    // the call that shows the dialog.
    poll->start();
}

} // namespace

// Every slot runs between init and cleanup, so each test starts with a fresh database, connection,
// host and empty logs.
class TestFrmObjects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void generatorsWindow();
    void pendingRowsAskBeforeClosing_data();
    void pendingRowsAskBeforeClosing();
    void domainsWindow();
    void exceptionsWindow();
    void udfsWindow();
    void newRoleDialog();
    void alterDomainFromFieldEditor();
    void openedFromEveryExplorerPath();
    void englishTexts();

private:
    // The record names the test database, connection "Teste" and owner serial 7; that serial
    // reappears in the "kind|7" entries of changedCategories after saves.
    TItemKind record(const QString& kind, const QString& name = {}) const {
        TItemKind r;
        r.Kind = kind;
        r.ObjectName = name;
        r.DatabaseName = m_db->path();
        r.ConnectionName = QStringLiteral("Teste");
        r.UserName = QStringLiteral("SYSDBA");
        r.OwnerSerial = 7;
        r.Database = m_connection;
        return r;
    }
    // Opens a command through the registry for a record, as the explorer does.
    template <class Window> Window* open(const QString& command, const TItemKind& r) {
        // The command is run for the host's selected record, so the selection is set first; the
        // first child window of the requested class is returned, or nullptr if there is none,
        // whatever the command did.
        m_host->selected = r;
        m_host->open(command);
        for (QWidget* w : m_host->childWindows())
            if (auto* window = qobject_cast<Window*>(w))
                return window;
        return nullptr;
    }
    // The first row of a query, read on an attachment of its own.
    QString one(const QString& sql) {
        const QStringList rows = test::queryRows(m_db->path(), sql);
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }

    // Recreated in init and destroyed last in cleanup, after the connection.
    std::unique_ptr<test::TestDb> m_db;
    // openedFromEveryExplorerPath disconnects this while the main window holds its own connection,
    // and reconnects it at the end.
    std::shared_ptr<core::DatabaseConnection> m_connection;
    // Reset first in cleanup so its windows close while the connection and the database still
    // exist.
    std::unique_ptr<test::TestHost> m_host;
    QStringList m_ran;                    // "text | caption" of every DDL run
    QList<widgets::Ask::Request> m_asked; // every question and message
    QList<bool> m_answers;                // answers to questions, in order (missing: no)
    bool m_commit = true;                 // whether the DDL runner commits
};

// Set once for the whole run, pointing at the source tree given by QM_SOURCE_DIR at build time.
void TestFrmObjects::initTestCase() {
    core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
}

void TestFrmObjects::init() {
    m_db = std::make_unique<test::TestDb>();
    // The fixture gives two domains used by CLIENTE and PEDIDO columns, a generator above the
    // 32-bit range that CLIENTE_BI uses, a free generator, two exceptions, two external functions,
    // a PSQL function and a role.
    m_db->exec(Fixture);
    // The fixture's attachment ends here, before the program's connection and the one() reads
    // attach.
    m_db->detach();
    m_connection = std::make_shared<core::DatabaseConnection>(
        core::ConnectionValues{m_db->path(), {}, QStringLiteral("SYSDBA"), {}, {}, {}});
    m_connection->connect();
    m_host = std::make_unique<test::TestHost>();
    // Registers the "Open:" and "New:" commands that open() and the host resolve.
    app::registerProgramWindows();
    m_ran.clear();
    m_asked.clear();
    m_answers.clear();
    m_commit = true;
    // Every question and message is logged; the answer is yes only when the next queued answer is
    // true, so an empty queue says no to everything. For example, {false, false} refuses the first
    // two questions.
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_asked << r;
        widgets::Ask::Answer a;
        a.yes = !m_answers.isEmpty() && m_answers.takeFirst();
        return a;
    });
    // Each call is logged as "text | caption" before anything runs, so tests can compare the exact
    // script even when it fails or when m_commit is false; split is passed on unchanged.
    ddl::setDdlRunner([this](const core::ConnectionValues& target, const QString& text,
                             const QString& caption, bool split) {
        m_ran << text + QStringLiteral(" | ") + caption;
        // With m_commit false the runner reports failure without touching the database, which the
        // window sees as a failed save.
        if (!m_commit)
            return false;
        QString error;
        const bool ok = ddl::runAndCommit(target, text, split, &error);
        // A failed run appends an "error: ..." entry after its text, so m_ran.first() is still the
        // script.
        if (!ok)
            m_ran << QStringLiteral("error: ") + error;
        return ok;
    });
}

void TestFrmObjects::cleanup() {
    // Twenty yes answers let each window still holding pending rows close while the host goes
    // away; from the twenty-first question on the answer falls back to no.
    m_answers = QList<bool>(20, true); // windows left with pending rows are let go
    // The host goes before the handler and runner are cleared, so closing questions are still
    // answered and saves still logged; the connection goes before the database.
    m_host.reset();
    widgets::Ask::setHandler({});
    ddl::setDdlRunner({});
    m_connection.reset();
    m_db.reset();
}

// Generators collect with their BIGINT values; a pending edit survives another generator being added;
// values and names are saved as one script; a rename of a generator in use is said before it runs.
void TestFrmObjects::generatorsWindow() {
    // Opening on G_CLIENTE gives a window whose row 0 is that generator.
    auto* w =
        open<TfrmGeradoresWnd>(QStringLiteral("Open:Geradores"), record(core::kind::Geradores, "G_CLIENTE"));
    QVERIFY(w);
    w->resize(760, 420);
    QCOMPARE(w->windowTitle(), "Geradores: Teste (" + m_db->path() + ")");
    QTableView* grid = w->cxGrid1;
    QCOMPARE(cell(grid, 0, 0), "G_CLIENTE");
    QCOMPARE(cell(grid, 0, 1), "5000000000");
    // SpTBXItem1 follows pending changes: disabled after loading, enabled after one edit, and
    // disabled again after the save below.
    QVERIFY(!w->SpTBXItem1->isEnabled());
    setCell(grid, 0, 1, "5000000010");
    QVERIFY(w->SpTBXItem1->isEnabled());
    // The explorer adds another generator: the pending value stays, the new one is read.
    m_db->exec({"SET GENERATOR G_LIVRE TO 3"});
    // A second open adds a row to the same window: the host still reports one opened window, and
    // the edit to row 0 is kept.
    open<TfrmGeradoresWnd>(QStringLiteral("Open:Geradores"), record(core::kind::Geradores, "G_LIVRE"));
    QCOMPARE(m_host->opened.size(), 1);
    QCOMPARE(cell(grid, 0, 1), "5000000010");
    QCOMPARE(cell(grid, 1, 1), "3");
    // "New:" appends a generated name with a counter, here _1, and makes the new row current.
    open<TfrmGeradoresWnd>(QStringLiteral("New:Geradores"), record(core::kind::Geradores));
    QCOMPARE(cell(grid, 2, 0), "NOVO_GERADOR_1");
    QCOMPARE(w->currentRow(), 2);
    QCOMPARE(w->findChild<QLabel*>("cxGrid1_empty")->isVisible(), false);
    test::saveScreenshot(w, "generators_pending");
    w->tabs->setCurrentIndex(1);
    // Before saving, the new row's DDL has nothing after TO; the saved script below writes 0
    // there.
    QCOMPARE(w->ddlEdit->text(), "CREATE GENERATOR NOVO_GERADOR_1;\r\nSET GENERATOR NOVO_GERADOR_1 TO ;");
    test::saveScreenshot(w, "generators_ddl");
    w->tabs->setCurrentIndex(2);
    // The all-DDL page carries a generated header and the pending value of G_CLIENTE, not the
    // stored one.
    QVERIFY(w->allEdit->text().contains("/****  Gerado por Quillmarsh em "));
    QVERIFY(w->allEdit->text().contains("SET GENERATOR G_CLIENTE TO 5000000010;"));
    test::saveScreenshot(w, "generators_all_ddl");
    w->tabs->setCurrentIndex(0);

    // G_CLIENTE is used by a trigger: renaming it asks first; "no" runs nothing and keeps the rows.
    setCell(grid, 0, 0, "G_CLIENTES");
    // m_answers is empty here, so the rename question is answered no and save returns false with
    // nothing run.
    QVERIFY(!w->save());
    QVERIFY(m_ran.isEmpty());
    QVERIFY(m_asked.last().text.contains("O gerador G_CLIENTE está em uso: automatismo CLIENTE_BI"));
    // With the name restored there is no rename, so this save asks nothing and runs every pending
    // row as one script captioned "Script de Geradores".
    setCell(grid, 0, 0, "G_CLIENTE");
    QVERIFY(w->save());
    QCOMPARE(m_ran.first(),
             "SET GENERATOR G_CLIENTE TO 5000000010;\r\n"
             "CREATE GENERATOR NOVO_GERADOR_1;\r\nSET GENERATOR NOVO_GERADOR_1 TO 0; | Script de Geradores");
    // A successful save notifies the host once with the category and owner serial 7.
    QCOMPARE(m_host->changedCategories, QStringList{"Geradores|7"});
    QVERIFY(!w->SpTBXItem1->isEnabled());
    // Read on a separate attachment, so this also shows that the runner committed.
    QCOMPARE(one("SELECT GEN_ID(G_CLIENTE, 0), GEN_ID(NOVO_GERADOR_1, 0) FROM RDB$DATABASE"), "5000000010|0");

    // A row never saved goes without a statement; a saved one is dropped through the runner.
    open<TfrmGeradoresWnd>(QStringLiteral("New:Geradores"), record(core::kind::Geradores));
    // The row just added exists only in the grid: deleting it leaves m_ran at the single save
    // script.
    navigator(w, "navDelete")->trigger();
    QCOMPARE(m_ran.size(), 1);
    QCOMPARE(grid->model()->rowCount(), 3);
    // Row 2 is NOVO_GERADOR_1, saved above, so its delete goes through the runner with its own
    // caption and removes the row.
    w->setCurrentRow(2);
    navigator(w, "navDelete")->trigger();
    QCOMPARE(m_ran.last(), "DROP GENERATOR NOVO_GERADOR_1 | Apagando Gerador NOVO_GERADOR_1");
    QCOMPARE(grid->model()->rowCount(), 2);
}

// Every work list with pending rows asks before it closes: "no, keep it" leaves it open, "yes" saves.
void TestFrmObjects::pendingRowsAskBeforeClosing_data() {
    // Each row gives an object kind and a catalogue query that counts the object the "New:" row
    // should create once saved.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("created");
    QTest::newRow("generators")
        << core::kind::Geradores
        << "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'NOVO_GERADOR_1'";
    QTest::newRow("domains") << core::kind::Dominios
                             << "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'NOVO_DOMINIO_1'";
    QTest::newRow("exceptions")
        << core::kind::Excecoes
        << "SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'NEW_EXCEPTION'";
    QTest::newRow("udfs") << core::kind::UDFs
                          << "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'NEW_UDF'";
}

void TestFrmObjects::pendingRowsAskBeforeClosing() {
    QFETCH(QString, kind);
    QFETCH(QString, created);
    // Opened as the common base TfrmWorkList, so the same steps drive every kind of window.
    auto* w = open<TfrmWorkList>(QStringLiteral("New:") + kind, record(kind));
    QVERIFY(w);
    // Only the UDF row is given a library, entry point, output and mechanism before closing; the
    // other kinds' new rows are closed as created.
    if (kind == core::kind::UDFs) {
        setCell(w->cxGrid1, 0, UdfList::Library, "ib_udf");
        setCell(w->cxGrid1, 0, UdfList::EntryPoint, "x");
        setCell(w->cxGrid1, 0, UdfList::Output, "INTEGER");
        setCell(w->cxGrid1, 0, UdfList::Mechanism, ByValue);
    }
    // Both questions, save and then discard, are answered no: close returns false, nothing runs,
    // and exactly two questions are logged.
    m_answers = {false, false};
    QVERIFY(!w->close());
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(m_ran.isEmpty());
    // A single yes answers the save question, so the row is saved through the runner and the
    // window closes.
    m_answers = {true};
    QVERIFY(w->close());
    QCOMPARE(m_ran.size(), 1);
    QCOMPARE(one(created), "1");
    // Runs pending deferred deletes so the closed window is gone before the next "New:" looks for
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without pending rows nothing is asked.
    auto* again = open<TfrmWorkList>(QStringLiteral("New:") + kind, record(kind));
    // Cancelling the model drops the new row and leaves nothing pending, so close must not ask.
    again->model()->cancel();
    m_asked.clear();
    QVERIFY(again->close());
    QVERIFY(m_asked.isEmpty());
}

// Domains load with type, precision and scale; a repeated open adds no row; a new VARCHAR row gets
// a default length; narrowing is refused before any DDL; a rename with widening is saved and
// reaches the columns using the domain.
void TestFrmObjects::domainsWindow() {
    auto* w = open<TfrmDomains>(QStringLiteral("Open:Domínios"), record(core::kind::Dominios, "D_VALOR"));
    QVERIFY(w);
    w->resize(860, 420);
    QTableView* grid = w->cxGrid1;
    QCOMPARE(cell(grid, 0, DomainList::Type), "NUMERIC");
    QCOMPARE(cell(grid, 0, DomainList::Precision), "15");
    QCOMPARE(cell(grid, 0, DomainList::Scale), "2");
    open<TfrmDomains>(QStringLiteral("Open:Domínios"), record(core::kind::Dominios, "D_NOME"));
    // The second open of D_NOME adds nothing: the grid stays at two rows.
    open<TfrmDomains>(QStringLiteral("Open:Domínios"), record(core::kind::Dominios, "D_NOME"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(cell(grid, 1, DomainList::Length), "30");
    open<TfrmDomains>(QStringLiteral("New:Domínios"), record(core::kind::Dominios));
    setCell(grid, 2, DomainList::Type, "VARCHAR");
    // Choosing VARCHAR fills a length of 10 into the new row.
    QCOMPARE(cell(grid, 2, DomainList::Length), "10");
    // NotNull is a check box, set through CheckStateRole rather than as display text.
    QVERIFY(grid->model()->setData(grid->model()->index(2, DomainList::NotNull), Qt::Checked,
                                   Qt::CheckStateRole));
    test::saveScreenshot(w, "domains_rows");
    w->tabs->setCurrentIndex(1);
    QCOMPARE(w->ddlEdit->text(), "CREATE DOMAIN NOVO_DOMINIO_1 AS \r\nVARCHAR(10) NOT NULL;");
    w->tabs->setCurrentIndex(2);
    QVERIFY(w->allEdit->text().contains("CREATE DOMAIN D_VALOR AS \r\nNUMERIC(15,2) DEFAULT 0;"));
    test::saveScreenshot(w, "domains_all_ddl");
    w->tabs->setCurrentIndex(0);

    // Narrowing is refused before anything runs.
    setCell(grid, 1, DomainList::Length, 20);
    QVERIFY(!w->save());
    QVERIFY(m_ran.isEmpty());
    QVERIFY(m_asked.last().text.contains("pelo menos 30 caracteres"));
    // 40 widens D_NOME from 30; with the rename, the save writes a single ALTER DOMAIN ... TO ...
    // TYPE statement whose parts are split by a bare carriage return, followed by the CREATE for
    // the new row.
    setCell(grid, 1, DomainList::Length, 40);
    setCell(grid, 1, DomainList::Name, "D_NOME_LONGO");
    QVERIFY(w->save());
    QCOMPARE(m_ran.first(), "ALTER DOMAIN D_NOME TO D_NOME_LONGO\rTYPE VARCHAR(40) CHARACTER SET UTF8;\r\n"
                            "CREATE DOMAIN NOVO_DOMINIO_1\rAS VARCHAR(10) NOT NULL; | Script de Domínios");
    // PEDIDO.CLIENTE_NOME was declared on D_NOME; its field source now names D_NOME_LONGO, so the
    // rename carried over to the column.
    QCOMPARE(one("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS WHERE "
                 "RDB$FIELD_NAME = 'CLIENTE_NOME'"),
             "PEDIDO|D_NOME_LONGO");
    // A null flag of 1 shows the checked NotNull was written.
    QCOMPARE(one("SELECT RDB$CHARACTER_LENGTH, RDB$NULL_FLAG FROM RDB$FIELDS WHERE RDB$FIELD_NAME = "
                 "'NOVO_DOMINIO_1'"),
             "10|1");
    // The saved rows now read as the database holds them; "Não Nulo" of an existing domain is not
    // edited in the grid.
    QVERIFY(!(grid->model()->flags(grid->model()->index(2, DomainList::NotNull)) & Qt::ItemIsUserCheckable));
    w->setCurrentRow(2);
    // Dropping a saved domain runs DROP DOMAIN with its own caption; the save and the drop each
    // add one "Domínios|7" notice.
    navigator(w, "navDelete")->trigger();
    QCOMPARE(m_ran.last(), "DROP DOMAIN NOVO_DOMINIO_1 | Apagando domínio NOVO_DOMINIO_1");
    QCOMPARE(m_host->changedCategories, (QStringList{"Domínios|7", "Domínios|7"}));
}

// Exceptions show their message without SQL escaping and a read-only number; the message page and
// the grid edit one value; a save writes ALTER for each loaded row and CREATE for the new one,
// each followed by a COMMENT.
void TestFrmObjects::exceptionsWindow() {
    auto* w = open<TfrmExceptions>(QStringLiteral("Open:Exceções"), record(core::kind::Excecoes, "E_ERRO"));
    QVERIFY(w);
    w->resize(860, 420);
    QTableView* grid = w->cxGrid1;
    // The fixture doubles the quotes in SQL; the grid shows single ones, and the saved script
    // doubles them again.
    QCOMPARE(cell(grid, 0, ExceptionList::Message), "Erro 'grave'");
    QVERIFY(!cell(grid, 0, ExceptionList::Number).isEmpty());
    // Number is read-only; the new row's number is checked as filled only after the save below.
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, ExceptionList::Number)) & Qt::ItemIsEditable));
    open<TfrmExceptions>(QStringLiteral("Open:Exceções"), record(core::kind::Excecoes, "E_AVISO"));
    // The message page edits the current row's message.
    w->setCurrentRow(1);
    w->tabs->setCurrentIndex(1);
    QCOMPARE(w->DBSynEdit1->text(), "Aviso");
    // Setting the editor text writes straight into the current row's Message cell.
    w->DBSynEdit1->setText("Aviso: 'cuidado'");
    QCOMPARE(cell(grid, 1, ExceptionList::Message), "Aviso: 'cuidado'");
    test::saveScreenshot(w, "exceptions_text");
    w->tabs->setCurrentIndex(0);
    setCell(grid, 0, ExceptionList::Description, "Grave de verdade");
    open<TfrmExceptions>(QStringLiteral("New:Exceções"), record(core::kind::Excecoes));
    setCell(grid, 2, ExceptionList::Name, "E_NOVA");
    // A line feed in the message is kept as it is inside the quoted literal.
    setCell(grid, 2, ExceptionList::Message, "Nova\nem duas linhas");
    test::saveScreenshot(w, "exceptions_rows");
    w->tabs->setCurrentIndex(3);
    test::saveScreenshot(w, "exceptions_all_ddl");
    // Every row is written, including E_AVISO, whose empty description still yields COMMENT ... IS
    // ''.
    QVERIFY(w->save());
    QCOMPARE(
        m_ran.first(),
        "ALTER EXCEPTION E_ERRO 'Erro ''grave''';\r\nCOMMENT ON EXCEPTION E_ERRO IS 'Grave de verdade';\r\n"
        "ALTER EXCEPTION E_AVISO 'Aviso: ''cuidado''';\r\nCOMMENT ON EXCEPTION E_AVISO IS '';\r\n"
        "CREATE EXCEPTION E_NOVA 'Nova\nem duas linhas';\r\nCOMMENT ON EXCEPTION E_NOVA IS ''; | "
        "Script de Exceções");
    QVERIFY(!cell(grid, 2, ExceptionList::Number).isEmpty());
    // The empty comment is stored as NULL, which the row reader shows as "<null>".
    QCOMPARE(
        one("SELECT RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E_NOVA'"),
        "Nova\nem duas linhas|<null>");
}

// External functions load with inputs, output, passing mechanism and FREE_IT; a PSQL function is
// refused with a message; a changed declaration is saved by dropping and declaring it again.
void TestFrmObjects::udfsWindow() {
    auto* w = open<TfrmUDFs>(QStringLiteral("Open:UDFs"), record(core::kind::UDFs, "F_LOWER"));
    QVERIFY(w);
    w->resize(980, 420);
    QTableView* grid = w->cxGrid1;
    QCOMPARE(cell(grid, 0, UdfList::Inputs), "CSTRING(255) NULL");
    QCOMPARE(cell(grid, 0, UdfList::Output), "CSTRING(255)");
    QCOMPARE(cell(grid, 0, UdfList::Mechanism), ByReference);
    QCOMPARE(grid->model()->index(0, UdfList::FreeIt).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    open<TfrmUDFs>(QStringLiteral("Open:UDFs"), record(core::kind::UDFs, "F_ABS"));
    QCOMPARE(cell(grid, 1, UdfList::Mechanism), ByValue);
    // For the by-value F_ABS the FreeIt cell is not checkable; once the mechanism becomes
    // ByDescriptor below, checking it succeeds.
    QVERIFY(!(grid->model()->flags(grid->model()->index(1, UdfList::FreeIt)) & Qt::ItemIsUserCheckable));
    // A PSQL function is not a UDF: said, and not listed.
    open<TfrmUDFs>(QStringLiteral("Open:UDFs"), record(core::kind::UDFs, "F_PSQL"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(m_asked.last().text.contains("não é uma UDF"));
    // By descriptor, freed: the declaration says both.
    setCell(grid, 1, UdfList::Mechanism, ByDescriptor);
    QVERIFY(
        grid->model()->setData(grid->model()->index(1, UdfList::FreeIt), Qt::Checked, Qt::CheckStateRole));
    test::saveScreenshot(w, "udfs_rows");
    w->setCurrentRow(1);
    w->tabs->setCurrentIndex(1);
    // The declaration spells the mechanism "By Descriptor" and puts FREE_IT after the return type.
    QCOMPARE(w->ddlEdit->text(), "DECLARE EXTERNAL FUNCTION F_ABS\r\n    DOUBLE PRECISION\r\n"
                                 "RETURNS DOUBLE PRECISION By Descriptor FREE_IT\r\n"
                                 "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';");
    test::saveScreenshot(w, "udfs_ddl");
    QVERIFY(w->save());
    // The existing function is changed by a DROP followed by a new DECLARE in the same script.
    QVERIFY(m_ran.first().startsWith("DROP EXTERNAL FUNCTION F_ABS;\r\nDECLARE EXTERNAL FUNCTION F_ABS\r\n"));
    // Reads the mechanism stored for the row at argument position 0 after the save.
    QCOMPARE(one("SELECT RDB$MECHANISM FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$FUNCTION_NAME = 'F_ABS' AND "
                 "RDB$ARGUMENT_POSITION = 0"),
             "-2");
}

void TestFrmObjects::newRoleDialog() {
    // "Cancelar" sends nothing; an empty name is refused in the dialog; a reserved word is quoted.
    {
        // Scoped so this dialog is destroyed before the second one is built.
        TfrmNewRole dialog(record(core::kind::Perfis));
        dialog.show();
        QTest::mouseClick(dialog.SpTBXButton2, Qt::LeftButton);
        QVERIFY(m_ran.isEmpty());
    }
    TfrmNewRole dialog(record(core::kind::Perfis));
    dialog.show();
    QTest::keyClicks(dialog.edtNewRole, "Gerente");
    // Typed text is upper-cased as it is entered.
    QCOMPARE(dialog.edtNewRole->text(), "GERENTE");
    test::saveScreenshot(&dialog, "new_role");
    dialog.edtNewRole->clear();
    // With the name empty, OK keeps the dialog open and runs nothing.
    QTest::mouseClick(dialog.SpTBXButton1, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(m_ran.isEmpty());
    // "user" becomes USER and reaches the runner in double quotes; R_VENDAS below is sent
    // unquoted.
    QTest::keyClicks(dialog.edtNewRole, "user");
    QTest::mouseClick(dialog.SpTBXButton1, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_ran, QStringList{"CREATE ROLE \"USER\"; | Criando um novo perfil"});
    QCOMPARE(m_host->changedCategories, QStringList{"Perfis|7"});
    // Through the registry, as "Novo Perfil..." opens it.
    whenModal<TfrmNewRole>(this, [](TfrmNewRole* d) {
        QTest::keyClicks(d->edtNewRole, "r_vendas");
        QTest::mouseClick(d->SpTBXButton1, Qt::LeftButton);
    });
    m_host->selected = record(core::kind::Perfis, "R_LEITOR");
    QVERIFY(m_host->open(QStringLiteral("New:Perfis")));
    QCOMPARE(m_ran.last(), "CREATE ROLE R_VENDAS; | Criando um novo perfil");
    // Both roles exist; the quoted one is stored as USER.
    QCOMPARE(one("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME IN ('USER', 'R_VENDAS')"), "2");
}

// "Editar Domínio" of the field editor opens the alter-domain dialog for the column's domain; its change
// runs as DDL and the field editor shows the domain as it now is.
void TestFrmObjects::alterDomainFromFieldEditor() {
    // The field editor's metadata is read in this transaction, which stays open across the dialog
    // and is committed before the catalogue is read back.
    fb::Transaction tr(m_connection->attachment());
    tables::TableMetadata meta(tr, QStringLiteral("CLIENTE"));
    const std::vector<tables::TableField> fields = meta.LoadFieldList();
    tables::TfrmCampoTabela editor;
    // fields[1] is NOME, the D_NOME column, following the fixture's column order ID, NOME, SALDO.
    editor.setAlterMode(QStringLiteral("CLIENTE"), fields[1]);
    editor.Prepare(meta);
    QVERIFY(editor.spEditarDom->isEnabled());
    // The info box shows the domain's type with a leading space; after the change it also shows
    // NOT NULL.
    QCOMPARE(editor.mmInfo->toPlainText(), " VARCHAR(30)");
    QString refusal;
    // The answer runs inside the click on spEditarDom, so refusal is filled before that click
    // returns.
    whenModal<TfrmAlterDomain>(this, [&](TfrmAlterDomain* d) {
        QCOMPARE(d->spedtNomeDomain->text(), "D_NOME");
        QCOMPARE(d->cbTipoCampo->currentText(), "VARCHAR");
        QCOMPARE(d->spedtLength->value(), 30);
        QCOMPARE(d->Notebook1->currentWidget()->objectName(), "CaracterePage");
        // A shorter length is refused and the dialog stays.
        d->spedtLength->setValue(20);
        // 20 is below the current 30, so OK logs a refusal and the dialog stays visible.
        d->okClick();
        QVERIFY(d->isVisible());
        refusal = m_asked.isEmpty() ? QString() : m_asked.last().text;
        d->spedtLength->setValue(50);
        d->chkNulo->setChecked(true);
        d->edtDefault->setText("'sem nome'");
        test::saveScreenshot(d, "alter_domain");
        // The second OK passes, closes the dialog and hands its ALTER to the runner.
        d->okClick();
    });
    // Blocks until the alter-domain dialog closes, answered by the whenModal above.
    QTest::mouseClick(editor.spEditarDom, Qt::LeftButton);
    QVERIFY2(refusal.contains("pelo menos 30 caracteres"), qPrintable(refusal));
    // One ALTER DOMAIN carries type, default and NOT NULL, split by bare carriage returns and
    // captioned after the field being edited.
    QCOMPARE(m_ran,
             QStringList{"ALTER DOMAIN D_NOME TYPE VARCHAR(50) CHARACTER SET UTF8\rSET DEFAULT 'sem nome'\r"
                         "SET NOT NULL; | Editando Campo NOME"});
    QCOMPARE(editor.mmInfo->toPlainText(), " VARCHAR(50) NOT NULL");
    tr.commit();
    QCOMPARE(one("SELECT RDB$CHARACTER_LENGTH, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE FROM RDB$FIELDS WHERE "
                 "RDB$FIELD_NAME = 'D_NOME'"),
             "50|1|DEFAULT 'sem nome'");
}

// Every explorer path reaches its window: double-click, the category menu's edit and creation items, and
// the main menu's and tool bar's creation items.
void TestFrmObjects::openedFromEveryExplorerPath() {
    // A temporary home directory holds whatever the main window reads or writes during this test.
    auto home = test::makeTempDir();
    core::home::setHome(home->path());
    // The test host's windows and the shared connection are released, so only the main window's
    // own connection is in use.
    m_host.reset();
    m_connection->disconnect();
    auto main = std::make_unique<shell::TfrmPrincipal>(1046);
    main->resize(1100, 700);
    main->show();
    // Registers the database as "A"; window titles below show that name with the path.
    shell::TExplorerNode* db = main->AddDatabaseNode(core::RegisteredDatabases::makeRecord(
        QStringLiteral("A"), m_db->path(), {}, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {}));
    main->tree()->setCurrentItem(db);
    main->ConnectDatabase();
    // Finds the category node of a kind under the database; with an empty name it returns the
    // category itself, otherwise the child whose text matches, or nullptr.
    const auto node = [&](const QString& kind, const QString& name) -> QTreeWidgetItem* {
        for (int i = 0; i < db->childCount(); ++i) {
            auto* c = static_cast<shell::TExplorerNode*>(db->child(i));
            if (c->record.Kind != kind)
                continue;
            if (name.isEmpty())
                return c;
            for (int k = 0; k < c->childCount(); ++k)
                if (c->child(k)->text(0) == name)
                    return c->child(k);
        }
        return nullptr;
    };
    // Gathers row names from every child window with that object name; the exceptions grid keeps
    // the name in column 1, the others in column 0.
    const auto rowsOf = [&](const QString& form) {
        QStringList names;
        for (QWidget* w : main->childWindows())
            if (w->objectName() == form)
                for (int r = 0; r < static_cast<TfrmWorkList*>(w)->model()->rowCount(); ++r)
                    names << static_cast<TfrmWorkList*>(w)
                                 ->model()
                                 ->index(r, form == "frmExceptions" ? 1 : 0)
                                 .data()
                                 .toString();
        return names;
    };
    // One route: kind and object to select, action to trigger (empty means a double-click), window
    // object name, and the row expected afterwards.
    struct Path {
        QString kind, object, action, form, row;
    };
    // New generators and domains count up inside the one window per kind, so each later creation
    // gets the next number; exceptions and UDFs reuse one name, and only its presence is checked.
    const QList<Path> paths = {
        {core::kind::Geradores, "G_LIVRE", "", "frmGeradoresWnd", "G_LIVRE"},
        {core::kind::Geradores, "", "spNovoGerador", "frmGeradoresWnd", "NOVO_GERADOR_1"},
        {core::kind::Geradores, "", "SpTBXItem15", "frmGeradoresWnd", "NOVO_GERADOR_2"},
        {core::kind::Geradores, "", "SpTBXItem8", "frmGeradoresWnd", "NOVO_GERADOR_3"},
        {core::kind::Dominios, "D_NOME", "", "frmDomains", "D_NOME"},
        {core::kind::Dominios, "D_VALOR", "spppEditarDominio", "frmDomains", "D_VALOR"},
        {core::kind::Dominios, "", "spppNovoDominio", "frmDomains", "NOVO_DOMINIO_1"},
        {core::kind::Dominios, "", "SpTBXItem34", "frmDomains", "NOVO_DOMINIO_2"},
        {core::kind::Dominios, "", "SpTBXItem33", "frmDomains", "NOVO_DOMINIO_3"},
        {core::kind::Excecoes, "E_ERRO", "", "frmExceptions", "E_ERRO"},
        {core::kind::Excecoes, "E_AVISO", "spppEditarExce", "frmExceptions", "E_AVISO"},
        {core::kind::Excecoes, "", "spppNovaExce", "frmExceptions", "NEW_EXCEPTION"},
        {core::kind::Excecoes, "", "SpTBXItem36", "frmExceptions", "NEW_EXCEPTION"},
        {core::kind::Excecoes, "", "SpTBXItem35", "frmExceptions", "NEW_EXCEPTION"},
        {core::kind::UDFs, "F_ABS", "", "frmUDFs", "F_ABS"},
        {core::kind::UDFs, "F_LOWER", "spEditarUdf", "frmUDFs", "F_LOWER"},
        {core::kind::UDFs, "", "spNovaUdf", "frmUDFs", "NEW_UDF"},
        {core::kind::UDFs, "", "SpTBXItem14", "frmUDFs", "NEW_UDF"},
        {core::kind::UDFs, "", "SpTBXItem7", "frmUDFs", "NEW_UDF"},
    };
    // Each route selects its node, then emits the tree's double-click or triggers the named
    // action, and checks that the expected row appears in that form's window.
    for (const Path& p : paths) {
        QTreeWidgetItem* item = node(p.kind, p.object);
        QVERIFY2(item, qPrintable(p.kind + " " + p.object));
        main->tree()->setCurrentItem(item);
        if (p.action.isEmpty())
            emit main->tree()->itemDoubleClicked(item, 0);
        else
            main->findChild<QAction*>(p.action)->trigger();
        QVERIFY2(rowsOf(p.form).contains(p.row),
                 qPrintable(p.action + " " + p.row + ": " + rowsOf(p.form).join(",")));
    }
    // One window per kind, captioned for the database, each with its button.
    QStringList forms;
    for (QWidget* w : main->childWindows())
        forms << w->objectName() + ": " + w->windowTitle();
    forms.sort();
    // Titles end with the database path in parentheses after the registered name.
    const QString at = " (" + m_db->path() + ")";
    QCOMPARE(forms, (QStringList{"frmDomains: Domínios: A" + at, "frmExceptions: Exceções: A" + at,
                                 "frmGeradoresWnd: Geradores: A" + at, "frmUDFs: UDFs: A" + at}));
    // "Editar Gerador" shows the open generators window unchanged.
    main->tree()->setCurrentItem(node(core::kind::Geradores, "G_CLIENTE"));
    main->findChild<QAction*>("spEditarGerador")->trigger();
    // G_CLIENTE is not added: the open generators window is shown without a new row.
    QVERIFY(!rowsOf("frmGeradoresWnd").contains("G_CLIENTE"));
    // "Novo Perfil..." opens the dialog.
    bool roleDialog = false;
    // Only records that the dialog appeared, then rejects it so nothing is created.
    whenModal<TfrmNewRole>(this, [&](TfrmNewRole* d) {
        roleDialog = true;
        d->reject();
    });
    main->tree()->setCurrentItem(node(core::kind::Perfis, ""));
    main->findChild<QAction*>("spppNovoPerfil")->trigger();
    QVERIFY(roleDialog);
    // Tiling lays out every window for the screenshot.
    main->mdiArea()->tileSubWindows();
    test::saveScreenshot(main.get(), "main_window_with_object_windows");
    // Each window has new rows: "save?" no, "discard?" yes.
    m_answers.clear();
    // Ten no/yes pairs, more than the four windows need; each window uses one pair, so every one
    // closes discarding its rows and nothing runs.
    for (int i = 0; i < 10; ++i)
        m_answers << false << true;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        sub->close();
    // Runs deferred deletes so the closed windows have left childWindows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main->childWindows().isEmpty());
    QVERIFY(m_ran.isEmpty());
    main->Closing = true;
    main.reset();
    // Reconnects the shared connection dropped at the start, before cleanup resets it.
    m_connection->connect();
}

void TestFrmObjects::englishTexts() {
    // Windows opened after this take their captions from the English file instead of the default
    // texts.
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        auto* w = open<TfrmGeradoresWnd>(QStringLiteral("Open:Geradores"),
                                         record(core::kind::Geradores, "G_LIVRE"));
        QCOMPARE(w->windowTitle(), "Generators: Teste (" + m_db->path() + ")");
        QCOMPARE(w->tabs->tabText(0), "Generators");
        QCOMPARE(w->tabs->tabText(2), "All DDL");
        QCOMPARE(w->cxGrid1->model()->headerData(1, Qt::Horizontal).toString(), "Generator Value");
        QCOMPARE(navigator(w, "navPost")->toolTip(), "Post");
        // Command names stay the same, Portuguese ones included; only the captions change.
        auto* d = open<TfrmDomains>(QStringLiteral("New:Domínios"), record(core::kind::Dominios));
        QCOMPARE(d->cxGrid1->model()->headerData(DomainList::Length, Qt::Horizontal).toString(),
                 "Field Size");
        QCOMPARE(d->SpTBXItem1->toolTip(), "Compile");
        d->resize(860, 300);
        test::saveScreenshot(d, "domains_english");
        auto* e = open<TfrmExceptions>(QStringLiteral("New:Exceções"), record(core::kind::Excecoes));
        QCOMPARE(e->tabs->tabText(1), "Exception Text");
        auto* u = open<TfrmUDFs>(QStringLiteral("New:UDFs"), record(core::kind::UDFs));
        QCOMPARE(u->cxGrid1->model()->headerData(UdfList::FreeIt, Qt::Horizontal).toString(), "Free");
        TfrmNewRole role(record(core::kind::Perfis));
        QCOMPARE(role.windowTitle(), "Roles - Creating a new Role");
        TfrmAlterDomain alter;
        QCOMPARE(alter.chkNulo->text(), "Not NULL");
        QCOMPARE(alter.windowTitle(), "Alter Domain");
    }
    // Restores the default language state so no later test sees English texts.
    core::lang() = core::LanguageState{};
}

QTEST_MAIN(TestFrmObjects)
#include "tst_frmobjects.moc"
