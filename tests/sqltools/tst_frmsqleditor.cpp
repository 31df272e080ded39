/*
 * Tests the SQL editor window and its parameter, find, replace and go-to dialogs against a fresh
 * database for each test. initTestCase installs a single Ask handler for the whole run. That
 * handler logs question titles and error texts and answers from m_answer and m_fileName, so tests
 * steer every prompt by setting those fields first. init builds the table T, the table GONE and
 * the procedure P, then opens a shown window on them, and cleanup tears both down. The tests press
 * the window's named actions, poll isRunning until the background statement ends, and read the
 * committed data through a separate attachment.
 */
#include "core/BackgroundRunner.h"
#include "core/GridDataset.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "sqltools/TfrmGoto.h"
#include "sqltools/TfrmParametroConsulta.h"
#include "sqltools/TfrmReplaceDialog.h"
#include "sqltools/TfrmSQLEditor.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace qm::sqltools;

// Each private slot is one QtTest case, and each *_data slot supplies the rows for the case of the
// same name; the private members are helpers and the state shared between init, the Ask handler
// and the cases.
class TestFrmSqlEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void kindMessages_data();
    void kindMessages();
    void selectionRunsHistoryKeepsWholeText();
    void openedWindowTypesIntoTheText();
    void layoutAndPictures();
    void typedOverSelectionRuns_data();
    void typedOverSelectionRuns();
    void commitRefusedAfterSelect();
    void parameterDialog();
    void editorPages();
    void longStatementCancelled_data();
    void longStatementCancelled();
    void closingWhileRunning();
    void throughTheServer();
    void planOnly();
    void historyButtons();
    void openAndSave();
    void completionOffersColumns();
    void parameterDialogRows();
    void findDialog();
    void replaceDialog();
    void goToLine();

private:
    // Sets the editor text unless sql is a null QString, fires the run action, then waits for the
    // statement to end. Passing QString() runs whatever the editor already holds, including a
    // selection made beforehand.
    void run(const QString& sql);
    QString messages() const { return m_window->mmMessages->toPlainText(); }
    QAction* action(const char* name) const {
        return m_window->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Tab index 1 of pgcSQL is the results page; these tests treat a hidden tab as "the statement
    // returned no rows".
    bool resultsShown() const { return m_window->pgcSQL->isTabVisible(1); }
    // The committed value of T's row 1, as another attachment sees it.
    QString committedName();

    // Recreated by init for each test, so every case starts from the same two rows of T.
    std::unique_ptr<qm::test::TestDb> m_db;
    std::unique_ptr<TfrmSQLEditor> m_window;
    // What the Ask handler answers to any Question; init resets it to yes, and tests set it to
    // false to take the No branch.
    bool m_answer = true;
    // Titles of every question asked since init, in order, so tests can check which prompts
    // appeared and how many.
    QStringList m_questions;
    // Texts of error-icon messages only; messages with other icons are ignored.
    QStringList m_errors;
    // Returned for both open and save requests; an empty name stands for the user cancelling the
    // file dialog.
    QString m_fileName;
};

void TestFrmSqlEditor::initTestCase() {
    // Installed once for the whole test run. The lambda captures this, so it always writes into
    // the current test's lists, which init clears.
    qm::widgets::Ask::setHandler([this](const qm::widgets::Ask::Request& r) {
        qm::widgets::Ask::Answer a;
        switch (r.kind) {
        case qm::widgets::Ask::Kind::Question:
            m_questions << r.title;
            a.yes = m_answer;
            break;
        case qm::widgets::Ask::Kind::Message:
            if (r.icon == qm::widgets::Ask::Icon::Error)
                m_errors << r.text;
            break;
        case qm::widgets::Ask::Kind::OpenFile:
        case qm::widgets::Ask::Kind::SaveFile:
            a.file = m_fileName;
            break;
        }
        return a;
    });
}

void TestFrmSqlEditor::init() {
    m_db = std::make_unique<qm::test::TestDb>();
    // ID is the primary key, so a second row with ID 1 fails. GONE exists only so that DROP TABLE
    // succeeds, and P doubles its input, so P(4) gives DOUBLED = 8.
    m_db->exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
                "INSERT INTO T VALUES (1, 'one')", "INSERT INTO T VALUES (2, 'two')",
                "CREATE TABLE GONE (A INTEGER)",
                "CREATE PROCEDURE P (A INTEGER) RETURNS (DOUBLED INTEGER) AS BEGIN DOUBLED = A * 2; END"});
    m_window = std::make_unique<TfrmSQLEditor>();
    // An empty host means a local database path; the last field, "Teste", is the name that shows
    // up in the window title (see closingWhileRunning).
    m_window->setConnection({m_db->path(), {}, "SYSDBA", {}, {}, "Teste"});
    m_window->resize(900, 700);
    m_window->show();
    m_questions.clear();
    m_errors.clear();
    m_answer = true;
    // Clears any parameter-dialog hook a previous test left behind, so parameter prompts fall back
    // to the dialog's default behaviour.
    setParameterDialogHook({});
}

void TestFrmSqlEditor::cleanup() {
    // The window is released before the database, since it holds a connection opened on m_db's
    // path.
    m_window.reset();
    m_db.reset();
}

