// The procedures, views, triggers and new-object windows on real databases: what they show, what they
// save and read back, a refused save, unsaved edits across activation and closing, running a procedure
// in the background, and opening them from the explorer.
#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/GridDataset.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "objects/TfrmCreateBaseWnd.h"
#include "objects/TfrmParametroProc.h"
#include "objects/TfrmProcWnd.h"
#include "objects/TfrmTriggersWnd.h"
#include "objects/TfrmViewsWnd.h"
#include "shell/TfrmPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using namespace qm::objects;
using qm::core::TItemKind;

namespace {

const QStringList Fixture = {
    "CREATE DOMAIN D_VALOR AS NUMERIC(18,4) DEFAULT 0 NOT NULL",
    "CREATE TABLE ITENS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), PRECO NUMERIC(18,4), ATIVO "
    "BOOLEAN)",
    "INSERT INTO ITENS VALUES (1, 'um', 10, TRUE)",
    "INSERT INTO ITENS VALUES (2, 'dois', 200, TRUE)",
    "INSERT INTO ITENS VALUES (3, 'tres', 3000, FALSE)",
    "CREATE VIEW V_ITENS (ID, NOME, PRECO) AS SELECT ID, NOME, PRECO FROM ITENS WHERE ATIVO",
    "CREATE VIEW V_CAROS AS SELECT ID, NOME FROM V_ITENS WHERE PRECO > 100",
    "GRANT SELECT ON V_ITENS TO USER QM_LEITOR",
    "COMMENT ON VIEW V_ITENS IS 'Itens ativos'",
    "CREATE PROCEDURE P_LISTA (MINIMO D_VALOR, NOME VARCHAR(20) = 'x', DESDE DATE = NULL) "
    "RETURNS (ID INTEGER, PRECO NUMERIC(18,4)) AS BEGIN "
    "FOR SELECT ID, PRECO FROM ITENS WHERE PRECO >= :MINIMO INTO :ID, :PRECO DO SUSPEND; END",
    "CREATE PROCEDURE P_TODOS RETURNS (ID INTEGER, NOME VARCHAR(40)) AS BEGIN "
    "FOR SELECT ID, NOME FROM ITENS ORDER BY ID INTO :ID, :NOME DO SUSPEND; END",
    "CREATE PROCEDURE P_DOBRO (X INTEGER) RETURNS (DOBRO INTEGER) AS BEGIN DOBRO = X * 2; END",
    "CREATE PROCEDURE P_NADA AS BEGIN END",
    "CREATE PROCEDURE P_LENTO RETURNS (N BIGINT) AS DECLARE I BIGINT = 0; BEGIN "
    "WHILE (I < 4000000000) DO I = I + 1; N = I; SUSPEND; END",
    "CREATE TRIGGER T_LOG FOR ITENS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 2 AS BEGIN END",
};

// P_DOBRO is executable: its output is read through a block.
const QString Dobro5 =
    "EXECUTE BLOCK RETURNS (D VARCHAR(20)) AS BEGIN EXECUTE PROCEDURE P_DOBRO 5 RETURNING_VALUES :D; "
    "SUSPEND; END";

// Looks a child up by object name and stops the whole run when it is missing.
template <class T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Gives one text per row; a cell without an item counts as an empty string, so expected lists can
// hold "" for blank cells.
QStringList column(QTableWidget* grid, int c) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return texts;
}

// Tells a window it became the active one, as the window system does.
void activate(QWidget* w) {
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(w, &event);
}

bool waitForRun(TfrmProcWnd& w) {
    // The spy is made before isRunning is asked, so a run that ends in between is still seen; a
    // window that is not running counts as finished, and a run longer than 60 seconds fails.
    QSignalSpy finished(&w, &TfrmProcWnd::runFinished);
    return w.isRunning() ? finished.wait(60000) : true;
}

} // namespace

// Each test gets a fresh database from the fixture, one shared connection and replaced question
// and DDL handlers, all reset in init and dropped in cleanup.
class TestFrmObjectWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void procedureWindowShowsTheProcedure();
    void procedureBodyEditIsSavedAndRefusedSaveKeepsText();
    void activationKeepsUnsavedEditsAndClosingAsks();
    void runsSelectableAndExecutableProcedures();
    void parameterDialogComposesTheCall();
    void stopsARunAndClosesMidRun();
    void viewWindowSavesWithCreateOrAlter();
    void triggerWindowEditsAndReadsBack();
    void triggerCreateModeCompilesAndCloses();
    void newObjectWindowBothModes();
    void openedFromTheExplorer();
    void englishTexts();

private:
    std::unique_ptr<test::TestDb> m_db;
    std::shared_ptr<core::DatabaseConnection> m_connection;
    QStringList m_ran;     // DDL texts handed to the runner
    QStringList m_asked;   // questions and messages
    QList<bool> m_answers; // answers, in order (missing: yes)
    bool m_refuse = false; // the runner behaves as a "Cancelar" in the DDL dialog
    // Builds the explorer record the windows are opened from. OwnerSerial 7 is what shows up in
    // the host's changed categories, as in "Automatismos|7".
    TItemKind record(const QString& kind, const QString& name) const {
        TItemKind r;
        r.Kind = kind;
        r.ObjectName = name;
        r.DatabaseName = m_db->path();
        r.ConnectionName = "Teste";
        r.UserName = "SYSDBA";
        r.Database = m_connection;
        r.OwnerSerial = 7;
        return r;
    }
    // Reads through its own attachment to the database file, so it sees only what a save
    // committed.
    QStringList rows(const QString& sql) { return test::queryRows(m_db->path(), sql); }
};

