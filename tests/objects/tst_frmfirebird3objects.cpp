// The windows of the Firebird 3 objects on a database holding every such kind: functions and packages
// shown, edited, saved and read back, a refused save, unsaved edits across activation and closing, a
// function run, database and DDL triggers with their events, the new-object templates, and the explorer
// with its two new categories.
#include "app/ProgramWindows.h"
#include "comparer/IsqlOracle.h"
#include "core/DatabaseConnection.h"
#include "core/GridDataset.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "objects/TfrmCreateBaseWnd.h"
#include "objects/TfrmFunctionWnd.h"
#include "objects/TfrmPackageWnd.h"
#include "objects/TfrmParametroProc.h"
#include "objects/TfrmTriggersWnd.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

// Returns the texts of one column. An empty cell gives an empty string, so the list always has one
// entry per row.
QStringList column(QTableWidget* grid, int c) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return texts;
}

// Delivers a WindowActivate event synchronously, without a window manager. It is used to check
// that the window's activation handling leaves unsaved edits alone.
void activate(QWidget* w) {
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(w, &event);
}

// The spy is attached before isRunning is checked, so a finish signalled from then on is recorded.
// A window that is not running counts as done at once. Otherwise the test waits up to 60 seconds.
bool waitForRun(TfrmFunctionWnd& w) {
    QSignalSpy finished(&w, &TfrmFunctionWnd::runFinished);
    return w.isRunning() ? finished.wait(60000) : true;
}

} // namespace

class TestFrmFirebird3Objects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void functionWindowShowsTheFunction();
    void functionEditIsSavedAndReadBack();
    void functionRuns();
    void packageWindowShowsAndSaves();
    void databaseAndDdlTriggers();
    void newDatabaseAndDdlTriggers_data();
    void newDatabaseAndDdlTriggers();
    void newFunctionAndPackage();
    void explorerCategories();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // initTestCase builds m_template once with isql. init copies it to a fresh m_path for each
    // test, and cleanup deletes that copy.
    QString m_template; // the fixture database, built once
    QString m_path;
    std::shared_ptr<core::DatabaseConnection> m_connection;
    // Each DDL text the windows hand to the runner, stored as "text | caption | split" or "text |
    // caption | whole", so tests can check the exact statement and how it was run.
    QStringList m_ran;
    // Collects every Ask prompt text and every error returned by ddl::runAndCommit, so tests can
    // check server messages.
    QStringList m_asked;
    // Queued replies for Ask, taken front first. When the queue is empty, every question is
    // answered yes.
    QList<bool> m_answers;
    // When true, the runner reports failure without running the text.
    bool m_refuse = false;
    // Builds the explorer record a window opens from, pointing at this test's copy and connection.
    // OwnerSerial 7 is what makes host.changedCategories read "Automatismos|7".
    TItemKind record(const QString& kind, const QString& name) const {
        TItemKind r;
        r.Kind = kind;
        r.ObjectName = name;
        r.DatabaseName = m_path;
        r.ConnectionName = "Teste";
        r.UserName = "SYSDBA";
        r.Database = m_connection;
        r.OwnerSerial = 7;
        return r;
    }
    // Queries the current copy by its path, independently of m_connection.
    QStringList rows(const QString& sql) { return test::queryRows(m_path, sql); }
};

// Creates the UTF8 template and runs the fixture script fb3.sql into it. Any error text fails the
// whole suite.
void TestFrmFirebird3Objects::initTestCase() {
    m_dir = test::makeTempDir();
    m_template = m_dir->filePath("fb3.fdb");
    QString error = test::isqlCreateDatabase(m_template, "UTF8");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = test::runIsql({"-q", "-b", "-ch", "UTF8", "-user", "SYSDBA", "-i",
                           QStringLiteral(QM_SOURCE_DIR "/tests/objects/fixtures/fb3.sql"), m_template},
                          {});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestFrmFirebird3Objects::init() {
    // The static counter gives each test its own file, copy1.fdb, copy2.fdb and so on, copied from
    // the template.
    static int n = 0;
    m_path = m_dir->filePath(QStringLiteral("copy%1.fdb").arg(++n));
    QVERIFY(QFile::copy(m_template, m_path));
    m_connection =
        std::make_shared<core::DatabaseConnection>(core::ConnectionValues{m_path, {}, "SYSDBA", {}, {}, {}});
    m_connection->connect();
    m_ran.clear();
    m_asked.clear();
    m_answers.clear();
    m_refuse = false;
    // Records each question and answers from m_answers in order, or yes when the queue is empty.
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_asked << r.text;
        widgets::Ask::Answer a;
        a.yes = m_answers.isEmpty() ? true : m_answers.takeFirst();
        return a;
    });
    // Every DDL the windows save passes through here. It is recorded first, then refused if
    // m_refuse is set, otherwise run and committed on the copy. A server error is appended to
    // m_asked.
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