void TestFrmSqlEditor::run(const QString& sql) {
    if (!sql.isNull())
        m_window->activeEditor()->setText(sql);
    action("SpTBXItem1")->trigger();
    // Statements run in the background, so this polls for up to 20 s instead of assuming the
    // trigger returns after the work is done.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
}

QString TestFrmSqlEditor::committedName() {
    // A separate attachment and transaction see only committed data, so an uncommitted change made
    // in the window still reads as the old name here.
    fb::Attachment other = fb::Attachment::attach(m_db->params());
    fb::Transaction tr(other);
    fb::Statement st(tr);
    st.prepare("SELECT NAME FROM T WHERE ID = 1");
    st.execute();
    // Returns a null QString when row 1 is gone.
    return st.fetch() ? st.value(0).toString() : QString();
}

// One row for each statement kind the window sorts its success message by, plus the error paths
// that report the server's text.
void TestFrmSqlEditor::kindMessages_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // Messages, or the start of the server's error text
    QTest::newRow("create") << "CREATE TABLE X (A INTEGER)"
                            << "SQL Executado com Sucesso!";
    QTest::newRow("alter") << "ALTER TABLE T ADD B INTEGER"
                           << "SQL Executado com Sucesso!";
    QTest::newRow("drop") << "DROP TABLE GONE"
                          << "SQL Executado com Sucesso!";
    QTest::newRow("update") << "UPDATE T SET NAME = 'x'"
                            << "Registro(s) atualizado(s) com sucesso!";
    QTest::newRow("insert") << "INSERT INTO T VALUES (3, 'three')"
                            << "Registro(s) inserido(s) com sucesso!";
    QTest::newRow("delete") << "DELETE FROM T WHERE ID = 2"
                            << "Registro(s) deletado(s) com sucesso!";
    QTest::newRow("procedure") << "EXECUTE PROCEDURE P(4)"
                               << "------ Resultado da execução do procedimento -------\nDOUBLED = 8";
    QTest::newRow("block") << "EXECUTE BLOCK AS BEGIN UPDATE T SET NAME = 'b'; END"
                           << "SQL Executado com Sucesso!";
    // The server tells INSERT ... RETURNING as a procedure call; its outputs are listed alike.
    QTest::newRow("returning") << "INSERT INTO T VALUES (5, 'five') RETURNING ID"
                               << "------ Resultado da execução do procedimento -------\nID = 5";
    QTest::newRow("savepoint") << "SAVEPOINT S1"
                               << "SQL Executado com Sucesso!";
    // Typing COMMIT is refused with a message naming the COMMIT and ROLLBACK commands rather than
    // being sent to the server.
    QTest::newRow("commit typed") << "COMMIT"
                                  << "COMMIT e ROLLBACK";
    QTest::newRow("unknown") << "SELEKT 1"
                             << "Dynamic SQL Error";
    QTest::newRow("failed execute") << "INSERT INTO T VALUES (1, 'dup')"
                                    << "violation of PRIMARY";
}

void TestFrmSqlEditor::kindMessages() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    run(sql);
    // startsWith is used because server errors append further detail lines after the expected
    // start.
    QVERIFY2(messages().startsWith(expected), qPrintable(messages()));
    QVERIFY(!resultsShown());
    QCOMPARE(m_window->history()->count(), 1);
    // For statements that return no rows, the history keeps the message text in its PLAN field, so
    // history and Messages pane must match exactly.
    QCOMPARE(m_window->history()->record(0).PLAN, messages());
    // No result set means the window stays on, or returns to, the edit page.
    QCOMPARE(m_window->pgcSQL->currentWidget(), m_window->tsEditar);
}

void TestFrmSqlEditor::selectionRunsHistoryKeepsWholeText() {
    const QString text = "SELECT ID, NAME FROM T ORDER BY ID\nDELETE FROM T";
    m_window->activeEditor()->setText(text);
    m_window->activeEditor()->setSelection(0, 0, 0, 34);
    // Exporting needs a result set, so it is disabled before the first query.
    QVERIFY(!action("mnuExportData")->isEnabled());
    run(QString());
    QVERIFY(resultsShown());
    QCOMPARE(m_window->pgcSQL->currentWidget(), m_window->tsResultados);
    QVERIFY2(messages().contains("PLAN"), qPrintable(messages()));
    // Field names are listed one per line with a trailing comma on every name except the last.
    QCOMPARE(m_window->mmCampos->toPlainText(), QString("ID,\nNAME"));
    QTRY_COMPARE(m_window->result()->rowCount(), 2);
    // Only the selection ran, but the history stores the editor's whole text.
    QCOMPARE(m_window->history()->record(0).SQL, text);
    QVERIFY(action("mnuExportData")->isEnabled());
    QVERIFY(action("spSQLPrevious")->isEnabled());
    // A DELETE that had run, even uncommitted, would still read "one" here; the real check that it
    // never ran is the two-row count above.
    QCOMPARE(committedName(), QString("one")); // the DELETE never ran
}

