/*
 * Tests the script executor window TfrmScriptExecute against temporary Firebird databases. Each
 * test gets a fresh TestHost, whose selected field provides the explorer node the window connects
 * to when shown, and an Ask handler that records message texts and answers every file question
 * with m_file. runScript fires the run action and polls until isRunning turns false, since runs
 * happen off the window's thread. messages reads the error rows' texts from the log model.
 * userTables lists what each run committed, after the window's connection has been ended. The
 * tests cover error rows and their lines, runs of a selection, reentry and stopping, the
 * connection choice, the edit commands and dialogs, and the character sets used for opening and
 * saving.
 */
#include "sqltools/TfrmGoto.h"
#include "sqltools/TfrmReplaceDialog.h"
#include "sqltools/TfrmScriptExecute.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace qm::sqltools;
using qm::test::TestDb;

namespace {

// Lists the names of the non-system tables, trimmed and sorted, using its own connection to the
// given database.
QStringList userTables(const QString& database) {
    return qm::test::queryRows(
        database,
        QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
}

// Connects to the test database's path as SYSDBA, leaving every other field empty.
qm::core::ConnectionValues connectionOf(const TestDb& db) {
    return {db.path(), {}, QStringLiteral("SYSDBA"), {}, {}, {}};
}

// The explorer node a test selects: a database record of the test database.
qm::core::TItemKind recordOf(const TestDb& db) {
    // A node of the database kind with the path and user, which the window reads to connect when
    // it shows.
    qm::core::TItemKind r;
    r.Kind = qm::core::kind::Banco;
    r.DatabaseName = db.path();
    r.UserName = QStringLiteral("SYSDBA");
    return r;
}

// Runs the window's script (F9) and waits until the run has ended.
void runScript(TfrmScriptExecute& window) {
    // Triggering the action starts the run and returns at once. The wait polls for up to 60
    // seconds, and a timeout fails the test and returns from it.
    window.SpTBXItem1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
}

// Column 3 holds each error row's message text, under the header "Mensagem"; column 0 holds the
// line.
QStringList messages(const QStandardItemModel* model) {
    QStringList list;
    for (int r = 0; r < model->rowCount(); ++r)
        list << model->item(r, 3)->text();
    return list;
}

} // namespace

// The script executor window: running whole scripts and selections, the error rows, its connection.
class TestFrmScriptExecute : public QObject {
    Q_OBJECT

    QStringList m_messages;
    QString m_file; // the file the open and save questions answer
    // A new host for each test, so a node selected in one test never reaches the next.
    std::unique_ptr<qm::test::TestHost> m_host;

private slots:
    // Resets the recorded messages and the file answer before every test.
    void init() {
        m_messages.clear();
        m_file.clear();
        m_host = std::make_unique<qm::test::TestHost>();
        // Records only Message requests. Every request, file questions included, is answered with
        // m_file, and an empty m_file is taken as a cancelled dialog.
        qm::widgets::Ask::setHandler([this](const qm::widgets::Ask::Request& r) {
            qm::widgets::Ask::Answer a;
            if (r.kind == qm::widgets::Ask::Kind::Message)
                m_messages << r.text;
            a.file = m_file;
            return a;
        });
    }
    // Removes the handler before the host goes, so no later code calls a lambda holding this test
    // object.
    void cleanup() {
        qm::widgets::Ask::setHandler({});
        m_host.reset();
    }