// Puts back the default Ask handler and DDL runner, then releases the connection before the copy
// is removed.
void TestFrmFirebird3Objects::cleanup() {
    widgets::Ask::setHandler({});
    ddl::setDdlRunner({});
    m_connection.reset();
    QFile::remove(m_path);
}

void TestFrmFirebird3Objects::functionWindowShowsTheFunction() {
    TfrmFunctionWnd w(record(core::kind::Funcoes, "F_NOME"));
    w.resize(900, 600);
    w.show();
    QVERIFY(w.definition().found);
    // Column 0 holds the argument names and column 1 their types. A default value is shown after
    // "=", and a column-typed argument keeps TYPE OF COLUMN.
    QCOMPARE(column(w.grdArgumentos, 0), (QStringList{"ID", "PREFIXO"}));
    QCOMPARE(column(w.grdArgumentos, 1),
             (QStringList{"TYPE OF COLUMN CLIENTES.ID NOT NULL", "VARCHAR(10) = 'Sr. '"}));
    // The return label carries the character set, the collation and DETERMINISTIC.
    QCOMPARE(w.lblRetorno->text(),
             "Retorna: VARCHAR(60) CHARACTER SET WIN1252 COLLATE WIN_PTBR DETERMINISTIC");
    QVERIFY(w.synDDL->text().trimmed().startsWith("DECLARE VARIABLE N VARCHAR(40)"));
    const QString ddl = w.synDDLCreate->text();
    // The generated header uses \r\n line breaks. The body that follows keeps the \n breaks it was
    // stored with, as the endsWith check shows ("\nEND^").
    QVERIFY2(
        ddl.contains("CREATE OR ALTER FUNCTION F_NOME (\r\n    ID TYPE OF COLUMN CLIENTES.ID NOT NULL,\r\n"
                     "    PREFIXO VARCHAR(10) = 'Sr. ')\r\n"
                     "RETURNS VARCHAR(60) CHARACTER SET WIN1252 COLLATE WIN_PTBR\r\nDETERMINISTIC\r\nAS\r\n"),
        qPrintable(ddl));
    QVERIFY(ddl.endsWith("-- o nome com o prefixo\nEND^\r\n\r\nSET TERM ; ^"));
    // The dependencies grid lists the table in column 0 and the columns used, comma-joined, in
    // column 1.
    QCOMPARE(column(w.grdDependencias, 0), QStringList{"CLIENTES"});
    QCOMPARE(column(w.grdDependencias, 1), QStringList{"ID,NOME"});
    QVERIFY(!w.hasUnsavedEdits());
    test::saveScreenshot(&w, "functionwnd_edit");
    w.pgcFuncao->setCurrentIndex(1);
    test::saveScreenshot(&w, "functionwnd_dependencies");
    w.pgcFuncao->setCurrentIndex(2);
    test::saveScreenshot(&w, "functionwnd_ddl");

    // A domain as the return type; no arguments: no brackets.
    TfrmFunctionWnd a(record(core::kind::Funcoes, "F_ATIVO"));
    a.show();
    // A domain used as the return type is shown by its name alone.
    QCOMPARE(a.lblRetorno->text(), "Retorna: D_ATIVO");
    QCOMPARE(column(a.grdArgumentos, 1), QStringList{"D_VALOR"});
    TfrmFunctionWnd s(record(core::kind::Funcoes, "F_SEM_ARGUMENTOS"));
    s.show();
    // With no arguments, the grid is empty and the CREATE line has no brackets after the name.
    QCOMPARE(s.grdArgumentos->rowCount(), 0);
    QVERIFY(s.synDDLCreate->text().contains(
        "CREATE OR ALTER FUNCTION F_SEM_ARGUMENTOS\r\nRETURNS BOOLEAN\r\nAS"));
}

