/*
 * Drives the table window, the field editor and the field-order dialog against a real test
 * database built from Fixture. init creates the database, opens a DatabaseConnection shared
 * through record(), and replaces the question handler and DDL runner with ones that record what
 * they get. The runner still executes and commits, so windows reload real changes. Tests find
 * widgets by object name and check grids, menus, pending statements and DDL texts against the
 * default Portuguese captions, and englishTexts swaps in the English language file and then
 * restores the language state. cleanup clears both handlers before it drops the connection and the
 * database.
 */
#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/GridDataset.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "objects/TfrmAlterDomain.h"
#include "shell/TfrmPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "tables/TfrmBaseTableWnd.h"
#include "tables/TfrmCampoTabela.h"
#include "tables/TfrmFieldsPosition.h"
#include "tables/WhenModal.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using qm::core::RegisteredDatabases;
using namespace qm::shell;
using namespace qm::tables;
using qm::core::TItemKind;

namespace {

// T has a primary key, a two-column foreign key to R's compound key, a unique key on NOME and two
// rows. D_ID serves the domain case of the field editor.
const QStringList Fixture = {
    "CREATE DOMAIN D_ID INTEGER NOT NULL",
    "CREATE TABLE R (X INTEGER NOT NULL, Y INTEGER NOT NULL, CONSTRAINT PK_R PRIMARY KEY (X, Y))",
    "CREATE TABLE T (ID INTEGER NOT NULL, NOME VARCHAR(60), A INTEGER, B INTEGER, VALOR NUMERIC(9,2))",
    "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)",
    "ALTER TABLE T ADD CONSTRAINT FK_T_R FOREIGN KEY (A, B) REFERENCES R (X, Y)",
    "ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE (NOME)",
    "INSERT INTO T (ID, NOME) VALUES (1, 'um')",
    "INSERT INTO T (ID, NOME) VALUES (2, 'dois')",
};

// A cell without an item counts as an empty string, so the list always has one entry per row.
QStringList column(QTableWidget* grid, int c) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return texts;
}

} // namespace

class TestFrmBaseTableWnd : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldsKeysAndDdlTabs();
    void fieldMenuCaptionsAndCopy();
    void newForeignKeyPendingStatement();
    void dropUniqueKeyRunsAndReloads();
    void dataEditsAskBeforeClosing();
    void fieldOrderIsWritten();
    void fieldEditorNewMode();
    void fieldEditorAlterMode();
    void identityColumnsKeepTheirIdentity();
    void booleanColumnThroughTheFieldEditor();
    void fieldOrderDialogSwaps();
    void openerReusesTheWindow();
    void englishTexts();

private:
    std::unique_ptr<test::TestDb> m_db;
    std::shared_ptr<core::DatabaseConnection> m_connection;
    // Each entry is the DDL text and its caption joined by " | ".
    QStringList m_ran;     // DDL texts handed to the runner
    QStringList m_asked;   // questions asked
    QList<bool> m_answers; // answers, in order (missing: yes)
    // ConnectionName "Teste" and the database path appear in the captions the tests check.
    TItemKind record(const QString& table) const {
        TItemKind r;
        r.Kind = core::kind::Tabelas;
        r.ObjectName = table;
        r.DatabaseName = m_db->path();
        r.ConnectionName = "Teste";
        r.UserName = "SYSDBA";
        r.Database = m_connection;
        return r;
    }
};

// The database is built and detached before the window connection is opened on its path.
void TestFrmBaseTableWnd::init() {
    m_db = std::make_unique<test::TestDb>();
    m_db->exec(Fixture);
    m_db->detach();
    m_connection = std::make_shared<core::DatabaseConnection>(
        core::ConnectionValues{m_db->path(), {}, "SYSDBA", {}, {}, {}});
    m_connection->connect();
    m_ran.clear();
    m_asked.clear();
    m_answers.clear();
    // Answers are taken in order; once the list is empty every question is answered yes, so tests
    // that set no answers confirm everything.
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_asked << r.text;
        widgets::Ask::Answer a;
        a.yes = m_answers.isEmpty() ? true : m_answers.takeFirst();
        return a;
    });
    // The text and caption are recorded, and the DDL is still run and committed with the split
    // flag passed through.
    ddl::setDdlRunner([this](const core::ConnectionValues& target, const QString& text,
                             const QString& caption, bool split) {
        m_ran << text + " | " + caption;
        return ddl::runAndCommit(target, text, split);
    });
}