// A new window takes the typing in its text at once (not in the "Editar" menu button).
void TestFrmSqlEditor::openedWindowTypesIntoTheText() {
    m_window->activateWindow();
    // Key events reach focusWidget only in the active window, so the test waits for activation
    // before typing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_window->activeEditor()));
    QTest::keyClicks(QApplication::focusWidget(), "SELECT 1");
    QCOMPARE(m_window->activeEditor()->text(), QString("SELECT 1"));
    // A page chosen in the editors bar takes the typing too.
    action("SpTBXItem12")->trigger();
    m_window->editorButtons()[0]->click();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_window->activeEditor()));
}

// The editor gets the larger share of the "Editar" page; the tool bar's commands have pictures; the
// history's titles and times are whole.
void TestFrmSqlEditor::layoutAndPictures() {
    auto* splitter = m_window->findChild<QSplitter*>("splEditar");
    // Splitter sizes are 0 until the layout has run, so the test waits for a real size before
    // comparing the panes.
    QTRY_VERIFY(splitter->sizes().value(0) > 0);
    // With the 900×700 window from init, the editor pane must be at least twice the height of the
    // pane below it.
    QVERIFY2(splitter->sizes()[0] >= 2 * splitter->sizes()[1],
             qPrintable(QString("%1/%2").arg(splitter->sizes()[0]).arg(splitter->sizes()[1])));
    // Every tool-bar command listed here must carry a non-null icon.
    for (const char* name : {"SpTBXItem1", "spCancelRun", "SpTBXItem3", "SpTBXItem2", "SpTBXItem8",
                             "SpTBXItem9", "spSQLPrevious", "spSQLGo", "spPrepareSQL"})
        QVERIFY2(!action(name)->icon().isNull(), name);
    m_window->activeEditor()->setText("SELECT ID, NAME\nFROM T\nORDER BY ID");
    qm::test::saveScreenshot(m_window.get(), "sqleditor-edit");
    run(QString());
    QTRY_COMPARE(m_window->result()->rowCount(), 2);
    qm::test::saveScreenshot(m_window.get(), "sqleditor-results");
    // Gives the history a second row whose time column is measured below.
    run("UPDATE T SET NAME = NAME");
    m_window->pgcSQL->setCurrentWidget(m_window->tsHistorico);
    m_window->grdHistorico->selectRow(0);
    auto* header = m_window->grdHistorico->horizontalHeader();
    const QString title = m_window->history()->headerData(2, Qt::Horizontal).toString();
    // Column 2 of the history holds the time; its header must fit both the title, in the header's
    // font, and the first row's value, in the grid's font, with no wrapping.
    QVERIFY(header->sectionSize(2) >= header->fontMetrics().horizontalAdvance(title));
    const QString time = m_window->history()->index(0, 2).data().toString();
    QVERIFY(header->sectionSize(2) >= m_window->grdHistorico->fontMetrics().horizontalAdvance(time));
    QVERIFY(!m_window->grdHistorico->wordWrap());
    qm::test::saveScreenshot(m_window.get(), "sqleditor-history");
}

void TestFrmSqlEditor::typedOverSelectionRuns_data() {
    QTest::addColumn<bool>("byKey"); // F9, or the tool bar's "Compilar"
    QTest::newRow("F9") << true;
    QTest::newRow("Compilar") << false;
}

// Ctrl+A, then typing a statement over the selection, then running: what the user sees runs, at once
// (the control has not been repainted in between).
void TestFrmSqlEditor::typedOverSelectionRuns() {
    QFETCH(bool, byKey);
    TSynMemoEx* editor = m_window->activeEditor();
    editor->setText("SELECT * FROM T");
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    editor->setFocus();
    // Ctrl+A selects everything, so the typed keys replace the whole text rather than being
    // inserted.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "UPDATE T SET NAME = 'typed' WHERE ID = 1");
    // Both paths must read the editor's current text at once, not a copy from before the typing.
    if (byKey)
        QTest::keyClick(editor, Qt::Key_F9);
    else
        action("SpTBXItem1")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    QCOMPARE(messages(), QString("Registro(s) atualizado(s) com sucesso!"));
    QCOMPARE(m_window->history()->record(0).SQL, QString("UPDATE T SET NAME = 'typed' WHERE ID = 1"));

    // An empty editor runs nothing: no server error, no history.
    editor->clear();
    // A marker: if the empty run reached the server or cleared the pane, this text would change.
    m_window->mmMessages->setPlainText("kept");
    action("SpTBXItem1")->trigger();
    // Checked with no wait, because an empty editor must not start a background run at all.
    QVERIFY(!m_window->isRunning());
    QCOMPARE(messages(), QString("kept"));
    QCOMPARE(m_window->history()->count(), 1);
}