void TestFrmFirebird3Objects::functionEditIsSavedAndReadBack() {
    TfrmFunctionWnd w(record(core::kind::Funcoes, "F_DOBRO"));
    w.show();
    w.synDDL->setText("BEGIN\n  RETURN X * 3; -- triplo\nEND");
    QVERIFY(w.hasUnsavedEdits());
    // Activation never replaces unsaved edits.
    activate(&w);
    QCOMPARE(w.synDDL->text(), "BEGIN\n  RETURN X * 3; -- triplo\nEND");
    // Saving sends an ALTER FUNCTION built from the argument grid and the return type, followed by
    // the edited body, run whole. Afterwards, F_DOBRO(5) gives 5 × 3 = 15.
    QVERIFY(w.SaveFunction());
    QCOMPARE(m_ran.last(),
             QStringLiteral("ALTER FUNCTION F_DOBRO (\r\n    X INTEGER)\r\nRETURNS INTEGER\r\nAS\r\n"
                            "BEGIN\n  RETURN X * 3; -- triplo\nEND | EDITAR FUNÇÃO F_DOBRO | whole"));
    QVERIFY(!w.hasUnsavedEdits());
    QCOMPARE(rows("SELECT F_DOBRO(5) FROM RDB$DATABASE"), QStringList{"15"});
    // The comment on the function stays.
    QCOMPARE(rows("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(20)) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = "
                  "'F_DOBRO'"),
             QStringList{"O dobro"});

    // The server refuses: the window keeps the text.
    const QString typed = "BEGIN\n  RETURN NO_SUCH_THING;\nEND";
    w.synDDL->setText(typed);
    // The runner's error text ends up in m_asked. A refused save keeps both the typed text and the
    // unsaved flag.
    QVERIFY(!w.SaveFunction());
    QVERIFY(m_asked.last().contains("NO_SUCH_THING"));
    QCOMPARE(w.synDDL->text(), typed);
    QVERIFY(w.hasUnsavedEdits());
    // Closing asks; "no" keeps the window open.
    m_answers = {false};
    QVERIFY(!w.close());
    m_answers = {true};
    QVERIFY(w.close());
}

void TestFrmFirebird3Objects::functionRuns() {
    TfrmFunctionWnd s(record(core::kind::Funcoes, "F_SEM_ARGUMENTOS"));
    s.resize(900, 600);
    s.show();
    // F_SEM_ARGUMENTOS has no arguments, so no parameter dialog opens and the run starts directly.
    s.ExecuteFunction(); // no arguments: no dialog
    QVERIFY(waitForRun(s));
    QCOMPARE(s.lastStatement(), "SELECT F_SEM_ARGUMENTOS() FROM RDB$DATABASE");
    QCOMPARE(s.cxGrid4->dataset()->rowCount(), 1);
    // The boolean result is lowercased, so the check does not depend on the case of its text.
    QCOMPARE(s.cxGrid4->dataset()->value(0, 0).toString().toLower(), "true");

    // The dialog asks for the arguments; the value comes back in the grid.
    TfrmFunctionWnd w(record(core::kind::Funcoes, "F_DOBRO"));
    w.resize(900, 600);
    w.show();
    // Queued before ExecuteFunction, this fires inside the parameter dialog's event loop. It finds
    // the TfrmParametroProc among the top-level widgets, types 21 into its first input and clicks
    // SpTBXButton1.
    QTimer::singleShot(0, this, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmParametroProc*>(top)) {
                qobject_cast<QLineEdit*>(d->inputs().first())->setText("21");
                d->SpTBXButton1->click();
            }
    });
    w.ExecuteFunction();
    QVERIFY(waitForRun(w));
    // The argument goes in quoted on its own line as '21', and the server converts it: 21 × 2 =
    // 42. The window then shows the results tab, index 3.
    QCOMPARE(w.lastStatement(), "SELECT F_DOBRO(\r\n'21') FROM RDB$DATABASE");
    QCOMPARE(w.cxGrid4->dataset()->value(0, 0).toString(), "42");
    QCOMPARE(w.pgcFuncao->currentIndex(), 3);
    test::saveScreenshot(&w, "functionwnd_results");
    // A failing run reports the server's error.
    w.runStatement("SELECT F_DOBRO(1 / 0) FROM RDB$DATABASE");
    QVERIFY(waitForRun(w));
    // The check accepts either wording of the server's division error.
    QVERIFY(m_asked.last().contains("divide", Qt::CaseInsensitive) || m_asked.last().contains("zero"));
}