    // Running an empty editor shows no message, adds no row and leaves the title as it was.
    void emptyEditorDoesNothing() {
        TfrmScriptExecute window;
        window.show();
        runScript(window);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(window.jvScript->rowCount(), 0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Executor de Script"));
    }

    // The selected node's database is used when the window shows; failing statements become rows with
    // the line where they start; the rest is committed.
    void runWithErrors() {
        TestDb db;
        db.exec({"CREATE TABLE EXISTING (A INT)"});
        db.detach();
        // The window takes this node when it is shown, as the connection check after show()
        // confirms.
        m_host->selected = recordOf(db);
        TfrmScriptExecute window;
        QString titleWhileRunning;
        // Runs before each statement, so it catches the window title while the run is in progress.
        window.executor().engine().OnBeforeStatementExecute = [&](int) {
            titleWhileRunning = window.windowTitle();
        };
        window.show();
        QVERIFY(window.executor().isConnected());
        QVERIFY(window.synSQL->objectNames().contains(QStringLiteral("EXISTING")));
        QVERIFY(window.synSQL->objectNames().contains(QStringLiteral("RDB$DATABASE")));
        // The script's lines, counted from 1: 1 creates A, 3 fails because EXISTING exists, 4
        // creates B, 5 is the unknown FROB and 6 fails on A again.
        window.setScript(QStringLiteral("CREATE TABLE A (X INT);\n\nCREATE TABLE EXISTING (B INT);\n"
                                        "CREATE TABLE B (X INT);\nFROB;\nCREATE TABLE A (Y INT);"));
        runScript(window);
        QCOMPARE(m_messages, QStringList{"Script executado com erros!"});
        QCOMPARE(titleWhileRunning, QStringLiteral("Executor de Script - [EXECUTANDO SCRIPT]"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Executor de Script"));
        QVERIFY(window.errorFlag());
        QCOMPARE(window.jvScript->rowCount(), 3);
        const QStringList rows = messages(window.jvScript);
        // The unknown statement is listed first, ahead of the two execution errors that follow in
        // script order.
        QCOMPARE(rows[0], QStringLiteral("Line:5 Pos:1: Unknown statement: FROB"));
        QVERIFY2(rows[1].contains(QLatin1String("EXISTING")), qPrintable(rows[1]));
        QVERIFY2(rows[2].contains(QLatin1String("Table A already exists")), qPrintable(rows[2]));
        // Column 0 gives the line where the failing statement starts: 3 for EXISTING and 6 for the
        // second CREATE TABLE A.
        QCOMPARE(window.jvScript->item(1, 0)->text(), QStringLiteral("3"));
        QCOMPARE(window.jvScript->item(2, 0)->text(), QStringLiteral("6"));
        QCOMPARE(window.cxGrid1->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Mensagem"));

        // A double click on an error row puts the cursor on the failing statement.
        window.cxGrid1->setCurrentIndex(window.jvScript->index(2, 3));
        emit window.cxGrid1->doubleClicked(window.jvScript->index(2, 3));
        int line = 0, index = 0;
        window.synSQL->getCursorPosition(&line, &index);
        QCOMPARE(line, 5);

        // A second run that succeeds empties the log.
        m_messages.clear();
        window.setScript(QStringLiteral("DROP TABLE B;"));
        // After this success the log is empty. Only A and EXISTING remain, because B was created
        // in the first run and dropped here.
        runScript(window);
        QCOMPARE(m_messages, QStringList{"Script executado com sucesso!"});
        QCOMPARE(window.jvScript->rowCount(), 0);
        // Ends the window's connection before userTables opens the database with its own.
        window.executor().disconnect();
        QCOMPARE(userTables(db.path()), (QStringList{"A", "EXISTING"}));
    }

    void selectionRunsAlone() {
        TestDb db;
        db.detach();
        TfrmScriptExecute window;
        window.openWithTarget(QStringLiteral("CREATE TABLE A (X INT);\nCREATE TABLE B (X INT);\nBAD;\n"
                                             "CREATE TABLE C (X INT);"),
                              connectionOf(db));
        window.synSQL->setSelection(1, 0, 2, 4); // "CREATE TABLE B (X INT);\nBAD;"
        runScript(window);
        QCOMPARE(m_messages, QStringList{"Script executado com erros!"});
        QCOMPARE(messages(window.jvScript), QStringList{"Line:2 Pos:1: Unknown statement: BAD"});
        QCOMPARE(window.jvScript->item(0, 0)->text(), QStringLiteral("3")); // its line in the editor
        window.executor().disconnect();
        // Only B exists: A and C lay outside the selection and were never run.
        QCOMPARE(userTables(db.path()), QStringList{"B"});
    }

    // Ctrl+A, then a statement typed over the selection, then F9: exactly that statement runs.
    void typedOverSelectionRuns() {
        TestDb db;
        db.detach();
        TfrmScriptExecute window;
        window.openWithTarget(QStringLiteral("CREATE TABLE OLD_ONE (X INT);"), connectionOf(db));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.synSQL->setFocus();
        // Ctrl+A selects the whole script, so the typed text replaces it, and F9 pressed in the
        // editor runs what is there.
        QTest::keyClick(window.synSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.synSQL, QStringLiteral("CREATE TABLE TYPED (X INT);"));
        QTest::keyClick(window.synSQL, Qt::Key_F9);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
        QCOMPARE(m_messages, QStringList{"Script executado com sucesso!"});
        window.executor().disconnect();
        QCOMPARE(userTables(db.path()), QStringList{"TYPED"});
    }

    // A script (or selection) without a statement runs nothing and is no success.
    void nothingToRunIsNoSuccess_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("blanks") << QStringLiteral("  \n\t\n") << false;
        QTest::newRow("comments") << QStringLiteral("-- nothing here\n/* nor here */\n") << false;
        // Only with this row is all the text selected, so a selection made only of terminators is
        // covered too.
        QTest::newRow("terminators") << QStringLiteral(";\n ; ;") << true;
    }
    void nothingToRunIsNoSuccess() {
        QFETCH(QString, script);
        QFETCH(bool, selectAll);
        TestDb db;
        db.detach();
        TfrmScriptExecute window;
        window.openWithTarget(script, connectionOf(db));
        window.show();
        if (selectAll)
            window.synSQL->selectAll(true);
        runScript(window);
        // Neither the success message nor the error message appears when no statement ran.
        QCOMPARE(m_messages, QStringList{});
        QCOMPARE(window.jvScript->rowCount(), 0);
    }

    // A new window takes the typing in its script at once.
    void focusInTheScriptOnOpen() {
        TfrmScriptExecute window;
        window.resize(800, 560);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus may arrive after the window becomes active, so this is polled until the editor has
        // it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.synSQL));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SELECT 1"));
        QCOMPARE(window.synSQL->text(), QStringLiteral("SELECT 1"));
        qm::test::saveScreenshot(&window, QStringLiteral("scriptexecutor-new"));
    }

    // Ctrl+F, Ctrl+R and Ctrl+G open the SQL editor's search, replace and go-to dialogs on the script.
    void findReplaceAndGoToDialogs() {
        TfrmScriptExecute window;
        window.resize(800, 560);
        window.show();
        window.setScript(QStringLiteral("select a;\nSELECT b;\nselect c;\n-- 4\n-- 5"));
        window.mnuFind->trigger();
        // The find dialog is a single instance that the menu command creates; its component is
        // FindText1, which is bound to the script editor.
        TfrmFindDialog* find = TfrmFindDialog::instance();
        QVERIFY(find);
        QCOMPARE(find->component(), window.FindText1);
        QCOMPARE(find->component()->SynMemo(), window.synSQL);
        find->edtTexto->setText(QStringLiteral("Select"));
        find->btnProcurar->click();
        find->btnProcurarProx->click(); // search next, without regard to case
        int line = 0, index = 0, lineTo = 0, indexTo = 0;
        window.synSQL->getSelection(&line, &index, &lineTo, &indexTo);
        QCOMPARE(line, 1);
        qm::test::saveScreenshot(find, QStringLiteral("scriptexecutor-find"));
        find->close();
        // Closing the dialog ends the single instance; the wait lasts until instance() returns
        // null.
        QTRY_VERIFY(!TfrmFindDialog::instance());

        window.mnuReplace->trigger();
        TfrmReplaceDialog* replace = TfrmReplaceDialog::instance();
        QVERIFY(replace);
        QCOMPARE(replace->component(), window.ReplaceText1);
        replace->edtFind->setText(QStringLiteral("select"));
        replace->edtReplace->setText(QStringLiteral("SELECT"));
        // With the prompt on, the Ask handler does not set yes in its answer, so the replacement
        // is declined and the first line stays lowercase.
        replace->chkPrompt->click(); // asks before each replacement: answered No
        replace->btnSubstituir->click();
        QVERIFY(window.synSQL->text().startsWith(QStringLiteral("select a;")));
        replace->chkPrompt->click();
        // With the prompt off, replacing all turns both lowercase "select" into "SELECT".
        replace->btnSubstituirTudo->click();
        QCOMPARE(window.synSQL->text(), QStringLiteral("SELECT a;\nSELECT b;\nSELECT c;\n-- 4\n-- 5"));
        qm::test::saveScreenshot(replace, QStringLiteral("scriptexecutor-replace"));
        replace->btnCancelar->click();
        QTRY_VERIFY(!TfrmReplaceDialog::instance());

        QString title;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* go = qobject_cast<TfrmGoto*>(QApplication::activeModalWidget())) {
                answer.stop();
                title = go->windowTitle();
                go->edtNumberLine->setText(QStringLiteral("4"));
                go->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            }
        });
        answer.start();
        window.mnuGoto->trigger();
        QCOMPARE(title, QStringLiteral("Ir para"));
        window.synSQL->getCursorPosition(&line, &index);
        QCOMPARE(line, 3);
    }