void TestFrmSqlEditor::commitRefusedAfterSelect() {
    run("UPDATE T SET NAME = 'changed' WHERE ID = 1");
    run("SELECT * FROM T");
    // The SELECT left an open result, so the commit prompt appears, but the transaction stays
    // active and row 1 still reads "one" from outside.
    action("SpTBXItem3")->trigger();
    action("SpTBXItem2")->trigger();
    // Both actions ask before acting; the titles show which prompt each one raised.
    QCOMPARE(m_questions, (QStringList{"Confirmar transações", "Cancela transações"}));
    QVERIFY(m_window->session()->transaction().isActive());
    QCOMPARE(committedName(), QString("one"));
    // A failed statement changes nothing: still refused.
    run("UPDATE NOPE SET A = 1");
    action("SpTBXItem3")->trigger();
    QCOMPARE(committedName(), QString("one"));
    // Answering No does nothing either.
    run("UPDATE T SET NAME = NAME WHERE ID = 2");
    // The prompt answered No leaves the change uncommitted even though this run was a plain
    // UPDATE.
    m_answer = false;
    action("SpTBXItem3")->trigger();
    QCOMPARE(committedName(), QString("one"));
    m_answer = true;
    // After the successful UPDATE and a yes, the commit goes through and the outside attachment
    // sees "changed".
    action("SpTBXItem3")->trigger();
    QCOMPARE(committedName(), QString("changed"));
    // None of the refusals above showed an error-icon message.
    QVERIFY(m_errors.isEmpty());
    // The next run starts a new transaction.
    run("SELECT * FROM T");
    QTRY_COMPARE(m_window->result()->rowCount(), 2);
}

void TestFrmSqlEditor::parameterDialog() {
    QStringList asked;
    // The hook stands in for the parameter dialog: it receives the parameter names in order of
    // appearance, and returning false acts as Cancel.
    setParameterDialogHook([&](const QStringList& names, QList<TValores>&) {
        asked = names;
        return false;
    });
    const QString text = "SELECT * FROM T WHERE ID = :ID OR NAME = :NAME";
    m_window->mmMessages->setPlainText("before");
    run(text);
    QCOMPARE(asked, (QStringList{"ID", "NAME"}));
    QCOMPARE(m_window->parameterNames(), asked);
    // A cancelled prompt clears the Messages pane ("before" is gone) yet still logs the statement
    // in history, without altering the editor text.
    QCOMPARE(messages(), QString());
    QCOMPARE(m_window->history()->count(), 1);
    QCOMPARE(m_window->activeEditor()->text(), text);
    QVERIFY(!resultsShown());

    setParameterDialogHook([&](const QStringList&, QList<TValores>& values) {
        // Each value is given as value, type name, parameter name. ID = 2 matches row "two", and
        // NAME 'none' matches nothing, so the OR yields one row.
        values = {{"2", "INTEGER", "ID"}, {"none", "STRING", "NAME"}};
        return true;
    });
    run(text);
    QVERIFY(resultsShown());
    QTRY_COMPARE(m_window->result()->rowCount(), 1);
    QCOMPARE(m_window->result()->value(0, 1).toString(), QString("two"));

    // A value the type cannot hold is reported like a server error.
    setParameterDialogHook([&](const QStringList&, QList<TValores>& values) {
        values = {{"x", "INTEGER", "ID"}, {"", "STRING", "NAME"}};
        return true;
    });
    run(text);
    // The conversion error text replaces the Messages pane just as a server error would.
    QCOMPARE(messages(), QString("'x' is not a valid integer value"));

    // EXECUTE PROCEDURE never asks.
    asked.clear();
    setParameterDialogHook([&](const QStringList& names, QList<TValores>&) {
        asked = names;
        return false;
    });
    // Parameters are looked for only outside EXECUTE PROCEDURE, so the hook must not be called
    // here.
    run("EXECUTE PROCEDURE P(1)");
    QVERIFY(asked.isEmpty());
}