void TestFrmFirebird3Objects::packageWindowShowsAndSaves() {
    TfrmPackageWnd w(record(core::kind::Pacotes, "PK_VENDAS"));
    w.resize(900, 600);
    w.show();
    QVERIFY(w.definition().found);
    QVERIFY(w.synHeader->text().contains("FUNCTION F_TOTAL RETURNS NUMERIC(18,2);"));
    QVERIFY(w.synBody->text().contains("FUNCTION F_PRIVADA (X INTEGER)"));
    // Members are listed with procedures first and then functions by name. F_PRIVADA is defined
    // only in the body, so it is marked private.
    QCOMPARE(column(w.grdMembros, 0), (QStringList{"P_LISTA", "F_PRIVADA", "F_TOTAL"}));
    QCOMPARE(column(w.grdMembros, 1), (QStringList{"Procedimento", "Função", "Função"}));
    QCOMPARE(column(w.grdMembros, 2), (QStringList{"Público", "Privado", "Público"}));
    QVERIFY(w.lblCorpoInvalido->isHidden());
    QVERIFY(!w.hasUnsavedEdits());
    test::saveScreenshot(&w, "packagewnd_header");
    w.pgcPacote->setCurrentIndex(1);
    test::saveScreenshot(&w, "packagewnd_body");
    w.pgcPacote->setCurrentIndex(2);
    test::saveScreenshot(&w, "packagewnd_members");
    w.pgcPacote->setCurrentIndex(3);
    // The generated DDL uses SET TERM ^, then CREATE OR ALTER PACKAGE for the header and RECREATE
    // PACKAGE BODY for the body.
    QVERIFY(
        w.synDDLCreate->text().startsWith("SET TERM ^ ;\r\n\r\nCREATE OR ALTER PACKAGE PK_VENDAS AS\r\n"));
    QVERIFY(w.synDDLCreate->text().contains("^\r\n\r\nRECREATE PACKAGE BODY PK_VENDAS AS\r\n"));
    test::saveScreenshot(&w, "packagewnd_ddl");

    // A new function in header and body is saved and read back; the package's procedure still runs.
    QString header = w.synHeader->text();
    header.replace("FUNCTION F_TOTAL RETURNS NUMERIC(18,2);",
                   "FUNCTION F_TOTAL RETURNS NUMERIC(18,2);\n  FUNCTION F_DEZ RETURNS INTEGER;");
    QString body = w.synBody->text();
    // Replaces the body's final END, allowing trailing whitespace, with the definition of F_DEZ
    // followed by END. This matches the declaration added to the header.
    body.replace(QRegularExpression("END\\s*$"),
                 "  FUNCTION F_DEZ RETURNS INTEGER AS BEGIN RETURN 10; END\nEND");
    w.synHeader->setText(header);
    w.synBody->setText(body);
    QVERIFY(w.hasUnsavedEdits());
    activate(&w);
    QCOMPARE(w.synHeader->text(), header);
    // A package save starts with ALTER PACKAGE and is run as a split script, unlike a function
    // save, which is run whole.
    QVERIFY(w.SavePackage());
    QVERIFY(m_ran.last().startsWith("SET TERM ^ ;\r\n\r\nALTER PACKAGE PK_VENDAS AS\r\n"));
    QVERIFY(m_ran.last().endsWith(" | EDITAR PACOTE PK_VENDAS | split"));
    QVERIFY(!w.hasUnsavedEdits());
    QCOMPARE(rows("SELECT PK_VENDAS.F_DEZ() FROM RDB$DATABASE"), QStringList{"10"});
    // The package's procedure still runs after the save, returning no rows for 0. The members grid
    // is reread and now includes F_DEZ.
    QCOMPARE(rows("SELECT COUNT(*) FROM PK_VENDAS.P_LISTA(0)"), QStringList{"0"});
    QCOMPARE(column(w.grdMembros, 0), (QStringList{"P_LISTA", "F_DEZ", "F_PRIVADA", "F_TOTAL"}));
    QCOMPARE(rows("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(20)) FROM RDB$PACKAGES WHERE RDB$PACKAGE_NAME = "
                  "'PK_VENDAS'"),
             QStringList{"Vendas"});

    // A refused body keeps the texts.
    w.synBody->setText("BEGIN\n  FUNCTION NADA RETURNS INTEGER AS BEGIN RETURN 1; END\nEND");
    // The server refuses this body. The window keeps the unsaved flag and the typed text.
    QVERIFY(!w.SavePackage());
    QVERIFY(w.hasUnsavedEdits());
    QVERIFY(w.synBody->text().contains("NADA"));
    // Queues a yes for any question asked while the windows are destroyed at the end of the test.
    m_answers = {true};

    // A package without a body: only its header is saved.
    TfrmPackageWnd h(record(core::kind::Pacotes, "PK_SO_CABECALHO"));
    h.show();
    // A package with no body shows an empty body editor. Its save leaves out any BODY statement.
    QVERIFY(h.synBody->text().isEmpty());
    QVERIFY(h.SavePackage());
    QVERIFY(!m_ran.last().contains("BODY"));
}

