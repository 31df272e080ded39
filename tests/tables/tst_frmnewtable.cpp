/*
 * Exercises the new-table window: grid rows become a CREATE TABLE script, the autoincrement dialog
 * adds generator and trigger text, unsaved rows make closing ask, and main-window actions open it.
 * init opens a fixture with generator G_EXISTENTE and installs a DDL runner that logs each
 * caption, followed by the server error on failure. So a refused statement leaves two entries in
 * m_ran. Tests fill cells through set() on the window's column model, and ddlText reads the script
 * that spCompilar sends to the runner.
 */
#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Statement.h"
#include "shell/TfrmPrincipal.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "tables/TfrmAutoInc.h"
#include "tables/TfrmNavigatorBar.h"
#include "tables/TfrmNewTable.h"
#include "tables/WhenModal.h"
#include "tables/WindowFixture.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using namespace qm::tables;

class TestFrmNewTable : public QObject, test::WindowFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void compilesTheListedTable();
    void autoIncrementDialog();
    void cancelledDialogFeedsNothing();
    void closingAsks();
    void opensFromEveryPath();
    void englishTexts();

private:
    // Category number 40 is what shows up in m_host->changedCategories as "Tabelas|40".
    core::TItemKind record() const { return fixtureRecord(core::kind::Tabelas, {}, 40); }
    // A failed setData fails the test but only returns from this helper, so the calling test keeps
    // running.
    void set(TfrmNewTable& w, int row, int column, const QVariant& value, int role = Qt::EditRole) {
        QVERIFY(w.columnList()->setData(w.columnList()->index(row, column), value, role));
    }

    QStringList m_ran;
};

void TestFrmNewTable::init() {
    openFixture({"CREATE GENERATOR G_EXISTENTE"});
    m_ran.clear();
    ddl::setDdlRunner([this](const core::ConnectionValues& target, const QString& text,
                             const QString& caption, bool split) {
        m_ran << caption;
        QString error;
        const bool ok = ddl::runAndCommit(target, text, split, &error);
        if (!ok)
            m_ran << error;
        return ok;
    });
}

void TestFrmNewTable::cleanup() {
    closeFixture();
}