void TestFrmSqlEditor::editorPages() {
    // Page numbers of the editor buttons from left to right; deleted numbers are not reused while
    // higher ones exist.
    auto numbers = [this] {
        QList<int> n;
        for (TNewButton* b : m_window->editorButtons())
            n << b->number();
        return n;
    };
    // The caption pads the page number with two spaces on each side.
    QCOMPARE(m_window->activeButton()->text(), QString("  1  "));
    m_window->activeEditor()->setText("first");
    action("SpTBXItem12")->trigger();
    action("SpTBXItem12")->trigger();
    QCOMPARE(numbers(), (QList<int>{1, 2, 3}));
    QCOMPARE(m_window->activeButton()->number(), 3);
    m_window->activeEditor()->setText("third");
    // Delete the right-clicked middle editor.
    TNewButton* second = m_window->editorButtons()[1];
    // Right-clicking makes that page active and opens the spConsultas menu, which is hidden again
    // so it cannot block the following actions.
    m_window->editorButtonRightClicked(second, QPoint(10, 10));
    m_window->spConsultas->hide();
    QCOMPARE(m_window->activeButton(), second);
    // Deleting page 2 leaves pages 1 and 3, and page 1 becomes the active one.
    action("SpTBXItem7")->trigger();
    QCOMPARE(numbers(), (QList<int>{1, 3}));
    QCOMPARE(m_window->activeButton()->number(), 1);
    for (TNewButton* b : m_window->editorButtons()) {
        b->click();
        // Each button's editor is named synSQL plus its page number, so the numbers and the
        // editors stay in step after a deletion.
        QCOMPARE(m_window->activeEditor()->objectName(), QString("synSQL%1").arg(b->number()));
    }
    QCOMPARE(m_window->activeEditor()->text(), QString("third"));
    // Editor 1 is only cleared.
    m_window->editorButtonRightClicked(m_window->editorButtons()[0], QPoint(10, 10));
    m_window->spConsultas->hide();
    // Page 1 is never removed; the delete action only empties its text.
    action("SpTBXItem7")->trigger();
    QCOMPARE(numbers(), (QList<int>{1, 3}));
    QCOMPARE(m_window->activeEditor()->text(), QString());
    // Delete all, then a new editor is number 2.
    m_window->activeEditor()->setText("x");
    // Removes every page but 1 and empties it, after which Ctrl+N in the editor creates page 2,
    // not 4.
    action("SpTBXItem13")->trigger();
    QCOMPARE(numbers(), QList<int>{1});
    QCOMPARE(m_window->activeEditor()->text(), QString());
    QTest::keyClick(m_window->activeEditor(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(numbers(), (QList<int>{1, 2}));
    // Two buttons, each followed by a separator, give four actions.
    QCOMPARE(m_window->spSQLButtons->actions().size(), 4); // a separator after each button
}

void TestFrmSqlEditor::longStatementCancelled_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("block")
        << "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 5000000000) DO I = I + 1; END";
    // The rows come through the grid's reader; the first one only after the whole count.
    QTest::newRow("query") << "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D";
}

void TestFrmSqlEditor::longStatementCancelled() {
    QFETCH(QString, sql);
    m_window->activeEditor()->setText(sql);
    action("SpTBXItem1")->trigger();
    // The run starts in the background, so isRunning is polled until it becomes true.
    QTRY_VERIFY(m_window->isRunning());
    // Lets events be processed for 200 ms, to show the window stays responsive and the statement
    // is still going.
    QTest::qWait(200);
    // The window answers while the statement runs.
    QVERIFY(m_window->isRunning());
    QVERIFY(m_window->lblRunning->isVisible());
    // While running, the run action is disabled and cancel is enabled; adding and switching editor
    // pages must still work.
    QVERIFY(!action("SpTBXItem1")->isEnabled());
    QVERIFY(action("spCancelRun")->isEnabled());
    action("SpTBXItem12")->trigger();
    QCOMPARE(m_window->editorButtons().size(), 2);
    m_window->editorButtons()[0]->click();
    action("spCancelRun")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    // Said in the window's language, not the server's.
    QCOMPARE(messages(), qm::core::OperationCancelled);
    // The cancelled statement is still added to the history.
    QCOMPARE(m_window->history()->count(), 1);
    QVERIFY(!m_window->lblRunning->isVisible());
    // The transaction is still usable: run, commit.
    run("UPDATE T SET NAME = 'after' WHERE ID = 1");
    QCOMPARE(messages(), QString("Registro(s) atualizado(s) com sucesso!"));
    action("SpTBXItem3")->trigger();
    QCOMPARE(committedName(), QString("after"));
}

void TestFrmSqlEditor::closingWhileRunning() {
    // Closing stops the statement and the window goes without waiting for it to end.
    for (const char* sql :
         {"EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 5000000000) DO I = I + 1; END",
          "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D"}) {
        m_window->activeEditor()->setText(sql);
        action("SpTBXItem1")->trigger();
        // After 300 ms both statements are still executing when the window is destroyed.
        QTest::qWait(300);
        QVERIFY(m_window->isRunning());
        QElapsedTimer timer;
        timer.start();
        m_window.reset();
        // Destroying the window has to stop the statement and return within 10 s instead of
        // waiting for the loop or the count to finish.
        QVERIFY(timer.elapsed() < 10000);
        m_window = std::make_unique<TfrmSQLEditor>();
        m_window->setConnection({m_db->path(), {}, "SYSDBA", {}, {}, "Teste"});
    }
    // The database stays usable after both forced closes.
    run("SELECT NAME FROM T WHERE ID = 1");
    QTRY_COMPARE(m_window->result()->rowCount(), 1);
    QCOMPARE(m_window->windowTitle(), QString("Editor SQL: Teste (%1)").arg(m_db->path()));
    // With no host the title shows the bare path; with a host it shows "host:path".
    QCOMPARE(TfrmSQLEditor::captionFor({"/d/x.fdb", "srv", {}, {}, {}, "X"}),
             QString("Editor SQL: X (srv:/d/x.fdb)"));
}

void TestFrmSqlEditor::throughTheServer() {
    const auto server = qm::test::TestServer::fromEnvironment();
    // Skipped unless a server is configured through QM_TEST_SERVER.
    if (!server.available())
        QSKIP("QM_TEST_SERVER is not set");
    m_window.reset();
    // The window here reaches the same file through the configured server; the test's own
    // attachment is closed first.
    m_db->detach();
    m_window = std::make_unique<TfrmSQLEditor>();
    m_window->setConnection({m_db->path(), server.host, server.user, server.password, {}, "Remoto"});
    // The title takes the form "host:path".
    QCOMPARE(m_window->windowTitle(), QString("Editor SQL: Remoto (%1:%2)").arg(server.host, m_db->path()));
    run("UPDATE T SET NAME = 'remote' WHERE ID = 1");
    QCOMPARE(messages(), QString("Registro(s) atualizado(s) com sucesso!"));
    // Commits the remote UPDATE before the long block is started and cancelled, so the later
    // SELECT reads "remote".
    action("SpTBXItem3")->trigger();
    m_window->activeEditor()->setText(
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 5000000000) DO I = I + 1; END");
    action("SpTBXItem1")->trigger();
    QTest::qWait(300);
    action("spCancelRun")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    // Said in the window's language, not the server's.
    QCOMPARE(messages(), qm::core::OperationCancelled);
    run("SELECT NAME FROM T WHERE ID = 1");
    QTRY_COMPARE(m_window->result()->rowCount(), 1);
    QCOMPARE(m_window->result()->value(0, 0).toString(), QString("remote"));
    m_window.reset();
    // A wrong password is the server's error.
    auto refused = std::make_unique<TfrmSQLEditor>();
    // A wrong password makes setConnection throw fb::Error instead of returning a window without a
    // connection.
    QVERIFY_THROWS_EXCEPTION(
        fb::Error, refused->setConnection(
                       {m_db->path(), server.host, server.user, server.password + "x", {}, "Remoto"}));
}

void TestFrmSqlEditor::planOnly() {
    m_window->activeEditor()->setText("SELECT * FROM T WHERE ID = 1");
    // The prepare-only action shows the plan and runs nothing: no history entry, no results.
    action("spPrepareSQL")->trigger();
    QTRY_VERIFY(!m_window->isRunning());
    // The WHERE on the primary key leads the server to choose an index plan for T.
    QVERIFY2(messages().startsWith("PLAN (T INDEX"), qPrintable(messages()));
    QCOMPARE(m_window->history()->count(), 0);
    QVERIFY(!resultsShown());
    m_window->activeEditor()->setText("SELECT * FROM NOPE");
    action("spPrepareSQL")->trigger();
    QTRY_VERIFY(!m_window->isRunning());
    // A prepare error is reported in Messages with the server's text, which names the missing
    // table.
    QVERIFY2(messages().contains("NOPE"), qPrintable(messages()));
    m_window->activeEditor()->setText("  \n");
    action("spPrepareSQL")->trigger();
    // Text that is only whitespace starts nothing, so the previous error text stays in Messages.
    QVERIFY(!m_window->isRunning());
    QVERIFY(messages().contains("NOPE"));
}

void TestFrmSqlEditor::historyButtons() {
    run("UPDATE T SET NAME = 'a' WHERE ID = 1");
    run("DELETE FROM T WHERE ID = 2");
    QCOMPARE(m_window->history()->count(), 2);
    // Previous moves back to the earlier entry and loads its SQL into the editor, while the
    // history pane shows the SQL, a plan heading and the stored message.
    action("spSQLPrevious")->trigger();
    QCOMPARE(m_window->activeEditor()->text(), QString("UPDATE T SET NAME = 'a' WHERE ID = 1"));
    QCOMPARE(m_window->synHistorico->text(),
             QString("UPDATE T SET NAME = 'a' WHERE ID = 1\n\nStatement Plan\n"
                     "--------------\nRegistro(s) atualizado(s) com sucesso!"));
    action("spSQLGo")->trigger();
    QCOMPARE(m_window->activeEditor()->text(), QString("DELETE FROM T WHERE ID = 2"));
    // History rows carry an IDHISTORICO; the second entry has 1.
    QCOMPARE(m_window->history()->record(1).IDHISTORICO, 1);
}

void TestFrmSqlEditor::openAndSave() {
    auto dir = qm::test::makeTempDir();
    m_fileName = dir->filePath("q.sql");
    m_window->activeEditor()->setText("SELECT 'ã' FROM RDB$DATABASE");
    // Saves to the file named by m_fileName; the text includes "ã" so the character must survive
    // the write and the read-back.
    action("SpTBXItem9")->trigger();
    m_window->activeEditor()->setText("");
    action("SpTBXItem5")->trigger();
    QCOMPARE(m_window->activeEditor()->text(), QString("SELECT 'ã' FROM RDB$DATABASE"));
    m_fileName = dir->filePath("missing.sql");
    // A file that does not exist raises one error message and leaves the editor text as it was.
    action("SpTBXItem8")->trigger();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_window->activeEditor()->text(), QString("SELECT 'ã' FROM RDB$DATABASE"));
    m_fileName.clear(); // cancelled
    // An empty file name means the dialog was cancelled, so no error is added.
    action("SpTBXItem8")->trigger();
    QCOMPARE(m_errors.size(), 1);
}