// The handlers are cleared first, so no later question or DDL reaches this object after it has
// reset its members.
void TestFrmBaseTableWnd::cleanup() {
    widgets::Ask::setHandler({});
    ddl::setDdlRunner({});
    m_connection.reset();
    m_db.reset();
}

// Grid columns are 3 name, 5 type, 7 length and 8 precision, so NUMERIC(9,2) shows 9.
void TestFrmBaseTableWnd::fieldsKeysAndDdlTabs() {
    QCOMPARE(TfrmBaseTableWnd::captionFor(record("T")), "Tabela: [T] : Teste (" + m_db->path() + ")");
    TfrmBaseTableWnd w(record("T"));
    w.show();
    auto* fields = w.findChild<QTableWidget*>("grdCampos");
    QCOMPARE(column(fields, 3), (QStringList{"ID", "NOME", "A", "B", "VALOR"}));
    QCOMPARE(column(fields, 5), (QStringList{"INTEGER", "VARCHAR", "INTEGER", "INTEGER", "NUMERIC"}));
    QCOMPARE(column(fields, 7), (QStringList{"", "60", "", "", ""}));
    QCOMPARE(column(fields, 8).last(), "9");
    QCOMPARE(fields->item(0, 2)->checkState(), Qt::Checked); // CP
    QCOMPARE(fields->item(1, 2)->checkState(), Qt::Unchecked);
    QCOMPARE(fields->item(2, 1)->checkState(), Qt::Checked); // CE
    QCOMPARE(fields->item(3, 1)->checkState(), Qt::Checked);
    QCOMPARE(fields->item(0, 6)->checkState(), Qt::Checked); // Não Nulo

    w.resize(900, 520);
    test::saveScreenshot(&w, "table-fields");
    auto* tabs = w.findChild<QTabWidget*>("TabControl");
    tabs->setCurrentIndex(1);
    test::saveScreenshot(&w, "table-keys");
    QCOMPARE(column(w.findChild<QTableWidget*>("grdChavePr"), 0), QStringList{"PK_T"});
    w.findChild<QTabWidget*>("pgcRestricoes")->setCurrentIndex(1);
    auto* foreign = w.findChild<QTableWidget*>("grdChaveEst");
    QCOMPARE(column(foreign, 1), QStringList{"A,B"});
    QCOMPARE(column(foreign, 2), QStringList{"R"});
    QCOMPARE(column(foreign, 3), QStringList{"X,Y"});

    tabs->setCurrentIndex(2);
    test::saveScreenshot(&w, "table-data");
    tabs->setCurrentIndex(3);
    test::saveScreenshot(&w, "table-ddl");
    const QString ddl = w.findChild<widgets::SqlTextEdit*>("synDDL")->text();
    // The expected DDL holds the exact line breaks the generator writes.
    QVERIFY(ddl.contains("CREATE TABLE T(\r\n\r\r\nID INTEGER NOT NULL,\r\n"));
    QVERIFY(ddl.contains("ALTER TABLE T ADD CONSTRAINT FK_T_R FOREIGN KEY (A,B) REFERENCES R (X,Y);"));
}

// The menu captions are set when aboutToShow fires, from the selected row, so emitting it directly
// fills them for NOME.
void TestFrmBaseTableWnd::fieldMenuCaptionsAndCopy() {
    TfrmBaseTableWnd w(record("T"));
    w.show();
    w.findChild<QTableWidget*>("grdCampos")->selectRow(1);
    QMenu* menu = w.findChild<QMenu*>("SpTBXPopupMenu1");
    emit menu->aboutToShow();
    QCOMPARE(menu->actions().at(1)->text(), "Editar Campo NOME");
    QCOMPARE(menu->actions().at(2)->text(), "Deletar Campo NOME");

    // A yes answer puts a comma after every name but the last, and each line ends with \r\n either
    // way.
    m_answers = {true};
    w.copyFieldList();
    QCOMPARE(m_asked.last(), "Separar campos por vírgula?");
    QCOMPARE(QApplication::clipboard()->text(), "ID,\r\nNOME,\r\nA,\r\nB,\r\nVALOR\r\n");
    m_answers = {false};
    w.copyFieldList();
    QCOMPARE(QApplication::clipboard()->text(), "ID\r\nNOME\r\nA\r\nB\r\nVALOR\r\n");

    // This action drops the selected field, NOME, after a default yes, and the grid is reloaded
    // once the runner succeeds.
    w.findChild<QAction*>("SpTBXItem5")->trigger();
    QCOMPARE(m_ran.last(), "ALTER TABLE T DROP NOME; | Deletar campo na tabela T");
    QCOMPARE(column(w.findChild<QTableWidget*>("grdCampos"), 3), (QStringList{"ID", "A", "B", "VALOR"}));
}