void TestFrmObjectWindows::init() {
    m_db = std::make_unique<test::TestDb>();
    // The fixture is run into the fresh database before any window opens.
    m_db->exec(Fixture);
    m_db->detach();
    m_connection = std::make_shared<core::DatabaseConnection>(
        core::ConnectionValues{m_db->path(), {}, "SYSDBA", {}, {}, {}});
    m_connection->connect();
    m_ran.clear();
    m_asked.clear();
    m_answers.clear();
    m_refuse = false;
    // Every question text is recorded; answers are taken from m_answers in order, and yes is used
    // once it is empty.
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_asked << r.text;
        widgets::Ask::Answer a;
        a.yes = m_answers.isEmpty() ? true : m_answers.takeFirst();
        return a;
    });
    // Records each DDL text as "text | caption | split" or "text | caption | whole", which the
    // tests compare exactly. A refusal returns false before anything runs; a server error is added
    // to m_asked, so tests can look for the offending name there.
    ddl::setDdlRunner([this](const core::ConnectionValues& target, const QString& text,
                             const QString& caption, bool split) {
        m_ran << text + " | " + caption + (split ? " | split" : " | whole");
        if (m_refuse)
            return false;
        QString error;
        const bool ok = ddl::runAndCommit(target, text, split, &error);
        if (!ok)
            m_asked << error;
        return ok;
    });
}

void TestFrmObjectWindows::cleanup() {
    // The handlers are cleared first, so nothing left from this test calls into members that are
    // about to be reset.
    widgets::Ask::setHandler({});
    ddl::setDdlRunner({});
    // The connection goes before the database it is attached to.
    m_connection.reset();
    m_db.reset();
}

void TestFrmObjectWindows::procedureWindowShowsTheProcedure() {
    TfrmProcWnd w(record(core::kind::Procedimentos, "P_LISTA"));
    w.resize(900, 600);
    w.show();
    QCOMPARE(column(w.grdInput, 0), (QStringList{"MINIMO", "NOME", "DESDE"}));
    // The input type column shows D_VALOR's base type NUMERIC, while the DDL below keeps the
    // domain name.
    QCOMPARE(column(w.grdInput, 1), (QStringList{"NUMERIC", "VARCHAR", "DATE"}));
    // Columns 2 to 4 show 20 for the VARCHAR and 18 and 4 for the NUMERIC; cells that do not apply
    // stay empty.
    QCOMPARE(column(w.grdInput, 2), (QStringList{"", "20", ""}));
    QCOMPARE(column(w.grdInput, 3), (QStringList{"18", "", ""}));
    QCOMPARE(column(w.grdInput, 4), (QStringList{"4", "", ""}));
    QCOMPARE(column(w.grdOutput, 0), (QStringList{"ID", "PRECO"}));
    QVERIFY(w.synDDL->text().startsWith("BEGIN FOR SELECT"));
    // Only the name of an input can be edited.
    QVERIFY(w.grdInput->item(0, 0)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(w.grdInput->item(0, 1)->flags() & Qt::ItemIsEditable));
    QVERIFY(w.grdOutput->item(0, 1)->flags() & Qt::ItemIsEditable);
    const QString ddl = w.synDDLCreate->text();
    QVERIFY2(
        ddl.contains(
            "CREATE PROCEDURE P_LISTA\r\n (\r\n    MINIMO D_VALOR,\r\n    NOME VARCHAR(20) = 'x',\r\n"
            "    DESDE DATE = NULL)\r\nreturns \r\n(\r\n    ID INTEGER,\r\n    PRECO NUMERIC(18,4))\r\nas"),
        qPrintable(ddl));
    QVERIFY(ddl.endsWith("SUSPEND; END^\r\nSET TERM ; ^"));
    // P_LISTA reads ID and PRECO of ITENS, listed together in one row.
    QCOMPARE(column(w.grdDependencias, 0), QStringList{"ITENS"});
    QCOMPARE(column(w.grdDependencias, 1), QStringList{"ID,PRECO"});
    QVERIFY(w.lblNoDependencies->isHidden());
    QVERIFY(!w.hasUnsavedEdits());
    test::saveScreenshot(&w, "procwnd_edit");
    w.sptbxProcedimento->setCurrentIndex(1);
    test::saveScreenshot(&w, "procwnd_dependencies");
    w.sptbxProcedimento->setCurrentIndex(2);
    test::saveScreenshot(&w, "procwnd_ddl");

    // A procedure without parameters or dependencies shows no input rows and the no-dependencies
    // label, and its DDL has no parameter lists.
    TfrmProcWnd empty(record(core::kind::Procedimentos, "P_NADA"));
    empty.show();
    QCOMPARE(empty.grdInput->rowCount(), 0);
    QVERIFY(!empty.lblNoDependencies->isHidden());
    QCOMPARE(empty.synDDLCreate->text(),
             "SET TERM ^ ;\r\n\r\n\r\nCREATE PROCEDURE P_NADA\r\nas\r\nBEGIN END^\r\n"
             "SET TERM ; ^");
}