    // Opened by the comparer while another database is selected: the comparer's target wins.
    void handedTargetWins() {
        TestDb selected(QStringLiteral("selected.fdb"));
        TestDb target(QStringLiteral("target.fdb"));
        selected.detach();
        target.detach();
        m_host->selected = recordOf(selected);
        TfrmScriptExecute window;
        window.openWithTarget(QStringLiteral("CREATE TABLE DIFF (X INT);"), connectionOf(target));
        window.show();
        // A target handed to openWithTarget is used even though the host has another node
        // selected.
        QCOMPARE(window.executor().database(), target.path());
        runScript(window);
        QCOMPARE(m_messages, QStringList{"Script executado com sucesso!"});
        window.executor().disconnect();
        QCOMPARE(userTables(target.path()), QStringList{"DIFF"});
        // The selected database gets no table, so nothing ran against it.
        QCOMPARE(userTables(selected.path()), QStringList{});
    }

    // A script whose verification failed arrives with a warning: the banner shows it; others have none.
    void verificationWarningBanner_data() {
        QTest::addColumn<QString>("warning");
        QTest::newRow("verified") << QString();
        QTest::newRow("failed") << QStringLiteral("1 erro(s) em 3 instrução(ões) executada(s)");
    }
    void verificationWarningBanner() {
        QFETCH(QString, warning);
        qm::shell::OpenRequest request;
        request.text = QStringLiteral("ALTER TABLE T ADD C INTEGER;");
        request.warning = warning;
        // Builds the window the way the program's open request does, through the first
        // registration; opened owns it.
        std::unique_ptr<QWidget> opened(TfrmScriptExecute::registrations().at(0).create(request));
        auto* window = qobject_cast<TfrmScriptExecute*>(opened.get());
        QVERIFY(window);
        window->show();
        // The banner is visible only when a warning came with the request. The details label shows
        // the warning as given, and the lead text is the same either way.
        QCOMPARE(window->pnlVerifyWarning->isVisible(), !warning.isEmpty());
        QCOMPARE(window->lblVerifyDetails->text(), warning);
        QVERIFY(window->lblVerifyWarning->text().startsWith(QStringLiteral("Atenção: a verificação")));
        QCOMPARE(window->synSQL->text(), request.text);
    }