// Creation is enabled only on the menu entry after the first, because T already has a primary key.
void TestFrmBaseTableWnd::newForeignKeyPendingStatement() {
    TfrmBaseTableWnd w(record("T"));
    w.show();
    w.findChild<QTabWidget*>("TabControl")->setCurrentIndex(1);
    auto* keys = w.findChild<QTabWidget*>("pgcRestricoes");
    QMenu* pkMenu = w.findChild<QMenu*>("spppChavePr");
    emit pkMenu->aboutToShow();
    QVERIFY(!pkMenu->actions().at(0)->isEnabled()); // the table has a primary key
    QVERIFY(pkMenu->actions().at(1)->isEnabled());

    keys->setCurrentIndex(1);
    auto* spCompile = w.findChild<QToolButton*>("spCompile");
    // spCompile is enabled only while a statement is pending.
    QVERIFY(!spCompile->isEnabled());
    w.findChild<QAction*>("sppChaveEst_new")->trigger();
    auto* grid = w.findChild<QTableWidget*>("grdChaveEst");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(1, 0)->text(), "FK_T");
    QVERIFY(spCompile->isEnabled());
    // Each drop-down of the new row is as wide as its longest entry.
    for (const char* name : {"cbCampo", "cbTabelaEst", "cbRegraAtualizar"}) {
        auto* box = w.findChild<QComboBox*>(name);
        // The grid column under the box's centre is the one whose width must fit the box.
        const int at = grid->indexAt(box->geometry().center()).column();
        QVERIFY2(grid->columnWidth(at) >= box->sizeHint().width(), name);
    }
    w.resize(900, 420);
    test::saveScreenshot(&w, "table-new-foreign-key");
    w.findChild<QComboBox*>("cbCampo")->setCurrentText("A");
    w.findChild<QComboBox*>("cbTabelaEst")->setCurrentText("R");
    // Choosing R fills the referenced-field box with R's two columns.
    QCOMPARE(w.findChild<QComboBox*>("cbCampoEst")->count(), 2);
    w.findChild<QComboBox*>("cbCampoEst")->setCurrentText("X");
    grid->item(1, 0)->setText("FK_T2");
    // The statement lines are separated by lone \r characters.
    QCOMPARE(w.pendingStatement(),
             "ALTER TABLE T\r ADD CONSTRAINT FK_T2\r FOREIGN KEY (A)\r REFERENCES R(X)");
    w.findChild<QComboBox*>("cbRegraDeletar")->setCurrentText("CASCADE");
    // The delete rule is added as the last line.
    QCOMPARE(w.pendingStatement().split('\r').last(), "ON DELETE CASCADE");
    QCOMPARE(w.pendingCaption(), "Criar Nova Chave Estrangeira FK_T2");

    // The server refuses it (R has a two-column key): the pending statement stays.
    spCompile->click();
    // The runner is called once even though the server refuses the statement.
    QCOMPARE(m_ran.size(), 1);
    QVERIFY(spCompile->isEnabled());
    keys->setCurrentIndex(2); // a sub-tab change cancels the row
    QVERIFY(!spCompile->isEnabled());
    QVERIFY(w.pendingStatement().isEmpty());
    QCOMPARE(grid->rowCount(), 1);
}