void TestFrmObjectWindows::procedureBodyEditIsSavedAndRefusedSaveKeepsText() {
    TfrmProcWnd w(record(core::kind::Procedimentos, "P_DOBRO"));
    w.show();
    w.synDDL->setText("BEGIN\n  DOBRO = X * 3; -- triplo\nEND");
    QVERIFY(w.hasUnsavedEdits());
    QVERIFY(w.SaveProcedure());
    // The save sends ALTER PROCEDURE with the header rebuilt from the grids and the body exactly
    // as typed, with its "\n" line ends and comment, in one whole statement.
    QCOMPARE(
        m_ran.last(),
        "ALTER PROCEDURE P_DOBRO\r\n (\r\n    X INTEGER)\r\nreturns \r\n(\r\n    DOBRO INTEGER)\r\nas\r\n"
        "BEGIN\n  DOBRO = X * 3; -- triplo\nEND | EDITAR PROCEDIMENTO P_DOBRO | whole");
    QVERIFY(!w.hasUnsavedEdits());
    QCOMPARE(w.synDDL->text(), "BEGIN\n  DOBRO = X * 3; -- triplo\nEND");
    // P_DOBRO with 5 now gives 15, so the new body is really on the server.
    QCOMPARE(rows(Dobro5), QStringList{"15"});

    // The server refuses: the window keeps what the user typed.
    const QString typed = "BEGIN\n  DOBRO = NO_SUCH_THING;\nEND";
    w.synDDL->setText(typed);
    QVERIFY(!w.SaveProcedure());
    // The server's error reaches the user through the runner, which added it to m_asked.
    QVERIFY(m_asked.last().contains("NO_SUCH_THING"));
    QCOMPARE(w.synDDL->text(), typed);
    QVERIFY(w.hasUnsavedEdits());
    // So does a "Cancelar" in the DDL dialog.
    m_refuse = true;
    QVERIFY(!w.SaveProcedure());
    QCOMPARE(w.synDDL->text(), typed);

    // An output parameter's type edited in the grid is written as edited.
    m_refuse = false;
    w.synDDL->setText("BEGIN\n  DOBRO = X * 2;\nEND");
    // Columns 1, 3 and 4 of the output grid are type, precision and scale; setting them gives
    // NUMERIC(15,2).
    w.grdOutput->item(0, 1)->setText("NUMERIC");
    w.grdOutput->item(0, 3)->setText("15");
    w.grdOutput->item(0, 4)->setText("2");
    QVERIFY(w.hasUnsavedEdits());
    QVERIFY(w.SaveProcedure());
    QVERIFY(m_ran.last().contains("    DOBRO NUMERIC(15,2))"));
    QCOMPARE(column(w.grdOutput, 1), QStringList{"NUMERIC"});
    // 5 times 2 read back with scale 2 gives "10.00".
    QCOMPARE(rows(Dobro5), QStringList{"10.00"});
}

void TestFrmObjectWindows::activationKeepsUnsavedEditsAndClosingAsks() {
    auto* w = new TfrmProcWnd(record(core::kind::Procedimentos, "P_DOBRO"));
    // The window deletes itself on close; the QPointer turns null once that deletion has happened.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmProcWnd> guard(w);
    w->show();
    // Lets the window finish its own work after showing before activation is tested.
    QCoreApplication::processEvents(); // the window settles after showing
    // Another program changes the procedure: with nothing unsaved, activation shows the change.
    QVERIFY(ddl::runAndCommit(
        core::ConnectionValues{m_db->path(), {}, "SYSDBA", {}, {}, {}},
        "ALTER PROCEDURE P_DOBRO (X INTEGER) RETURNS (DOBRO INTEGER) AS BEGIN DOBRO = X; END", false));
    // With nothing unsaved, activation reloads the procedure and shows the body changed through
    // the other attachment.
    activate(w);
    QCOMPARE(w->synDDL->text(), "BEGIN DOBRO = X; END");
    // Typed text survives activation.
    w->synDDL->setText("BEGIN DOBRO = X + 1; END");
    activate(w);
    QCOMPARE(w->synDDL->text(), "BEGIN DOBRO = X + 1; END");
    // Closing asks; "no" keeps the window open with its text, "yes" closes it.
    m_answers = {false};
    // A "no" makes close() return false and keeps the window and its text.
    QVERIFY(!w->close());
    QVERIFY(m_asked.last().contains("alterações não gravadas"));
    QVERIFY(guard);
    QCOMPARE(w->synDDL->text(), "BEGIN DOBRO = X + 1; END");
    // m_answers is now empty, so the next question is answered yes.
    const int asked = int(m_asked.size());
    QVERIFY(w->close());
    QCOMPARE(int(m_asked.size()), asked + 1);
    // The deletion is deferred, so the test waits until it has happened.
    QTRY_VERIFY(!guard);

    // The views window: a tab switch and an activation keep an edited statement.
    TfrmViewsWnd v(record(core::kind::Visoes, "V_ITENS"));
    v.show();
    v.synDDL->setText(v.synDDL->text() + "\r\n-- editado");
    // Leaves the statement tab for another tab and comes back, then activates, to check the edit
    // survives both.
    v.SpTBXTabControl1->setCurrentIndex(2);
    v.SpTBXTabControl1->setCurrentIndex(0);
    activate(&v);
    QVERIFY(v.synDDL->text().endsWith("-- editado"));
    m_answers = {false};
    QVERIFY(!v.close());
    // A window without edits closes without a question.
    TfrmViewsWnd clean(record(core::kind::Visoes, "V_CAROS"));
    clean.show();
    const int before = int(m_asked.size());
    QVERIFY(clean.close());
    QCOMPARE(int(m_asked.size()), before);
    // Setting the same text again keeps the window edited, so closing still asks.
    v.synDDL->setText(v.synDDL->text()); // still edited
    m_answers = {true};
    QVERIFY(v.close());
}