    // A run works off the window's thread: F9 is ignored while it runs; closing (or the stop command)
    // stops the script before its next statement, and the window closes when the run has ended.
    void runIsNotReentered() {
        TestDb db;
        db.detach();
        TfrmScriptExecute window;
        // A statement that takes a while: a count over a large cross join of system tables.
        const QString slow = QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B, RDB$TYPES C;\n");
        window.openWithTarget(QStringLiteral("CREATE TABLE A (X INT);\nCREATE TABLE B (X INT);"),
                              connectionOf(db));
        window.show();
        // Atomic because the callback runs on the worker thread while this thread polls the count.
        std::atomic_int started = 0;
        window.executor().engine().OnBeforeStatementExecute = [&](int) { ++started; };
        window.SpTBXItem1->trigger();
        // Just after the trigger the run is already under way: stop is enabled and run is
        // disabled.
        QVERIFY(window.isRunning());
        QVERIFY(window.SpTBXItemStop->isEnabled());
        QVERIFY(!window.SpTBXItem1->isEnabled());
        // Calling the run handler directly while a run goes on starts nothing, so the second run
        // reports one message and the tables are only A and B.
        window.SpTBXItem1Click(); // ignored while the run goes on
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
        QCOMPARE(m_messages, QStringList{"Script executado com sucesso!"});
        QVERIFY(window.SpTBXItem1->isEnabled());
        QVERIFY(!window.SpTBXItemStop->isEnabled());
        QCOMPARE(userTables(db.path()), (QStringList{"A", "B"}));

        m_messages.clear();
        started = 0;
        window.setScript(QStringLiteral("CREATE TABLE C (X INT);\n") + slow +
                         QStringLiteral("CREATE TABLE D (X INT);"));
        window.SpTBXItem1->trigger();
        // A count of two means the second statement, the slow one, has started.
        QTRY_VERIFY(started >= 2); // the slow statement runs
        // close() is refused while the run goes on but asks it to stop. The window then hides by
        // itself once the run ends.
        QVERIFY(!window.close());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 60000); // closed once the run had ended
        QCOMPARE(m_messages, QStringList{"Script executado com erros!"});
        QCOMPARE(
            messages(window.jvScript),
            QStringList{"Script interrupted at line 3: the statements from there on were not executed."});
        window.executor().disconnect();
        QCOMPARE(userTables(db.path()), (QStringList{"A", "B", "C"}));
    }