// The first drop is answered no, so nothing runs. The second finds the answer list empty and so
// gets a yes.
void TestFrmBaseTableWnd::dropUniqueKeyRunsAndReloads() {
    TfrmBaseTableWnd w(record("T"));
    w.show();
    w.findChild<QTabWidget*>("TabControl")->setCurrentIndex(1);
    w.findChild<QTabWidget*>("pgcRestricoes")->setCurrentIndex(2);
    auto* grid = w.findChild<QTableWidget*>("grdChavesUnicas");
    QCOMPARE(grid->rowCount(), 1);
    m_answers = {false};
    w.findChild<QAction*>("spChavesUnicas_drop")->trigger();
    QVERIFY(m_ran.isEmpty());
    w.findChild<QAction*>("spChavesUnicas_drop")->trigger();
    QCOMPARE(m_asked.last(), "Deseja realmente apagar a chave única 'UQ_T'?");
    QCOMPARE(m_ran.last(), "ALTER TABLE T DROP CONSTRAINT UQ_T | Apagar Chave Única UQ_T");
    QCOMPARE(grid->rowCount(), 0);
}

// The window lives on the heap because the test closes it and deletes it itself.
void TestFrmBaseTableWnd::dataEditsAskBeforeClosing() {
    auto* w = new TfrmBaseTableWnd(record("T"));
    w->show();
    w->findChild<QTabWidget*>("TabControl")->setCurrentIndex(2);
    core::GridDataset* ds = w->findChild<widgets::DataGrid*>("cxGrid2")->dataset();
    // Rows are counted only after the dataset reports that it is idle.
    QVERIFY(ds->waitForIdle());
    QCOMPARE(ds->rowCount(), 2);
    QVERIFY(!w->hasUnsavedData());
    ds->remove(1);
    QVERIFY(w->hasUnsavedData());
    auto* grid = w->findChild<widgets::DataGrid*>("cxGrid2");
    QVERIFY(grid->isColumnBold(0) && !grid->isColumnBold(1)); // ID is NOT NULL
    // With no answers queued, the question is answered yes.
    w->rollbackData();                                        // answered yes: the deleted row comes back
    QCOMPARE(m_asked.last(), "Deseja cancelar a transação atual?");
    QVERIFY(ds->waitForIdle());
    QCOMPARE(ds->rowCount(), 2);
    QVERIFY(grid->isColumnBold(0) && !grid->isColumnBold(1)); // the reload keeps the bold headers
    QVERIFY(!w->hasUnsavedData());
    // Clearing the asked list lets 625 count only the questions close() asks.
    m_asked.clear();
    ds->edit(0);
    QVERIFY(ds->setData(ds->index(0, 1), "UM"));
    ds->post();
    QVERIFY(w->hasUnsavedData());

    // close() asks two questions, commit and then roll back; two no answers refuse the close.
    m_answers = {false, false}; // neither commit nor roll back: the window stays
    QVERIFY(!w->close());
    QCOMPARE(m_asked.size(), 2);
    // The first question, commit, is answered yes, so the edit must be in the database when it is
    // read back through a separate path.
    m_answers = {true}; // commit
    QVERIFY(w->close());
    delete w;
    QCOMPARE(test::queryRows(m_db->path(), "SELECT NOME FROM T WHERE ID = 1"), QStringList{"UM"});
}

void TestFrmBaseTableWnd::fieldOrderIsWritten() {
    TfrmBaseTableWnd w(record("T"));
    w.show();
    // The new order is written to the database, and LoadFieldList shows it in the grid.
    QVERIFY(w.writeFieldOrder({"NOME", "ID", "A", "B", "VALOR"}));
    w.LoadFieldList();
    QCOMPARE(column(w.findChild<QTableWidget*>("grdCampos"), 3),
             (QStringList{"NOME", "ID", "A", "B", "VALOR"}));
}