void TestFrmObjectWindows::runsSelectableAndExecutableProcedures() {
    TfrmProcWnd w(record(core::kind::Procedimentos, "P_TODOS"));
    w.resize(900, 600);
    w.show();
    w.ExecuteProcedure(); // no inputs: no dialog
    // The run may already be over when isRunning is checked, so the statement is accepted in its
    // place.
    QVERIFY(w.isRunning() || w.lastStatement() == "SELECT P_TODOS.* FROM P_TODOS");
    QVERIFY(waitForRun(w));
    QCOMPARE(w.lastStatement(), "SELECT P_TODOS.* FROM P_TODOS");
    // A finished run brings the results tab, index 3, forward.
    QCOMPARE(w.sptbxProcedimento->currentIndex(), 3);
    core::GridDataset* data = w.cxGrid4->dataset();
    QCOMPARE(data->rowCount(), 3);
    QCOMPARE(data->columnCount(), 2);
    QCOMPARE(data->value(2, 1).toString(), "tres");
    QVERIFY(w.lblNoData->isHidden());
    QVERIFY(w.SpTBXItem1->isEnabled());
    QVERIFY(!w.spStop->isEnabled());
    test::saveScreenshot(&w, "procwnd_results");

    // An executable procedure runs with EXECUTE PROCEDURE and shows its output row; the dialog asks
    // for its input.
    TfrmProcWnd e(record(core::kind::Procedimentos, "P_DOBRO"));
    e.show();
    QCOMPARE(e.procedureKind(), ProcedureKind::Executable);
    // The timer fires inside the event loop of the parameter dialog that ExecuteProcedure opens,
    // finds the dialog among the top-level widgets, types 21 and presses its first button.
    QTimer::singleShot(0, this, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmParametroProc*>(top)) {
                qobject_cast<QLineEdit*>(d->inputs().first())->setText("21");
                test::saveScreenshot(d, "parametroproc");
                d->SpTBXButton1->click();
            }
    });
    e.ExecuteProcedure();
    QVERIFY(waitForRun(e));
    // The value typed is passed quoted; P_DOBRO doubles 21 to 42 in a single output row.
    QCOMPARE(e.lastStatement(), "EXECUTE PROCEDURE P_DOBRO(\r\n'21')");
    QCOMPARE(e.cxGrid4->dataset()->rowCount(), 1);
    QCOMPARE(e.cxGrid4->dataset()->value(0, 0).toString(), "42");

    // A procedure without outputs runs and shows that nothing came back; a failing run reports the
    // server's error and keeps the columns without rows.
    TfrmProcWnd n(record(core::kind::Procedimentos, "P_NADA"));
    n.show();
    n.ExecuteProcedure();
    QVERIFY(waitForRun(n));
    QCOMPARE(n.cxGrid4->dataset()->rowCount(), 0);
    QVERIFY(!n.lblNoData->isHidden());
    QCOMPARE(n.lblNoData->text(), "Nenhum dado retornado.");
    // The division by zero makes the run fail; the message is checked loosely, as servers word it
    // differently.
    w.runStatement("SELECT P_TODOS.* FROM P_TODOS WHERE 1 = 1 / 0");
    QVERIFY(waitForRun(w));
    QVERIFY(m_asked.last().contains("divide", Qt::CaseInsensitive) || m_asked.last().contains("zero"));
    QCOMPARE(w.cxGrid4->dataset()->columnCount(), 2);
    QCOMPARE(w.cxGrid4->dataset()->rowCount(), 0);

    // Cancelling the dialog runs nothing.
    TfrmProcWnd l(record(core::kind::Procedimentos, "P_LISTA"));
    l.show();
    // The dialog's second button cancels, so nothing is run and no statement is kept.
    QTimer::singleShot(0, this, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmParametroProc*>(top))
                d->SpTBXButton2->click();
    });
    l.ExecuteProcedure();
    QVERIFY(!l.isRunning());
    QVERIFY(l.lastStatement().isEmpty());
}

void TestFrmObjectWindows::parameterDialogComposesTheCall() {
    TfrmParametroProc d;
    d.setProcedure("P", ProcedureKind::Selectable);
    // The third list gives sizes: "10" limits the VARCHAR input to 10 characters, and "15,2" is
    // the NUMERIC's size.
    d.setParameters({"DIA", "NOME", "VALOR", "N"}, {"DATE", "VARCHAR", "NUMERIC", "BIGINT"},
                    {"0", "10", "15,2", "0"});
    d.show();
    QCOMPARE(d.inputs().size(), 4);
    QVERIFY(qobject_cast<QDateEdit*>(d.inputs()[0]));
    QCOMPARE(qobject_cast<QLineEdit*>(d.inputs()[1])->maxLength(), 10);
    // Every type but text has room for its values (a BIGINT has 19 digits).
    QVERIFY(qobject_cast<QLineEdit*>(d.inputs()[3])->maxLength() > 19);
    QVERIFY(d.BuildProcedureCall());
    // Empty inputs are passed as NULL, one per line.
    QCOMPARE(d.sqlText(), "SELECT P.* FROM P(\r\nNULL,\r\nNULL,\r\nNULL,\r\nNULL)");
    qobject_cast<QDateEdit*>(d.inputs()[0])->setDate(QDate(2009, 12, 31));
    qobject_cast<QLineEdit*>(d.inputs()[1])->setText("O'Brien");
    qobject_cast<QLineEdit*>(d.inputs()[3])->setText("9223372036854775807");
    d.SpTBXTabControl1->setCurrentIndex(1); // the SQL tab composes the statement
    // The date is written month first, the quote in O'Brien is doubled, the empty NUMERIC stays
    // NULL and the BIGINT is passed quoted.
    QVERIFY(d.sqlText().startsWith(
        "SELECT P.* FROM P(\r\n'12/31/2009',\r\n'O''Brien',\r\nNULL,\r\n'9223372036854775807')"));
    test::saveScreenshot(&d, "parametroproc_sql");
    // A number that cannot be read keeps the dialog open and not accepted.
    qobject_cast<QLineEdit*>(d.inputs()[2])->setText("12abc");
    // "12abc" cannot be read as a number, so the first button leaves the dialog open and not
    // accepted and names the bad text in a message.
    d.SpTBXButton1->click();
    QVERIFY(!d.isAccepted());
    QVERIFY(d.isVisible());
    QVERIFY(m_asked.last().contains("12abc"));
}