void TestFrmFirebird3Objects::databaseAndDdlTriggers() {
    struct Case {
        const char* name;
        const char* events;
        const char* ddl;
    };
    // Each case gives the trigger name, the expected events label, and the event line expected
    // among the DDL lines.
    const Case cases[] = {
        {"T_CONECTA", "Eventos: ON CONNECT", " ON CONNECT "},
        {"T_COMMIT", "Eventos: ON TRANSACTION COMMIT", " ON TRANSACTION COMMIT "},
        {"T_QUALQUER_DDL", "Eventos: AFTER ANY DDL STATEMENT", " AFTER ANY DDL STATEMENT "},
        {"T_TABELAS", "Eventos: BEFORE CREATE TABLE OR DROP VIEW", " BEFORE CREATE TABLE OR DROP VIEW "},
    };
    for (const Case& c : cases) {
        TfrmTriggersWnd w(record(core::kind::Automatismos, c.name), TfrmTriggersWnd::Mode::Edit);
        w.PrepareTrigger();
        w.resize(800, 500);
        w.show();
        QCOMPARE(w.lblEventos->text(), QString::fromLatin1(c.events));
        QVERIFY(!w.lblEventos->isHidden());
        // The table, moment and event boxes do not apply.
        QVERIFY(!w.cbTables->isEnabled() && !w.cbTypeTrig->isEnabled() && !w.chkInsert->isEnabled());
        w.SpTBXTabControl1->setCurrentIndex(1);
        // The DDL is split on \r\n. The event clause appears as its own line with a leading and
        // trailing space.
        const QStringList ddl = w.SynMemo1->text().split("\r\n");
        QVERIFY2(ddl.contains(QString::fromLatin1(c.ddl)), qPrintable(ddl.join('\n')));
        QVERIFY(ddl.contains("CREATE TRIGGER " + QString::fromLatin1(c.name)));
        if (QByteArray(c.name) == "T_QUALQUER_DDL") {
            w.SpTBXTabControl1->setCurrentIndex(0);
            test::saveScreenshot(&w, "triggerswnd_ddl_trigger");
        }
        // Position, active flag and body are saved; the events stay.
        const QStringList before =
            rows(QStringLiteral("SELECT RDB$TRIGGER_TYPE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '%1'")
                     .arg(c.name));
        w.edtPosition->setValue(4);
        w.synDDL->setText("AS\r\nBEGIN\r\n  /* outro */\r\nEND");
        QVERIFY(w.SaveTrigger());
        // Takes the second line of the saved statement and drops its first word, whatever that
        // word is. What remains must be "position 4", so no event clause is sent.
        QCOMPARE(m_ran.last().section("\r\n", 1, 1).section(' ', 1), "position 4");
        // The type read back equals the type before the save, and the sequence is now 4.
        QCOMPARE(rows(QStringLiteral("SELECT RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS "
                                     "WHERE RDB$TRIGGER_NAME = '%1'")
                          .arg(c.name)),
                 QStringList{before.first() + "|4"});
        QCOMPARE(w.lblEventos->text(), QString::fromLatin1(c.events));
    }
    // A table trigger shows no event line.
    TfrmTriggersWnd t(record(core::kind::Automatismos, "T_CLIENTES_BI"), TfrmTriggersWnd::Mode::Edit);
    t.PrepareTrigger();
    t.show();
    QVERIFY(t.lblEventos->isHidden());
    QVERIFY(t.cbTables->isEnabled());
    QCOMPARE(t.cbTables->currentText(), "CLIENTES");
}

void TestFrmFirebird3Objects::newDatabaseAndDdlTriggers_data() {
    QTest::addColumn<int>("kind"); // the entry of "Automatismo de": table, database, DDL
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QStringList>("events"); // DDL events to check, the database event, or table boxes
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("statement"); // its second line
    QTest::addColumn<QString>("typeText");  // as read back

    // A database trigger has no moment, so the moment is empty. The statement's second line puts
    // the active flag, the event and the position together.
    QTest::newRow("on connect") << 1 << "" << QStringList{"CONNECT"} << true << "ACTIVE ON CONNECT position 3"
                                << " ON CONNECT ";
    // A moment is chosen in the disabled box but left out of the statement, because database
    // triggers take none.
    QTest::newRow("on transaction rollback, a moment left over")
        << 1 << "AFTER" << QStringList{"TRANSACTION ROLLBACK"} << false
        << "INACTIVE ON TRANSACTION ROLLBACK position 3"
        << " ON TRANSACTION ROLLBACK ";
    // Several DDL events are joined with OR after the moment.
    QTest::newRow("ddl events") << 2 << "AFTER" << QStringList{"CREATE TABLE", "DROP PACKAGE BODY"} << true
                                << "ACTIVE AFTER CREATE TABLE OR DROP PACKAGE BODY position 3"
                                << " AFTER CREATE TABLE OR DROP PACKAGE BODY ";
    // ANY DDL STATEMENT replaces the list of events.
    QTest::newRow("any ddl statement")
        << 2 << "BEFORE" << QStringList{"ANY"} << false << "INACTIVE BEFORE ANY DDL STATEMENT position 3"
        << " BEFORE ANY DDL STATEMENT ";
    QTest::newRow("table") << 0 << "BEFORE" << QStringList{"INSERT", "DELETE"} << true
                           << "ACTIVE BEFORE INSERT OR DELETE position 3"
                           << " BEFORE INSERT OR DELETE ";
}