void TestFrmSqlEditor::completionOffersColumns() {
    TSynMemoEx* editor = m_window->activeEditor();
    QVERIFY(editor->objectNames().contains("T"));
    QVERIFY(editor->objectNames().contains("P"));
    // Column names are fetched only on first demand and then cached in the session.
    QVERIFY(m_window->session()->cachedTableColumns("T").isEmpty());
    QCOMPARE(editor->completionCandidates("", "T"), (QStringList{"ID", "NAME"}));
    QCOMPARE(m_window->session()->cachedTableColumns("T"), (QStringList{"ID", "NAME"}));
    // The table name matches regardless of case ("t" finds T), and the prefix "N" leaves only
    // NAME.
    QCOMPARE(editor->completionCandidates("N", "t"), QStringList{"NAME"});
    // Command enabling follows the text and the selection.
    editor->setText("");
    // Find needs some text to search and copy needs a selection; both follow the editor state at
    // once.
    QVERIFY(!action("mnuFind")->isEnabled());
    editor->setText("abc");
    QVERIFY(action("mnuFindpp")->isEnabled());
    QVERIFY(!action("mnuCopy")->isEnabled());
    editor->selectAll();
    QVERIFY(action("mnuCopy")->isEnabled());
}

void TestFrmSqlEditor::parameterDialogRows() {
    TfrmParametroConsulta dialog;
    // The count must be set before the names, and BuildRows builds the row widgets from both.
    dialog.setParameterCount(2);
    dialog.setParameterNames({"A", "B"});
    dialog.BuildRows();
    // The value editors' tags go up by 200 per row in these checks (200, then 400).
    QCOMPARE(dialog.valueEditor(1)->property("tag").toInt(), 200);
    QCOMPARE(dialog.valueEditor(2)->property("tag").toInt(), 400);
    QList<QLabel*> labels = dialog.scrollContent->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 2);
    // Rows are 32 pixels apart (25, then 57); the second editor sits at 53, 4 above its label.
    QCOMPARE(labels[0]->y(), 25);
    QCOMPARE(labels[1]->y(), 57);
    QCOMPARE(dialog.valueEditor(2)->y(), 53);
    dialog.typeBox(1)->setCurrentText("INTEIRO");
    auto* integer = qobject_cast<QLineEdit*>(dialog.valueEditor(1));
    QVERIFY(integer);
    QCOMPARE(integer->text(), QString("0"));
    // Picking INTEIRO replaces the value editor with a line edit prefilled "0" and limited to 8
    // characters.
    QCOMPARE(integer->maxLength(), 8);
    dialog.typeBox(2)->setCurrentText("NUMÉRICO");
    // Going from NUMÉRICO to CARACTERE must end with a plain text editor that accepts "txt".
    dialog.typeBox(2)->setCurrentText("CARACTERE");
    qobject_cast<QLineEdit*>(dialog.valueEditor(2))->setText("txt");
    dialog.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(dialog.accepted());
    QCOMPARE(dialog.values().size(), 2);
    // The Portuguese type names shown in the drop-down map to INTEGER and STRING in the returned
    // values.
    QCOMPARE(dialog.values()[0].typeName, QString("INTEGER"));
    QCOMPARE(dialog.values()[0].parameterName, QString("A"));
    QCOMPARE(dialog.values()[1].typeName, QString("STRING"));
    QCOMPARE(dialog.values()[1].value.toString(), QString("txt"));

    // Long names are never hidden under the type drop-down: the columns move right; a name past the
    // limit is cut on the right, whole in its tooltip.
    const QString longName = "DATA_DE_INICIO_DO_PERIODO_DE_APURACAO";
    const QString hugeName = QString("X").repeated(120);
    TfrmParametroConsulta wide;
    wide.setParameterCount(3);
    wide.setParameterNames({"ID", longName, hugeName});
    wide.BuildRows();
    wide.show();
    for (int row = 1; row <= 3; ++row) {
        auto* label = wide.findChild<QLabel*>(QString("lbParametro%1").arg(row));
        // Each row has label, type box and value editor left to right with no overlap, whatever
        // the length of the name.
        QVERIFY(label->geometry().right() < wide.typeBox(row)->x());
        QVERIFY(wide.typeBox(row)->geometry().right() < wide.valueEditor(row)->x());
    }
    auto* whole = wide.findChild<QLabel*>("lbParametro2");
    QCOMPARE(whole->text(), longName);
    QVERIFY(whole->width() >= whole->fontMetrics().horizontalAdvance(longName));
    auto* cut = wide.findChild<QLabel*>("lbParametro3");
    // A 120-character name is cut with an ellipsis (U+2026), and the full name stays in the
    // tooltip.
    QVERIFY(cut->text().endsWith(QChar(0x2026)));
    QCOMPARE(cut->toolTip(), hugeName);
    // Widening the columns must not make the content wider than the dialog.
    QVERIFY(wide.scrollContent->width() <= wide.width());
    qm::test::saveScreenshot(&wide, "parameter-dialog");

    TfrmParametroConsulta other;
    other.setParameterCount(1);
    other.setParameterNames({"D"});
    other.BuildRows();
    other.typeBox(1)->setCurrentText("DATA");
    other.findChild<QPushButton*>("btnCancelar")->click();
    QVERIFY(!other.accepted());
    // Pressing OK after Cancel still yields the values. DATA maps to DATE, and parameterValue
    // turns it into an fb::Timestamp.
    other.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(other.values()[0].typeName, QString("DATE"));
    QVERIFY(parameterValue(other.values()[0]).is<fb::Timestamp>());
}