void TestFrmObjectWindows::stopsARunAndClosesMidRun() {
    TfrmProcWnd w(record(core::kind::Procedimentos, "P_LENTO"));
    w.show();
    // P_LENTO loops long enough to still be running when it is stopped.
    w.ExecuteProcedure();
    QVERIFY(w.isRunning());
    QVERIFY(w.spStop->isEnabled());
    // Gives the run time to reach the server before it is stopped.
    QTest::qWait(200);
    w.spStop->click();
    QVERIFY(waitForRun(w));
    QCOMPARE(w.lblNoData->text(), "Execução interrompida.");
    QVERIFY(!w.spStop->isEnabled());
    // The window stays usable after the stop.
    w.runStatement("SELECT FIRST 2 ID FROM P_TODOS");
    QVERIFY(waitForRun(w));
    QCOMPARE(w.cxGrid4->dataset()->rowCount(), 2);

    // Closing the window while a run goes on stops the run first.
    auto* c = new TfrmProcWnd(record(core::kind::Procedimentos, "P_LENTO"));
    c->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmProcWnd> guard(c);
    c->show();
    c->ExecuteProcedure();
    QVERIFY(c->isRunning());
    // Closing mid-run succeeds; the deletion may wait until the run has stopped, hence the
    // 60-second wait.
    QVERIFY(c->close());
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 60000);
}

void TestFrmObjectWindows::viewWindowSavesWithCreateOrAlter() {
    TfrmViewsWnd w(record(core::kind::Visoes, "V_ITENS"));
    w.resize(800, 500);
    w.show();
    QCOMPARE(w.synDDL->text(), "CREATE VIEW V_ITENS(\r\n     ID,\r\n     NOME,\r\n     PRECO)\r\nAS\r\n"
                               "SELECT ID, NOME, PRECO FROM ITENS WHERE ATIVO\r\n;");
    // SpTBXItem2 stays disabled until the statement is edited.
    QVERIFY(!w.SpTBXItem2->isEnabled());
    test::saveScreenshot(&w, "viewswnd_sql");
    w.SpTBXTabControl1->setCurrentIndex(1);
    QCOMPARE(column(w.cxGrid1, 0), (QStringList{"ID", "NOME", "PRECO"}));
    QCOMPARE(column(w.cxGrid1, 1), (QStringList{"INTEGER", "VARCHAR", "NUMERIC"}));
    QCOMPARE(column(w.cxGrid1, 3), (QStringList{"", "40", ""}));
    // Columns 1, 3 and 5 show the type, 40 for the VARCHAR and 4 for the NUMERIC.
    QCOMPARE(column(w.cxGrid1, 5), (QStringList{"", "", "4"}));
    // "Não Nulo" is the view column's own flag (a column of a NOT NULL domain has it too).
    QCOMPARE(w.cxGrid1->item(0, 2)->checkState(), Qt::Unchecked);
    test::saveScreenshot(&w, "viewswnd_fields");
    w.SpTBXTabControl1->setCurrentIndex(2);
    QVERIFY(w.cxGrid2->dataset()->waitForIdle());
    // V_ITENS returns only the two active items.
    QCOMPARE(w.cxGrid2->dataset()->rowCount(), 2);
    test::saveScreenshot(&w, "viewswnd_data");
    w.SpTBXTabControl1->setCurrentIndex(0);

    // The statement is saved as CREATE OR ALTER VIEW: grants, description and the dependent view stay.
    QString text = w.synDDL->text();
    text.replace("WHERE ATIVO", "WHERE ATIVO AND PRECO > 0");
    w.synDDL->setText(text);
    QVERIFY(w.SpTBXItem2->isEnabled());
    // The typed CREATE VIEW is sent as CREATE OR ALTER VIEW, whole, with ReadMessage(2) as the
    // caption.
    QVERIFY(w.SaveView());
    QVERIFY2(m_ran.last().startsWith("CREATE OR ALTER VIEW V_ITENS(\r\n"), qPrintable(m_ran.last()));
    QVERIFY(m_ran.last().endsWith("PRECO > 0 | " + core::lang().ReadMessage(2) + " | whole"));
    QVERIFY(!w.SpTBXItem2->isEnabled());
    QVERIFY(!w.hasUnsavedEdits());
    QCOMPARE(rows("SELECT TRIM(RDB$USER) || ':' || TRIM(RDB$PRIVILEGE) FROM RDB$USER_PRIVILEGES "
                  "WHERE RDB$RELATION_NAME = 'V_ITENS' AND RDB$USER = 'QM_LEITOR'"),
             QStringList{"QM_LEITOR:S"});
    QCOMPARE(rows("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V_ITENS'"),
             QStringList{"Itens ativos"});
    // V_CAROS still works on the altered view; only item 2, at 200, is both active and above 100.
    QCOMPARE(rows("SELECT COUNT(*) FROM V_CAROS"), QStringList{"1"});
    QVERIFY(rows("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V_ITENS'")
                .first()
                .contains("PRECO > 0"));

    // A refused save keeps the text as typed.
    w.synDDL->setText("CREATE VIEW V_ITENS(\r\n     ID)\r\nAS\r\nSELECT NO_SUCH FROM ITENS\r\n;");
    QVERIFY(!w.SaveView());
    QVERIFY(w.synDDL->text().contains("NO_SUCH"));
    QVERIFY(w.SpTBXItem2->isEnabled());
    // Queues a yes for any question asked once the test is over.
    m_answers = {true};
}