// The name typed in lower case is shown in upper case, OK is enabled only once a name exists, and
// a generator name is proposed from the table. Checking chkAutoInc2 shows the auto-increment page
// and switches to it.
void TestFrmBaseTableWnd::fieldEditorNewMode() {
    fb::Transaction tr(m_connection->attachment());
    tables::TableMetadata meta(tr, "T");
    TfrmCampoTabela editor;
    editor.setNewMode("T");
    editor.Prepare(meta);
    editor.show();
    // All page tabs in sight, and the typing starts in the field's name, not in the read-only table name.
    QVERIFY(editor.pgcCampo->tabBar()->width() >= editor.pgcCampo->tabBar()->sizeHint().width());
    QCOMPARE(editor.focusWidget(), editor.edtNomeCampo);
    test::saveScreenshot(&editor, "field-editor-new");
    QCOMPARE(editor.windowTitle(), "Adicionando Novo Campo");
    QVERIFY(!editor.btnOk->isEnabled());
    editor.edtNomeCampo->setText("codigo");
    QCOMPARE(editor.edtNomeCampo->text(), "CODIGO");
    QVERIFY(editor.btnOk->isEnabled());
    QCOMPARE(editor.edtNewGenName->text(), "GEN_T_ID");
    editor.cbTipoCampo->setCurrentText("INTEGER");
    editor.spchkNulo->setChecked(true);
    editor.chkAutoInc2->click();
    QVERIFY(editor.pgcCampo->isTabVisible(editor.pgcCampo->indexOf(editor.tsAutoinc)));
    QCOMPARE(editor.pgcCampo->currentWidget(), editor.tsAutoinc);
    editor.chkCriarAutomatismo->setChecked(true);
    test::saveScreenshot(&editor, "field-editor-autoincrement");
    editor.okClick();
    // The result separates its lines with \r and starts the generator DDL right after the column.
    QVERIFY(editor.resultText().startsWith(
        "ALTER TABLE T\rADD CODIGO INTEGER\rNOT NULL ;\rCREATE GENERATOR GEN_T_ID;"));
    QVERIFY(editor.resultText().contains("CREATE TRIGGER T_BI FOR T"));

    // A domain: no type tab, and its information decides the auto-increment box.
    TfrmCampoTabela domain;
    domain.setNewMode("T");
    domain.Prepare(meta);
    domain.spcbDomains->setCurrentText("D_ID");
    // The combo box is set in code, so activated is emitted by hand to run the editor's reaction
    // to a chosen domain.
    emit domain.spcbDomains->activated(domain.spcbDomains->currentIndex());
    QCOMPARE(domain.mmInfo->toPlainText(), " INTEGER NOT NULL");
    QVERIFY(!domain.pgcCampo->isTabVisible(domain.pgcCampo->indexOf(domain.tsTipoCampo)));
    QVERIFY(domain.chkAutoinc->isHidden());
    domain.edtNomeCampo->setText("X");
    domain.spchkNulo->setChecked(true);
    domain.okClick();
    QCOMPARE(domain.resultText(), "ALTER TABLE T\rADD X D_ID;");
}

// fields[1] is NOME. OK with nothing changed gives an empty result, and a rename gives a single
// ALTER ... TO.
void TestFrmBaseTableWnd::fieldEditorAlterMode() {
    fb::Transaction tr(m_connection->attachment());
    tables::TableMetadata meta(tr, "T");
    const auto fields = meta.LoadFieldList();
    TfrmCampoTabela editor;
    editor.setAlterMode("T", fields[1]);
    editor.Prepare(meta);
    QCOMPARE(editor.windowTitle(), "Editar Campo NOME");
    QCOMPARE(editor.mmInfo->toPlainText(), " VARCHAR(60)");
    QVERIFY(editor.spEditarDom->isEnabled());
    QVERIFY(!editor.pgcCampo->isTabVisible(editor.pgcCampo->indexOf(editor.tsDDL)));
    editor.okClick();
    QVERIFY(editor.resultText().isEmpty());
    TfrmCampoTabela rename;
    rename.setAlterMode("T", fields[1]);
    rename.Prepare(meta);
    rename.edtNomeCampo->setText("NOME_COMPLETO");
    rename.okClick();
    QCOMPARE(rename.resultText(), "ALTER TABLE T ALTER NOME TO NOME_COMPLETO;");
}