void TestFrmSqlEditor::findDialog() {
    TSynMemoEx* editor = m_window->activeEditor();
    editor->setText("select x\nSELECT ã, select");
    m_window->findChild<QAction*>("mnuFind")->trigger();
    TfrmFindDialog* dialog = TfrmFindDialog::instance();
    QVERIFY(dialog);
    // The dialog is a single instance, tied to the window's FindText1 component.
    QCOMPARE(dialog->component(), m_window->FindText1);
    dialog->edtTexto->setText("Select");
    dialog->btnProcurar->click();
    QCOMPARE(editor->selectedText(), QString("select"));
    dialog->btnProcurarProx->click();
    QCOMPARE(editor->selectedText(), QString("SELECT"));
    dialog->btnProcurarProx->click();
    dialog->btnProcurarProx->click(); // past the last: the first again
    int line, index, lineTo, indexTo;
    editor->getSelection(&line, &index, &lineTo, &indexTo);
    QCOMPARE(line, 0);
    QCOMPARE(index, 0);
    dialog->chkCaseSensitive->click();
    dialog->edtTexto->setText("Select");
    editor->setSelection(0, 0, 0, 1);
    dialog->btnProcurar->click();
    editor->getSelection(&line, &index, &lineTo, &indexTo);
    // With case matching on, "Select" occurs nowhere, so the one-character selection made above is
    // kept.
    QCOMPARE(indexTo, 1); // not found: selection unchanged
    dialog->close();
    // Closing destroys the single instance, so instance() goes back to null.
    QTRY_VERIFY(!TfrmFindDialog::instance());
}