void TestFrmObjectWindows::triggerWindowEditsAndReadsBack() {
    TfrmTriggersWnd w(record(core::kind::Automatismos, "T_LOG"), TfrmTriggersWnd::Mode::Edit);
    // PrepareTrigger is called before the window is shown.
    w.PrepareTrigger();
    w.resize(800, 500);
    w.show();
    QCOMPARE(w.edtNomeTri->text(), "T_LOG");
    QCOMPARE(w.cbTables->currentText(), "ITENS");
    QCOMPARE(w.edtPosition->value(), 2);
    QVERIFY(w.chkAtivo->isChecked());
    QCOMPARE(w.cbTypeTrig->currentText(), "AFTER");
    QVERIFY(w.chkInsert->isChecked() && w.chkUpdate->isChecked() && w.chkDelete->isChecked());
    // An event box that is checked is drawn bold; unchecking it clears the bold, as checked below.
    QVERIFY(w.chkInsert->font().bold());
    QVERIFY(!w.hasUnsavedEdits());
    test::saveScreenshot(&w, "triggerswnd_edit");
    w.SpTBXTabControl1->setCurrentIndex(1);
    const QStringList ddl = w.SynMemo1->text().split("\r\n");
    QCOMPARE(ddl.mid(6, 4), (QStringList{"CREATE TRIGGER T_LOG FOR ITENS", "ACTIVE",
                                         " AFTER INSERT OR UPDATE OR DELETE ", " position 2"}));
    test::saveScreenshot(&w, "triggerswnd_ddl");
    w.SpTBXTabControl1->setCurrentIndex(0);

    // Position, active flag, events and body are saved and read back.
    w.edtPosition->setValue(9);
    w.chkAtivo->setChecked(false);
    // Index 0 of the moment box is BEFORE, as the saved statement shows.
    w.cbTypeTrig->setCurrentIndex(0);
    w.chkUpdate->setChecked(false);
    QVERIFY(!w.chkUpdate->font().bold());
    w.edtNomeTri->setText("OUTRO_NOME"); // not used in edit mode
    w.synDDL->setText("AS\r\nBEGIN\r\n  /* novo */\r\nEND");
    QVERIFY(w.hasUnsavedEdits());
    QVERIFY(w.SaveTrigger());
    // The edit-mode save alters T_LOG under its stored name; the name typed in the box is ignored
    // and reset.
    QCOMPARE(m_ran.last(), "ALTER TRIGGER T_LOG\r\nINACTIVE BEFORE INSERT OR DELETE position 9\r\n"
                           "AS\r\nBEGIN\r\n  /* novo */\r\nEND; | EDITAR AUTOMATISMO T_LOG | whole");
    QCOMPARE(rows("SELECT RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_TYPE FROM RDB$TRIGGERS "
                  "WHERE RDB$TRIGGER_NAME = 'T_LOG'"),
             QStringList{"9|1|25"});
    QCOMPARE(w.edtNomeTri->text(), "T_LOG");
    QCOMPARE(w.stored().type, 25);
    QVERIFY(!w.hasUnsavedEdits());
    QVERIFY(w.SynMemo1->text().contains(" BEFORE INSERT OR DELETE "));

    // A refused save leaves the form as typed.
    w.chkInsert->setChecked(false);
    // With no event left the statement is refused, and the form keeps its unchecked boxes and
    // stays edited.
    w.chkDelete->setChecked(false); // no event but a moment: the server refuses
    QVERIFY(!w.SaveTrigger());
    QVERIFY(!w.chkInsert->isChecked());
    QVERIFY(w.hasUnsavedEdits());
    m_answers = {true};
}