// Identity columns show their clause in the field grid; the field editor shows it too, offers no other
// auto-increment scheme, and no default and no NULL in the dialog of the column's domain; a rename keeps
// the identity.
void TestFrmBaseTableWnd::identityColumnsKeepTheirIdentity() {
    {
        // The domain is committed before the table that uses it is created, and the same
        // transaction object is restarted for the second statement.
        fb::Transaction tr(m_connection->attachment());
        tr.executeImmediate("CREATE DOMAIN D_CHAVE BIGINT");
        tr.commit();
        tr.start();
        tr.executeImmediate(
            "CREATE TABLE NUMERADA (ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 100) "
            "PRIMARY KEY, SEQ D_CHAVE GENERATED BY DEFAULT AS IDENTITY, NOME VARCHAR(10))");
        tr.commit();
    }
    TfrmBaseTableWnd w(record("NUMERADA"));
    w.resize(1180, 300);
    w.show();
    auto* fields = w.findChild<QTableWidget*>("grdCampos");
    // Column 11 of the field grid holds the identity clause, with its START WITH value when one
    // was given.
    QCOMPARE(column(fields, 11), (QStringList{"GENERATED BY DEFAULT AS IDENTITY (START WITH 100)",
                                              "GENERATED BY DEFAULT AS IDENTITY", ""}));
    QCOMPARE(fields->item(1, 6)->checkState(), Qt::Checked); // an identity is NOT NULL
    test::saveScreenshot(&w, "table-fields-identity");

    fb::Transaction tr(m_connection->attachment());
    tables::TableMetadata meta(tr, "NUMERADA");
    const auto before = meta.LoadFieldList();
    TfrmCampoTabela editor;
    editor.setAlterMode("NUMERADA", before[1]);
    editor.Prepare(meta);
    editor.show();
    QCOMPARE(editor.mmInfo->toPlainText().split(QRegularExpression("[\\r\\n]")),
             (QStringList{" BIGINT", "GENERATED BY DEFAULT AS IDENTITY"}));
    emit editor.spcbDomains->activated(0); // the single entry chosen again
    QVERIFY(editor.chkAutoinc->isHidden());
    test::saveScreenshot(&editor, "field-editor-identity");
    bool asked = false;
    // The checks run in the handler while the domain dialog is modal, and asked shows that the
    // dialog opened.
    test::whenModal<objects::TfrmAlterDomain>([&](objects::TfrmAlterDomain* d) {
        asked = true;
        QVERIFY(!d->edtDefault->isEnabled());
        QVERIFY(!d->chkNulo->isEnabled());
        QVERIFY(d->chkNulo->isChecked());
        d->SpTBXButton2->click();
    });
    editor.spEditarDom->click();
    QVERIFY(asked);
    editor.edtNomeCampo->setText("NUMERO");
    editor.okClick();
    QCOMPARE(editor.resultText(), "ALTER TABLE NUMERADA ALTER SEQ TO NUMERO;");
    tr.commit(); // the rename waits for no reader of the table
    // This call goes straight to runAndCommit, so m_ran does not record it.
    QVERIFY(ddl::runAndCommit(record("NUMERADA").connection(), editor.resultText(), true));
    const auto after = meta.LoadFieldList();
    QCOMPARE(after[1].name, "NUMERO");
    QVERIFY(after[1].identity);
    QVERIFY(after[0].identity);
    QCOMPARE(after[0].identityStart, 100);
}