// A new trigger of each kind, made from "New:Automatismos": the statement built from the form, the
// trigger the server keeps (events, position, active flag), the explorer told.
void TestFrmFirebird3Objects::newDatabaseAndDdlTriggers() {
    QFETCH(int, kind);
    QFETCH(QString, moment);
    QFETCH(QStringList, events);
    QFETCH(bool, active);
    QFETCH(QString, statement);
    QFETCH(QString, typeText);
    // TestHost stands in for the explorer. The new window opens through the registered program
    // windows from a selected record that has no object name.
    test::TestHost host;
    app::registerProgramWindows();
    host.selected = record(core::kind::Automatismos, {});
    QVERIFY(host.open("New:" + core::kind::Automatismos));
    auto* w = qobject_cast<TfrmTriggersWnd*>(host.opened.first().data());
    QVERIFY(w);
    w->resize(900, 600);
    // A new trigger starts as a table trigger, and its kind can still be changed.
    QCOMPARE(w->cbKind->currentIndex(), 0);
    QVERIFY(w->cbKind->isEnabled());
    w->cbKind->setCurrentIndex(kind);
    // Only the fields of the kind are offered.
    QCOMPARE(w->cbTables->isEnabled(), kind == 0);
    QCOMPARE(w->chkInsert->isVisible(), kind == 0);
    QCOMPARE(w->cbDbEvent->isVisible(), kind == 1);
    QCOMPARE(w->lstDdlEvents->isVisible(), kind == 2);
    QCOMPARE(w->cbTypeTrig->isEnabled(), kind != 1);
    w->edtNomeTri->setText("NOVO_GATILHO");
    w->edtPosition->setValue(3);
    w->chkAtivo->setChecked(active);
    w->cbTypeTrig->setCurrentIndex(w->cbTypeTrig->findText(moment));
    if (kind == 0) {
        w->cbTables->setCurrentIndex(w->cbTables->findText("CLIENTES"));
        w->chkInsert->setChecked(events.contains("INSERT"));
        w->chkDelete->setChecked(events.contains("DELETE"));
    } else if (kind == 1) {
        // Database events are looked up by item data. Exactly five events are offered.
        w->cbDbEvent->setCurrentIndex(w->cbDbEvent->findData(events.first()));
        QCOMPARE(w->cbDbEvent->count(), 5);
    } else if (events == QStringList{"ANY"}) {
        // Ticking "any DDL" disables the list of single events.
        w->chkAnyDdl->setChecked(true);
        QVERIFY(!w->lstDdlEvents->isEnabled());
    } else {
        for (const QString& event : events) {
            // Each event name must match exactly one list entry.
            const QList<QListWidgetItem*> items = w->lstDdlEvents->findItems(event, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            items.first()->setCheckState(Qt::Checked);
        }
    }
    QVERIFY(w->hasUnsavedEdits());
    if (kind == 2 && events.size() == 2)
        test::saveScreenshot(w, "triggerswnd_new_ddl_trigger");
    if (kind == 1 && active)
        test::saveScreenshot(w, "triggerswnd_new_database_trigger");
    // The window deletes itself after a successful save. The guard becomes null once that happens,
    // and QTRY_VERIFY keeps processing events until it does.
    QPointer<QWidget> guard(w);
    QVERIFY2(w->SaveTrigger(), qPrintable(m_asked.join('\n')));
    // Only a table trigger's first line names its table, with FOR CLIENTES.
    QCOMPARE(m_ran.last().section("\r\n", 0, 0),
             kind == 0 ? "CREATE TRIGGER NOVO_GATILHO FOR CLIENTES" : "CREATE TRIGGER NOVO_GATILHO");
    QCOMPARE(m_ran.last().section("\r\n", 1, 1), statement);
    QVERIFY(m_ran.last().endsWith("; | CRIAR AUTOMATISMO NOVO_GATILHO | whole"));
    // The host is told the changed category as kind|OwnerSerial, with 7 taken from record().
    QCOMPARE(host.changedCategories, QStringList{"Automatismos|7"});
    QTRY_VERIFY(!guard);

    // Read back as the window reads it, and opened again in edit mode.
    fb::Attachment attachment =
        fb::Attachment::attach(core::ConnectionValues{m_path, {}, "SYSDBA", {}, {}, {}}.connectParams());
    fb::Transaction transaction(attachment);
    const TriggerRow row = TriggerMetadata(transaction).LoadTrigger("NOVO_GATILHO");
    transaction.rollback();
    QVERIFY(row.found);
    // triggerTypeText turns the stored type back into the event text of the data row, for example
    // " ON CONNECT ".
    QCOMPARE(triggerTypeText(row.type), typeText);
    QCOMPARE(row.sequence, 3);
    // The inactive flag is 0 for an active trigger and 1 for an inactive one. Only a table trigger
    // has a relation.
    QCOMPARE(row.inactive, std::optional<int>(active ? 0 : 1));
    QCOMPARE(row.relation, kind == 0 ? "CLIENTES" : "");
    TfrmTriggersWnd edit(record(core::kind::Automatismos, "NOVO_GATILHO"), TfrmTriggersWnd::Mode::Edit);
    edit.PrepareTrigger();
    edit.show();
    // Reopened in edit mode, the kind is worked out from the stored type and can no longer be
    // changed.
    QCOMPARE(edit.cbKind->currentIndex(), kind);
    QVERIFY(!edit.cbKind->isEnabled());
    QCOMPARE(edit.chkAtivo->isChecked(), active);
    if (kind != 0)
        QCOMPARE(edit.lblEventos->text(), "Eventos: " + typeText.trimmed());
    QVERIFY(!edit.hasUnsavedEdits());
    // Empties the registry that registerProgramWindows filled.
    shell::WindowRegistry::clear();
}

void TestFrmFirebird3Objects::newFunctionAndPackage() {
    test::TestHost host;
    app::registerProgramWindows();
    host.selected = record(core::kind::Funcoes, {});
    QVERIFY(host.open("New:" + core::kind::Funcoes));
    QVERIFY(host.open("New:" + core::kind::Pacotes));
    // The creation windows name their objects NOVA_FUNCAO and NOVO_PACOTE.
    QCOMPARE(host.children[0].buttonText, "NOVA_FUNCAO");
    QCOMPARE(host.children[1].buttonText, "NOVO_PACOTE");
    auto* function = qobject_cast<TfrmCreateBaseWnd*>(host.opened[0].data());
    auto* package = qobject_cast<TfrmCreateBaseWnd*>(host.opened[1].data());
    QVERIFY(function && package);
    function->resize(700, 400);
    test::saveScreenshot(function, "createbasewnd_function");
    package->resize(700, 500);
    test::saveScreenshot(package, "createbasewnd_package");
    // The templates compile as they stand.
    QPointer<QWidget> functionGuard(function);
    // The function template is run whole and the package template split. Each window deletes
    // itself after compiling.
    QVERIFY(function->Compile());
    QCOMPARE(m_ran.last().section(" | ", 1), "Criando Função | whole");
    QTRY_VERIFY(!functionGuard);
    QPointer<QWidget> packageGuard(package);
    QVERIFY(package->Compile());
    QCOMPARE(m_ran.last().section(" | ", 1), "Criando Pacote | split");
    QTRY_VERIFY(!packageGuard);
    QCOMPARE(host.changedCategories, (QStringList{"Funções|7", "Pacotes|7"}));
    // Both templates return their argument, so the query reads back 3 and 4.
    QCOMPARE(rows("SELECT NOVA_FUNCAO(3), NOVO_PACOTE.NOVA_FUNCAO(4) FROM RDB$DATABASE"), QStringList{"3|4"});
    shell::WindowRegistry::clear();
}

void TestFrmFirebird3Objects::explorerCategories() {
    m_connection.reset(); // the explorer opens its own connection
    auto home = test::makeTempDir();
    // Points the program's home at a fresh temporary directory, so the explorer's files go there.
    core::home::setHome(home->path());
    auto main = std::make_unique<shell::TfrmPrincipal>(1046);
    main->resize(1100, 760);
    main->show();
    app::registerProgramWindows();
    shell::TExplorerNode* db = main->AddDatabaseNode(
        core::RegisteredDatabases::makeRecord("Teste", m_path, {}, "SYSDBA", "x", {}, {}));
    main->tree()->setCurrentItem(db);
    main->ConnectDatabase();
    // Finds a category node under the database by the Kind of its record. Returns nullptr when
    // there is no such category.
    const auto category = [&](const QString& kind) -> QTreeWidgetItem* {
        for (int i = 0; i < db->childCount(); ++i)
            if (shell::TfrmPrincipal::record(db->child(i))->Kind == kind)
                return db->child(i);
        return nullptr;
    };
    // Lists a category's child texts, sorted. A missing category gives an empty list.
    const auto texts = [&](const QString& kind) {
        QStringList list;
        QTreeWidgetItem* c = category(kind);
        for (int i = 0; c && i < c->childCount(); ++i)
            list << c->child(i)->text(0);
        list.sort();
        return list;
    };
    // Twelve categories are shown. The labels count their objects: four functions and two
    // packages.
    QCOMPARE(db->childCount(), 12);
    QCOMPARE(category(core::kind::Funcoes)->text(0), "Funções (4)");
    QCOMPARE(category(core::kind::Pacotes)->text(0), "Pacotes (2)");
    QCOMPARE(texts(core::kind::Procedimentos), QStringList{});
    QCOMPARE(texts(core::kind::Geradores), QStringList{"G_AVULSO"});
    // F_ABS is listed under the UDF category, not among the functions.
    QCOMPARE(texts(core::kind::UDFs), QStringList{"F_ABS"});
    // Database triggers and DDL triggers carry a suffix after their name; table triggers carry
    // none.
    QCOMPARE(texts(core::kind::Automatismos),
             (QStringList{"T_CLIENTES_BI", "T_COMMIT [base de dados]", "T_CONECTA [base de dados]",
                          "T_QUALQUER_DDL [DDL]", "T_TABELAS [DDL]"}));
    category(core::kind::Funcoes)->setExpanded(true);
    category(core::kind::Pacotes)->setExpanded(true);
    category(core::kind::Automatismos)->setExpanded(true);

    // Double-click opens the function and package windows; the edit items bring them forward.
    struct Case {
        QString kind, name, caption, editItem;
    };
    const QString location = " : Teste (" + m_path + ")";
    const QList<Case> cases = {
        {core::kind::Funcoes, "F_DOBRO", "Função: [F_DOBRO]" + location, "spEditarFuncao"},
        {core::kind::Pacotes, "PK_VENDAS", "Pacote: [PK_VENDAS]" + location, "spEditarPacote"},
        {core::kind::Automatismos, "T_CONECTA", "Automatismo: [T_CONECTA]" + location, "sppEditarTrig"},
    };
    // For each case, the node is found by object name and double-clicked, and the window is found
    // by its caption. The context menu is then requested and the edit action triggered. The window
    // count and the window found must stay the same.
    for (const Case& c : cases) {
        QTreeWidgetItem* node = nullptr;
        QTreeWidgetItem* cat = category(c.kind);
        for (int i = 0; i < cat->childCount(); ++i)
            if (shell::TfrmPrincipal::record(cat->child(i))->ObjectName == c.name)
                node = cat->child(i);
        QVERIFY2(node, qPrintable(c.name));
        main->tree()->setCurrentItem(node);
        emit main->tree()->itemDoubleClicked(node, 0);
        QWidget* w = main->FindChildWindow(c.caption);
        QVERIFY2(w, qPrintable(c.caption));
        const int windows = int(main->mdiArea()->subWindowList().size());
        QTreeWidget* tree = main->tree();
        tree->scrollToItem(node);
        // The context menu is requested at the node's centre, so the category menu's actions are
        // set up for that node before the edit action is checked.
        emit tree->customContextMenuRequested(tree->visualItemRect(node).center());
        QMenu* menu = main->categoryMenu(c.kind);
        QAction* edit = main->findChild<QAction*>(c.editItem);
        QVERIFY(edit && edit->isEnabled());
        menu->close();
        edit->trigger();
        QCOMPARE(int(main->mdiArea()->subWindowList().size()), windows);
        QCOMPARE(main->FindChildWindow(c.caption), w);
    }
    test::saveScreenshot(main.get(), "main_firebird3_objects");

    // Dropping a function through its category menu refreshes the category.
    QTreeWidgetItem* functions = category(core::kind::Funcoes);
    for (int i = 0; i < functions->childCount(); ++i)
        if (functions->child(i)->text(0) == "F_SEM_ARGUMENTOS")
            main->tree()->setCurrentItem(functions->child(i));
    // With the Ask queue empty, the drop question is answered yes. The DROP is sent and the
    // category label drops to three functions.
    main->findChild<QAction*>("spApagarFuncao")->trigger();
    QVERIFY(m_ran.last().startsWith("DROP FUNCTION F_SEM_ARGUMENTOS;"));
    QCOMPARE(category(core::kind::Funcoes)->text(0), "Funções (3)");
    // Queues yes answers for any questions asked while the main window and its open windows are
    // destroyed.
    m_answers = {true, true, true, true};
    main.reset();
    shell::WindowRegistry::clear();

    // The English texts of the new categories and windows.
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    // Switches the program's texts to the English language file.
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        // A new connection is needed because the earlier one was released for the explorer.
        m_connection = std::make_shared<core::DatabaseConnection>(
            core::ConnectionValues{m_path, {}, "SYSDBA", {}, {}, {}});
        TfrmFunctionWnd f(record(core::kind::Funcoes, "F_DOBRO"));
        QCOMPARE(f.pgcFuncao->tabText(1), "Dependencies");
        TfrmPackageWnd p(record(core::kind::Pacotes, "PK_VENDAS"));
        QCOMPARE(p.pgcPacote->tabText(0), "Header");
        p.resize(800, 500);
        p.show();
        test::saveScreenshot(&p, "packagewnd_english");
        // The category node text is looked up in the NODES section of the English file.
        QCOMPARE(core::lang().text("NODES", "Funções", "Funções"), "Functions");
    }
    // Restores the default language state.
    core::lang() = core::LanguageState{};
}

// Uses a full GUI application, because these tests create and show widgets.
QTEST_MAIN(TestFrmFirebird3Objects)
#include "tst_frmfirebird3objects.moc"