void TestFrmSqlEditor::replaceDialog() {
    TSynMemoEx* editor = m_window->activeEditor();
    // "aa" sits at columns 0, 5 and 10, and the search text "AA" still matches it.
    editor->setText("aa x aa y aa");
    m_window->findChild<QAction*>("mnuReplace")->trigger();
    TfrmReplaceDialog* dialog = TfrmReplaceDialog::instance();
    QVERIFY(dialog);
    dialog->edtFind->setText("AA");
    dialog->edtReplace->setText("b");
    editor->setCursorPosition(0, 0);
    dialog->btnSubstituir->click(); // nothing selected: find, replace, select the next
    QCOMPARE(editor->text(), QString("b x aa y aa"));
    QCOMPARE(editor->selectedText(), QString("aa"));
    int line, index, lineTo, indexTo;
    editor->getSelection(&line, &index, &lineTo, &indexTo);
    // After the first "aa" becomes "b", the text shifts and the next "aa" is selected at column 4.
    QCOMPARE(index, 4);
    // Asked first; No does nothing.
    dialog->chkPrompt->click();
    m_answer = false;
    dialog->btnSubstituir->click();
    QCOMPARE(editor->text(), QString("b x aa y aa"));
    // With the prompt on, the question is asked, and answering No leaves the text as it was.
    QCOMPARE(m_questions, QStringList{"Substituir texto"});
    // Localizar Próxima: started, then a changed search text starts over.
    QVERIFY(dialog->started());
    dialog->btnLocalizar->click();
    editor->getSelection(&line, &index, &lineTo, &indexTo);
    // Find-next goes on from the current hit, to the "aa" at column 9.
    QCOMPARE(index, 9);
    dialog->edtFind->setText("aa");
    // Editing the search text resets the started state, so the next find starts again from the
    // top, at column 4.
    QVERIFY(!dialog->started());
    dialog->btnLocalizar->click();
    editor->getSelection(&line, &index, &lineTo, &indexTo);
    QCOMPARE(index, 4);
    // Replace all, with a replacement holding the search text.
    dialog->edtReplace->setText("aaa");
    dialog->btnSubstituirTudo->click();
    // Replacing with text that contains the search text must not loop: each "aa" becomes "aaa"
    // once, and one undo reverts the whole replacement.
    QCOMPARE(editor->text(), QString("b x aaa y aaa"));
    editor->undo();
    QCOMPARE(editor->text(), QString("b x aa y aa"));
    // Nothing to find: nothing typed in at the caret.
    dialog->edtFind->setText("zz");
    m_answer = true;
    editor->setCursorPosition(0, 0);
    dialog->btnSubstituir->click();
    // When the search text is not found, nothing is inserted at the caret.
    QCOMPARE(editor->text(), QString("b x aa y aa"));
    dialog->btnCancelar->click();
    QTRY_VERIFY(!TfrmReplaceDialog::instance());
}

void TestFrmSqlEditor::goToLine() {
    TSynMemoEx* editor = m_window->activeEditor();
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QString("-- %1").arg(i);
    editor->setText(lines.join('\n'));
    TfrmGoto dialog(editor);
    dialog.edtNumberLine->setText("abc");
    dialog.findChild<QPushButton*>("btnOk")->click();
    // A non-numeric entry shows an error and keeps the dialog open; its result stays 0.
    QCOMPARE(m_errors, QStringList{"'abc' is not a valid integer value"});
    QCOMPARE(dialog.result(), 0);
    dialog.edtNumberLine->setText("150");
    dialog.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    int line, index;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 149);
    QVERIFY(editor->firstVisibleLine() > 100 && editor->firstVisibleLine() < 149);
}

QTEST_MAIN(TestFrmSqlEditor)
#include "tst_frmsqleditor.moc"