// A BOOLEAN column added through the window's field editor is a BOOLEAN column in the database.
void TestFrmBaseTableWnd::booleanColumnThroughTheFieldEditor() {
    TfrmBaseTableWnd w(record("T"));
    w.show();
    bool shown = false;
    // The handler is set before the action because the editor runs modally inside the trigger.
    test::whenModal<TfrmCampoTabela>([&](TfrmCampoTabela* e) {
        shown = true;
        e->edtNomeCampo->setText("ATIVO");
        e->cbTipoCampo->setCurrentText("BOOLEAN");
        QVERIFY(e->chkAutoInc2->isHidden());
        e->btnOk->click();
    });
    w.findChild<QAction*>("SpTBXItem1")->trigger();
    QVERIFY(shown);
    QCOMPARE(m_ran.last(), "ALTER TABLE T\rADD ATIVO BOOLEAN\r; | Adicionar campo na tabela T");
    auto* fields = w.findChild<QTableWidget*>("grdCampos");
    QCOMPARE(column(fields, 3).last(), "ATIVO");
    QCOMPARE(column(fields, 5).last(), "BOOLEAN");
    const QStringList types =
        test::queryRows(m_db->path(), "SELECT f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS r JOIN "
                                      "RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                      "WHERE r.RDB$RELATION_NAME = 'T' AND r.RDB$FIELD_NAME = 'ATIVO'");
    QCOMPARE(types, QStringList{"23"}); // blr_bool
}

// Starting at A, a move up does nothing, and each move down takes the selected row with it: A,B,C
// becomes B,A,C, then B,C,A, and the last move down finds no row below A.
void TestFrmBaseTableWnd::fieldOrderDialogSwaps() {
    tables::TableField a, b, c;
    a.name = "A", a.position = 1;
    b.name = "B", b.position = 2;
    c.name = "C", c.position = 3;
    TfrmFieldsPosition dialog;
    dialog.setFields({a, b, c});
    dialog.btnMoveUp->click(); // nothing above the first row
    dialog.btnMoveDown->click();
    QCOMPARE(dialog.fieldNames(), (QStringList{"B", "A", "C"}));
    QCOMPARE(dialog.lvFields->topLevelItem(1)->text(0), "1"); // rows keep their first "#"
    dialog.btnMoveDown->click();
    dialog.btnMoveDown->click();
    QCOMPARE(dialog.fieldNames(), (QStringList{"B", "C", "A"}));
}

void TestFrmBaseTableWnd::openerReusesTheWindow() {
    // Only the explorer's own connection stays open on the database.
    m_connection.reset(); // the explorer opens its own connection
    auto home = test::makeTempDir();
    // A temporary home keeps the settings this test writes inside a throwaway folder.
    core::home::setHome(home->path());
    auto main = std::make_unique<TfrmPrincipal>(1046);
    main->show();
    // Registering the program windows adds the "Open:Tabelas" opener that runOpener looks up.
    app::registerProgramWindows();
    QVERIFY(shell::WindowRegistry::has("Open:Tabelas"));
    TExplorerNode* db = main->AddDatabaseNode(
        core::RegisteredDatabases::makeRecord("Teste", m_db->path(), {}, "SYSDBA", "x", {}, {}));
    main->tree()->setCurrentItem(db);
    main->ConnectDatabase();
    QTreeWidgetItem* tables = nullptr;
    for (int i = 0; i < db->childCount(); ++i)
        if (TfrmPrincipal::record(db->child(i))->Kind == core::kind::Tabelas)
            tables = db->child(i);
    QVERIFY(tables && tables->childCount() == 2);
    QTreeWidgetItem* t = tables->child(1);
    QCOMPARE(TfrmPrincipal::record(t)->ObjectName, "T");
    main->tree()->setCurrentItem(t);
    QVERIFY(main->runOpener("Open:Tabelas"));
    const QString caption = "Tabela: [T] : Teste (" + m_db->path() + ")";
    auto* w = qobject_cast<TfrmBaseTableWnd*>(main->FindChildWindow(caption));
    QVERIFY(w);
    QCOMPARE(w->fields().size(), size_t(5));
    // The second opening finds the existing window by its caption, so the MDI area still holds a
    // single subwindow.
    QVERIFY(main->runOpener("Open:Tabelas"));
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    // The main window and its children are destroyed here, while the database still exists.
    main.reset();
}

// The block ends the lifetimes of the window, the editor and the transaction before the language
// state is reset to a default LanguageState.
void TestFrmBaseTableWnd::englishTexts() {
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        QCOMPARE(TfrmBaseTableWnd::captionFor(record("T")), "Table: [T] : Teste (" + m_db->path() + ")");
        TfrmBaseTableWnd w(record("T"));
        w.show();
        QCOMPARE(w.findChild<QTabWidget*>("TabControl")->tabText(0), "Fields");
        auto* fields = w.findChild<QTableWidget*>("grdCampos");
        QCOMPARE(fields->horizontalHeaderItem(3)->text(), "Field Name");
        QMenu* menu = w.findChild<QMenu*>("SpTBXPopupMenu1");
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().at(1)->text(), "Edit Field ID");
        TfrmCampoTabela editor;
        fb::Transaction tr(m_connection->attachment());
        tables::TableMetadata meta(tr, "T");
        editor.setNewMode("T");
        editor.Prepare(meta);
        QCOMPARE(editor.windowTitle(), "Adding New Field");
    }
    core::lang() = core::LanguageState{};
}

// The windows under test are widgets, so QTEST_MAIN creates a full QApplication.
QTEST_MAIN(TestFrmBaseTableWnd)
#include "tst_frmbasetablewnd.moc"