void TestFrmObjectWindows::triggerCreateModeCompilesAndCloses() {
    test::TestHost host;
    // Registers the window openers, so host.open can create windows; WindowRegistry::clear undoes
    // this at the end.
    app::registerProgramWindows();
    host.selected = record(core::kind::Automatismos, {});
    QVERIFY(host.open("New:" + core::kind::Automatismos));
    QCOMPARE(host.opened.size(), 1);
    QCOMPARE(host.children.first().buttonText, "NOVO_AUTOMATISMO");
    auto* w = qobject_cast<TfrmTriggersWnd*>(host.opened.first().data());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), "Automatismo: [Automatismos] : Teste (" + m_db->path() + ")");
    // A new trigger starts with a name, a template body, inactive and no moment chosen.
    QCOMPARE(w->edtNomeTri->text(), "_BI0");
    QCOMPARE(w->synDDL->text(), "AS\r\nbegin\r\n/* Texto do Automatismo */\r\nend");
    QVERIFY(!w->chkAtivo->isChecked());
    QCOMPARE(w->cbTypeTrig->currentIndex(), -1);
    QVERIFY(w->cbTables->findText("ITENS") >= 0);
    w->edtNomeTri->setText("NEW_TRG");
    w->cbTables->setCurrentIndex(w->cbTables->findText("ITENS"));
    w->cbTypeTrig->setCurrentIndex(0);
    w->chkInsert->setChecked(true);
    w->edtPosition->setValue(5);
    test::saveScreenshot(w, "triggerswnd_create");
    QPointer<QWidget> guard(w);
    QVERIFY(w->SaveTrigger());
    // Creation sends CREATE TRIGGER with the typed name, table, moment, event and position, and
    // the caption CRIAR AUTOMATISMO.
    QCOMPARE(m_ran.last(),
             "CREATE TRIGGER NEW_TRG FOR ITENS\r\nINACTIVE BEFORE INSERT position 5\r\n"
             "AS\r\nbegin\r\n/* Texto do Automatismo */\r\nend; | CRIAR AUTOMATISMO NEW_TRG | whole");
    // The explorer is told to refresh the category, given as kind and owner serial from record().
    QCOMPARE(host.changedCategories, QStringList{"Automatismos|7"});
    // After a successful save the window closes and deletes itself.
    QTRY_VERIFY(!guard);
    QCOMPARE(rows("SELECT RDB$TRIGGER_INACTIVE, RDB$TRIGGER_TYPE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                  "'NEW_TRG'"),
             QStringList{"1|1"});
    shell::WindowRegistry::clear();
}

void TestFrmObjectWindows::newObjectWindowBothModes() {
    test::TestHost host;
    app::registerProgramWindows();
    host.selected = record(core::kind::Visoes, {});
    QVERIFY(host.open("New:" + core::kind::Visoes));
    QVERIFY(host.open("New:" + core::kind::Procedimentos));
    QCOMPARE(host.children[0].buttonText, "NOVA_VISAO");
    QCOMPARE(host.children[1].buttonText, "NOVO_PROCEDIMENTO");
    auto* view = qobject_cast<TfrmCreateBaseWnd*>(host.opened[0].data());
    auto* proc = qobject_cast<TfrmCreateBaseWnd*>(host.opened[1].data());
    QVERIFY(view && proc);
    // The view window is in mode 1; both start with a template statement.
    QCOMPARE(view->mode(), 1);
    QVERIFY(view->synSQL->text().startsWith("create view nova_visao ( _campos_ ) \r\nas "));
    QVERIFY(proc->synSQL->text().startsWith("CREATE PROCEDURE NOVO_PROCEDIMENTO ( "));
    QVERIFY(view->synSQL->objectNames().contains("RDB$RELATIONS"));
    view->resize(700, 400);
    test::saveScreenshot(view, "createbasewnd_view");

    // "Cancelar" in the DDL dialog: the window stays with its text, the explorer is not told.
    view->synSQL->setText("CREATE VIEW V_NOVA (ID) AS SELECT ID FROM ITENS");
    m_refuse = true;
    // A refusal returns false before anything runs, so the host gets no refresh and the text
    // stays.
    QVERIFY(!view->Compile());
    QVERIFY(host.changedCategories.isEmpty());
    QCOMPARE(view->synSQL->text(), "CREATE VIEW V_NOVA (ID) AS SELECT ID FROM ITENS");
    m_refuse = false;
    QPointer<QWidget> viewGuard(view);
    QVERIFY(view->Compile());
    QCOMPARE(m_ran.last(), "CREATE VIEW V_NOVA (ID) AS SELECT ID FROM ITENS | Criando Visão | whole");
    QTRY_VERIFY(!viewGuard);

    // A body with semicolons compiles as one statement.
    proc->synSQL->setText(
        "CREATE PROCEDURE P_NOVO (A INTEGER) RETURNS (B INTEGER) AS\r\nBEGIN\r\n  B = A;\r\n"
        "  SUSPEND;\r\nEND");
    QPointer<QWidget> procGuard(proc);
    QVERIFY(proc->Compile());
    QTRY_VERIFY(!procGuard);
    QCOMPARE(host.changedCategories, (QStringList{"Visões|7", "Procedimentos|7"}));
    QCOMPARE(rows("SELECT B FROM P_NOVO(4)"), QStringList{"4"});
    // V_NOVA has no filter, so it sees all three items.
    QCOMPARE(rows("SELECT COUNT(*) FROM V_NOVA"), QStringList{"3"});

    // Closing a window whose template was edited asks.
    QVERIFY(host.open("New:" + core::kind::Procedimentos));
    auto* edited = qobject_cast<TfrmCreateBaseWnd*>(host.opened.last().data());
    edited->synSQL->setText("CREATE PROCEDURE X AS BEGIN END");
    m_answers = {false};
    QVERIFY(!edited->close());
    m_answers = {true};
    QVERIFY(edited->close());
    shell::WindowRegistry::clear();
}