// Rows typed in the grid become the table; the explorer hears of it and the window closes.
void TestFrmNewTable::compilesTheListedTable() {
    // Built on the heap with WA_DeleteOnClose so the window can delete itself after compiling. The
    // QPointer turns null once it does, which QTRY_VERIFY waits for below.
    auto* w = new TfrmNewTable(record());
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmNewTable> alive(w);
    w->show();
    // The default name is NOVA_TABELA, and the title follows every change to the name edit.
    QCOMPARE(w->windowTitle(), QStringLiteral("Criar Nova Tabela NOVA_TABELA"));
    w->spedtTableName->setText(QStringLiteral("CLI"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Criar Nova Tabela CLI"));
    // Three navInsert triggers give three empty rows for the set() calls below.
    w->navigator->findChild<QAction*>("navInsert")->trigger();
    w->navigator->findChild<QAction*>("navInsert")->trigger();
    w->navigator->findChild<QAction*>("navInsert")->trigger();
    set(*w, 0, NewTableColumns::FieldName, "id");
    set(*w, 0, NewTableColumns::PrimaryKey, Qt::Checked, Qt::CheckStateRole);
    set(*w, 0, NewTableColumns::NotNull, Qt::Checked, Qt::CheckStateRole);
    set(*w, 1, NewTableColumns::FieldName, "NOME");
    set(*w, 1, NewTableColumns::FieldType, "VARCHAR");
    set(*w, 1, NewTableColumns::Size, "60");
    set(*w, 1, NewTableColumns::Charset, "WIN1252");
    set(*w, 2, NewTableColumns::FieldType, "NUMERIC");
    set(*w, 2, NewTableColumns::Size, "15");
    set(*w, 2, NewTableColumns::Scale, "2");
    // A row left unnamed gets NOVO_CAMPO plus its row number counted from one: row 2 becomes
    // NOVO_CAMPO3.
    QCOMPARE(w->columnList()->column(2).name, QStringLiteral("NOVO_CAMPO3"));
    // The cells a type does not take are shown disabled.
    QVERIFY(!(w->columnList()->flags(w->columnList()->index(0, NewTableColumns::Size)) & Qt::ItemIsEnabled));
    w->grdCampos->setCurrentIndex(w->columnList()->index(1, NewTableColumns::FieldType));
    w->grdCampos->edit(w->grdCampos->currentIndex());
    test::saveScreenshot(w, QStringLiteral("frmNewTable_rows"));
    // post commits the row being edited before ddlText is read. In the script "id" is upper-cased,
    // row 0 keeps the default INTEGER, and rows are joined by ",\r\n".
    w->navigator->post();
    QCOMPARE(w->ddlText(),
             QStringLiteral("CREATE TABLE CLI(\r\nID INTEGER NOT NULL PRIMARY KEY,\r\n"
                            "NOME VARCHAR(60) CHARACTER SET WIN1252,\r\nNOVO_CAMPO3 NUMERIC(15,2)\r\n);"));
    w->spCompilar->click();
    QCOMPARE(m_ran, QStringList{"Criando tabela CLI"});
    QCOMPARE(m_host->changedCategories, QStringList{"Tabelas|40"});
    QVERIFY(m_asked.isEmpty()); // compiled: closing asks nothing
    QTRY_VERIFY(!alive);
    QCOMPARE(test::queryRows(m_db->path(), "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                           "RDB$RELATION_NAME = 'CLI' ORDER BY RDB$FIELD_POSITION"),
             (QStringList{"ID", "NOME", "NOVO_CAMPO3"}));
}

// Ticking "AutoIncremento" opens the dialog with GEN_CLI_ID from 0; "Ok" feeds the column.
void TestFrmNewTable::autoIncrementDialog() {
    TfrmNewTable w(record());
    w.show();
    w.spedtTableName->setText(QStringLiteral("CLI"));
    w.appendColumn();
    set(w, 0, NewTableColumns::FieldName, "ID");
    bool seen = false;
    // Registered before ticking AutoIncrement, since the tick opens the dialog modally. The
    // generator name is built from table and column: GEN_CLI_ID.
    test::whenModal<TfrmAutoInc>([&](TfrmAutoInc* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Autoincremento"));
        QCOMPARE(d->edtNewGenName->text(), QStringLiteral("GEN_CLI_ID"));
        QCOMPARE(d->edtInitialValue->text(), QStringLiteral("0"));
        QCOMPARE(d->cbGenName->currentText(), QStringLiteral("G_EXISTENTE"));
        d->chkCriarAutomatismo->setChecked(true);
        QVERIFY(d->synTrigger->text().contains(QStringLiteral("CREATE TRIGGER CLI_BI FOR CLI")));
        test::saveScreenshot(d, QStringLiteral("frmAutoInc_generator"));
        d->pgcAutoInc->setCurrentIndex(1);
        test::saveScreenshot(d, QStringLiteral("frmAutoInc_trigger"));
        // Picking the identity option unchecks and disables the trigger option. Going back to a
        // new generator allows it to be ticked again.
        d->rbIdentidade->setChecked(true);
        QVERIFY(!d->chkCriarAutomatismo->isChecked() && !d->chkCriarAutomatismo->isEnabled());
        d->rbNovoGerador->setChecked(true);
        d->chkCriarAutomatismo->setChecked(true);
        d->btnOk->click();
    });
    set(w, 0, NewTableColumns::AutoIncrement, Qt::Checked, Qt::CheckStateRole);
    QVERIFY(seen);
    QVERIFY(w.columnList()->column(0).autoIncrement);
    // The scheme follows the names the table and column have when compiled.
    set(w, 0, NewTableColumns::FieldName, "CODIGO");
    QVERIFY(w.ddlText().contains(
        QStringLiteral("\rCREATE GENERATOR GEN_CLI_ID;\rSET GENERATOR GEN_CLI_ID TO 0;")));
    QVERIFY(w.ddlText().contains(QStringLiteral("NEW.CODIGO = GEN_ID(GEN_CLI_ID,1)")));
    w.spCompilar->click();
    QCOMPARE(m_ran, QStringList{"Criando tabela CLI"});
    // The trigger fills the NULL key from GEN_CLI_ID, which starts at 0 and steps by 1, so the
    // first row gets 1.
    m_db->exec({"INSERT INTO CLI (CODIGO) VALUES (NULL)"});
    QCOMPARE(test::queryRows(m_db->path(), "SELECT CODIGO FROM CLI"), QStringList{"1"});
}

void TestFrmNewTable::cancelledDialogFeedsNothing() {
    TfrmNewTable w(record());
    w.show();
    w.appendColumn();
    // Cancelling leaves the flag and the check box unticked, and the script has no generator or
    // trigger text.
    test::whenModal<TfrmAutoInc>([](TfrmAutoInc* d) { d->btnCancelar->click(); });
    set(w, 0, NewTableColumns::AutoIncrement, Qt::Checked, Qt::CheckStateRole);
    QVERIFY(!w.columnList()->column(0).autoIncrement);
    QCOMPARE(w.columnList()
                 ->data(w.columnList()->index(0, NewTableColumns::AutoIncrement), Qt::CheckStateRole)
                 .toInt(),
             int(Qt::Unchecked));
    QCOMPARE(w.ddlText(), QStringLiteral("CREATE TABLE NOVA_TABELA(\r\nNOVO_CAMPO1 INTEGER\r\n);"));
}

// Rows not compiled are not dropped without a question; a refused statement keeps them.
void TestFrmNewTable::closingAsks() {
    TfrmNewTable w(record());
    w.show();
    QVERIFY(w.close()); // nothing typed: nothing to ask
    QVERIFY(m_asked.isEmpty());
    w.show();
    w.appendColumn();
    set(w, 0, NewTableColumns::FieldType, "VARCHAR"); // no size: the server refuses it
    w.spCompilar->click();
    // Two entries: the caption, then the server error. The window stays open with its row.
    QCOMPARE(m_ran.size(), 2);
    QVERIFY(w.isVisible());
    QCOMPARE(w.columnList()->rowCount(), 1);
    m_answer = false;
    QVERIFY(!w.close());
    QCOMPARE(m_asked.size(), 1);
    m_answer = true;
    QVERIFY(w.close());
}

// "Nova Tabela" from the main menu, the tool bar and the category menu each open a new window.
void TestFrmNewTable::opensFromEveryPath() {
    // The fixture's connection and host are released before the main window is built, and the
    // program home points at a temporary directory.
    m_connection.reset();
    auto home = test::makeTempDir();
    core::home::setHome(home->path());
    m_host.reset();
    auto main = std::make_unique<shell::TfrmPrincipal>(1046);
    main->show();
    app::registerProgramWindows();
    shell::TExplorerNode* db = main->AddDatabaseNode(
        core::RegisteredDatabases::makeRecord("Teste", m_db->path(), {}, "SYSDBA", "x", {}, {}));
    main->tree()->setCurrentItem(db);
    main->ConnectDatabase();
    // Selects the Tables category so the category menu action has a target.
    for (int i = 0; i < db->childCount(); ++i)
        if (shell::TfrmPrincipal::record(db->child(i))->Kind == core::kind::Tabelas)
            main->tree()->setCurrentItem(db->child(i));
    // Main menu, tool bar and category menu actions; each must open its own window, three in all.
    for (const char* item : {"SpTBXItem19", "SpTBXItem11", "SpTBXItem1"})
        main->findChild<QAction*>(item)->trigger();
    const QList<QMdiSubWindow*> windows = main->mdiArea()->subWindowList();
    QCOMPARE(windows.size(), 3);
    for (QMdiSubWindow* s : windows)
        QVERIFY(qobject_cast<TfrmNewTable*>(s->widget()));
    test::saveScreenshot(main.get(), QStringLiteral("frmNewTable_main"));
    main.reset();
}

void TestFrmNewTable::englishTexts() {
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        TfrmNewTable w(record());
        w.show();
        w.appendColumn();
        QCOMPARE(w.windowTitle(), QStringLiteral("Create New Table NOVA_TABELA"));
        QCOMPARE(w.grdCampos->model()->headerData(NewTableColumns::NotNull, Qt::Horizontal).toString(),
                 QStringLiteral("Not NULL"));
        QCOMPARE(w.spCompilar->text(), QStringLiteral("Compile Table"));
        test::saveScreenshot(&w, QStringLiteral("frmNewTable_english"));
        // The dialog is built on its own, only to check its translated texts.
        TfrmAutoInc d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Autoincrement"));
        QCOMPARE(d.rbIdentidade->text(),
                 QStringLiteral("Identity column (GENERATED BY DEFAULT AS IDENTITY)"));
    }
    // Put back the default language state once both windows are gone.
    core::lang() = core::LanguageState{};
}

QTEST_MAIN(TestFrmNewTable)
#include "tst_frmnewtable.moc"