    // Without a connection every statement reports the engine's connection error.
    void noConnection() {
        TfrmScriptExecute window;
        window.show();
        window.setScript(QStringLiteral("CREATE TABLE A (X INT);\nCREATE TABLE B (X INT);"));
        runScript(window);
        // With no connection, each of the two statements gives its own row with the engine's
        // message.
        QCOMPARE(messages(window.jvScript),
                 (QStringList{"Disconnected from database...", "Disconnected from database..."}));
        QCOMPARE(m_messages, QStringList{"Script executado com erros!"});
    }

    void commandEnabling() {
        TfrmScriptExecute window;
        window.show();
        // With the clipboard empty, Paste must start out disabled.
        QApplication::clipboard()->clear();
        QVERIFY(!window.mnuSelectAll->isEnabled());
        QVERIFY(!window.mnuFindpp->isEnabled());
        QVERIFY(!window.mnuCopy->isEnabled());
        QVERIFY(!window.mnuPaste->isEnabled());
        window.setScript(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        QVERIFY(window.mnuSelectAll->isEnabled());
        QVERIFY(window.mnuGotopp->isEnabled());
        // Cut needs a selection, and setting the script selects nothing.
        QVERIFY(!window.mnuCutpp->isEnabled());
        window.mnuSelectAll->trigger();
        QVERIFY(window.mnuCopy->isEnabled());
        window.mnuCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        // Paste becomes enabled once the clipboard holds text.
        QVERIFY(window.mnuPaste->isEnabled());
    }

    // Files are read and written in the character set their SET NAMES names; a file that is not text in
    // its set is refused with the line, and the text in the editor stays. A script opened from a file
    // finds the files it names with INPUT beside it; queries and isql display settings run.
    void charsetsAndIsqlScripts() {
        const auto dir = qm::test::makeTempDir();
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir->filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // Declares ISO8859_1, so its single-byte accented character reads back as "café". It also
        // includes more.sql with INPUT and sets an isql display option before a query.
        write(QStringLiteral("latin.sql"),
              "SET NAMES ISO8859_1;\nSET LIST ON;\nINSERT INTO T VALUES ('caf\xE9');\nINPUT more.sql;\n"
              "SELECT * FROM T;\n");
        // Found beside latin.sql. It has no SET NAMES, its bytes are not valid UTF-8, and its row
        // still reads back as "maçã".
        write(QStringLiteral("more.sql"), "INSERT INTO T VALUES ('ma\xE7\xE3');\n");
        write(QStringLiteral("broken.sql"), "INSERT INTO T VALUES ('a');\nINSERT INTO T VALUES ('\xE9');\n");
        // chosen is a reference to m_file, so assigning it changes what the Ask handler answers to
        // the next file question.
        QString& chosen = m_file;
        TestDb db;
        db.exec({"CREATE TABLE T (S VARCHAR(10))"});
        db.detach();
        TfrmScriptExecute window;
        window.openWithTarget(QString(), connectionOf(db));
        chosen = dir->filePath(QStringLiteral("latin.sql"));
        // Opening through the Ask answer loads the file into the editor, decoded in the set its
        // SET NAMES declares.
        window.mnuOpen->trigger();
        QVERIFY(window.synSQL->text().contains(QStringLiteral("'café'")));
        runScript(window);
        QCOMPARE(m_messages, QStringList{"Script executado com sucesso!"});

        m_messages.clear();
        chosen = dir->filePath(QStringLiteral("broken.sql"));
        window.mnuOpen->trigger();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(QLatin1String("Line:2 Pos:24: the script is not valid UTF-8")),
                 qPrintable(m_messages[0]));
        // The refused file leaves the editor holding the text of latin.sql.
        QVERIFY(window.synSQL->text().contains(QStringLiteral("'café'")));

        // Saved back in its set, byte for byte.
        chosen = dir->filePath(QStringLiteral("copy.sql"));
        // The editor still holds latin.sql with its ISO8859_1 SET NAMES, so the saved copy must be
        // byte-identical to that file.
        window.mnuSave->trigger();
        QFile original(dir->filePath(QStringLiteral("latin.sql")));
        QFile copy(chosen);
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());
        window.executor().disconnect();
        // Both rows come from the two files, the included one among them.
        QCOMPARE(qm::test::queryRows(db.path(), QStringLiteral("SELECT S FROM T ORDER BY S")),
                 (QStringList{"café", "maçã"}));
    }

    void openAndSave() {
        const auto dir = qm::test::makeTempDir();
        const QString path = dir->filePath(QStringLiteral("s.sql"));
        m_file = path;
        TfrmScriptExecute window;
        window.setScript(QStringLiteral("INSERT INTO T VALUES ('ação');\n"));
        // A script without SET NAMES is saved as UTF-8.
        window.mnuSave->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("INSERT INTO T VALUES ('ação');\n"));
        window.setScript(QString());
        // The context menu's Open loads the same file as the main menu's Open.
        window.mnuOpenpp->trigger();
        QCOMPARE(window.synSQL->text(), QStringLiteral("INSERT INTO T VALUES ('ação');\n"));
        m_file.clear(); // cancelled
        // With m_file empty the open is taken as cancelled, and the editor keeps its text.
        window.mnuOpen->trigger();
        QCOMPARE(window.synSQL->text(), QStringLiteral("INSERT INTO T VALUES ('ação');\n"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed for
// the Q_OBJECT class declared in this file.
QTEST_MAIN(TestFrmScriptExecute)
#include "tst_frmscriptexecute.moc"