void TestFrmObjectWindows::openedFromTheExplorer() {
    // Dropping the shared connection leaves the database to the explorer's own connection.
    m_connection.reset(); // the explorer opens its own connection
    auto home = test::makeTempDir();
    core::home::setHome(home->path());
    auto main = std::make_unique<shell::TfrmPrincipal>(1046);
    main->show();
    app::registerProgramWindows();
    shell::TExplorerNode* db = main->AddDatabaseNode(
        core::RegisteredDatabases::makeRecord("Teste", m_db->path(), {}, "SYSDBA", "x", {}, {}));
    main->tree()->setCurrentItem(db);
    main->ConnectDatabase();
    // Both finders look nodes up by their record's Kind or ObjectName and give null when nothing
    // matches.
    const auto category = [&](const QString& kind) -> QTreeWidgetItem* {
        for (int i = 0; i < db->childCount(); ++i)
            if (shell::TfrmPrincipal::record(db->child(i))->Kind == kind)
                return db->child(i);
        return nullptr;
    };
    const auto object = [&](const QString& kind, const QString& name) -> QTreeWidgetItem* {
        QTreeWidgetItem* c = category(kind);
        for (int i = 0; c && i < c->childCount(); ++i)
            if (shell::TfrmPrincipal::record(c->child(i))->ObjectName == name)
                return c->child(i);
        return nullptr;
    };
    const QString location = " : Teste (" + m_db->path() + ")";
    struct Case {
        QString kind, name, caption, editItem;
    };
    const QList<Case> cases = {
        {core::kind::Visoes, "V_ITENS", "Visão: [V_ITENS]" + location, "sppeditView"},
        {core::kind::Procedimentos, "P_LISTA", "Procedimento: [P_LISTA]" + location, "spEditarProc"},
        {core::kind::Automatismos, "T_LOG", "Automatismo: [T_LOG]" + location, "sppEditarTrig"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* node = object(c.kind, c.name);
        QVERIFY2(node, qPrintable(c.name));
        // Double-click opens the window; the edit item brings the same one forward.
        main->tree()->setCurrentItem(node);
        emit main->tree()->itemDoubleClicked(node, 0);
        QWidget* w = main->FindChildWindow(c.caption);
        QVERIFY2(w, qPrintable(c.caption));
        const int windows = int(main->mdiArea()->subWindowList().size());
        QTreeWidget* tree = main->tree();
        tree->scrollToItem(node);
        // The context menu is asked for at the node's centre, so its edit item applies to that
        // node; the menu is then closed and the item triggered directly.
        emit tree->customContextMenuRequested(tree->visualItemRect(node).center());
        QMenu* menu = main->categoryMenu(c.kind);
        QAction* edit = main->findChild<QAction*>(c.editItem);
        QVERIFY(edit && edit->isEnabled());
        menu->close();
        edit->trigger();
        // Triggering edit on an open object adds no window and finds the one double-click opened.
        QCOMPARE(int(main->mdiArea()->subWindowList().size()), windows);
        QCOMPARE(main->FindChildWindow(c.caption), w);
    }
    auto* proc = qobject_cast<TfrmProcWnd*>(main->FindChildWindow(cases[1].caption));
    QCOMPARE(proc->inputs().size(), size_t(3));
    // Activating another window and coming back keeps an unsaved body.
    proc->synDDL->setText("BEGIN SUSPEND; END");
    // Activates another window and then the procedure window again; the unsaved body must survive
    // both.
    main->activateForm(main->FindChildWindow(cases[0].caption));
    main->activateForm(proc);
    QCOMPARE(proc->synDDL->text(), "BEGIN SUSPEND; END");
    test::saveScreenshot(main.get(), "main_with_object_windows");

    // The creation items: new view, procedure and trigger.
    const int before = int(main->mdiArea()->subWindowList().size());
    main->tree()->setCurrentItem(category(core::kind::Visoes));
    QVERIFY(main->runOpener("New:" + core::kind::Visoes));
    main->tree()->setCurrentItem(category(core::kind::Procedimentos));
    QVERIFY(main->runOpener("New:" + core::kind::Procedimentos));
    main->tree()->setCurrentItem(category(core::kind::Automatismos));
    QVERIFY(main->runOpener("New:" + core::kind::Automatismos));
    // Each creation item opens one more window, whichever category node is current.
    QCOMPARE(int(main->mdiArea()->subWindowList().size()), before + 3);
    // Queues yes answers so questions asked while the main window and its children are destroyed
    // let them close.
    m_answers = {true, true, true, true};
    main.reset();
    shell::WindowRegistry::clear();
}

void TestFrmObjectWindows::englishTexts() {
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    // Points the language state at the English file, so windows built inside the block use its
    // texts.
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        TfrmProcWnd p(record(core::kind::Procedimentos, "P_LISTA"));
        p.show();
        QCOMPARE(p.sptbxProcedimento->tabText(1), "Dependencies");
        QCOMPARE(p.grdInput->horizontalHeaderItem(0)->text(), "Parameter Name");
        TfrmViewsWnd v(record(core::kind::Visoes, "V_ITENS"));
        QCOMPARE(v.SpTBXTabControl1->tabText(1), "Fields");
        TfrmTriggersWnd t(record(core::kind::Automatismos, "T_LOG"), TfrmTriggersWnd::Mode::Edit);
        QCOMPARE(t.chkAtivo->text(), "Is Active");
        QCOMPARE(t.cbTypeTrig->itemText(1), "AFTER");
        QCOMPARE(t.cbKind->itemText(1), "Database");
        QCOMPARE(t.chkAnyDdl->text(), "Any DDL statement");
        t.resize(800, 500);
        t.PrepareTrigger();
        t.show();
        test::saveScreenshot(&t, "triggerswnd_english");
        TfrmParametroProc d;
        QCOMPARE(d.windowTitle(), "Procedure Parameters");
        test::TestHost host;
        app::registerProgramWindows();
        host.selected = record(core::kind::Visoes, {});
        QVERIFY(host.open("New:" + core::kind::Visoes));
        QCOMPARE(host.children.first().buttonText, "NEW_VIEW");
        shell::WindowRegistry::clear();
    }
    // Restores a default language state, so nothing after this test sees the English texts.
    core::lang() = core::LanguageState{};
}

QTEST_MAIN(TestFrmObjectWindows)
#include "tst_frmobjectwindows.moc"
