/*
 * Exercises the index window over a CLI table with a primary key, a unique two-column index, an
 * expression index and a plain one. Every test gets the WindowFixture database, host and question
 * recorder through openFixture. init swaps in a DDL runner that logs "script | caption" in m_ran
 * and then runs the script for real, so tests can check the exact script and the catalog it
 * leaves. Rows enter the window's IndexList through AddIndex or NewIndexRow, edits stay pending
 * until spCompilar runs one script, and the host then receives the changed category.
 */
#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "shell/TfrmPrincipal.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "tables/TfrmIndexes.h"
#include "tables/TfrmNavigatorBar.h"
#include "tables/TfrmTableFields.h"
#include "tables/WhenModal.h"
#include "tables/WindowFixture.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using namespace qm::tables;

namespace {

// The primary key brings a system-named index, found later by pkIndex. The other three give a
// unique index with two fields, an index computed by an expression and a plain single-field one.
const QStringList Fixture = {
    "CREATE TABLE CLI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CIDADE VARCHAR(40))",
    "CREATE UNIQUE INDEX IDX_CLI_NOME ON CLI (NOME, ID)",
    "CREATE INDEX IDX_CLI_UPPER ON CLI COMPUTED BY (UPPER(NOME))",
    "CREATE INDEX IDX_CLI_CIDADE ON CLI (CIDADE)",
};

} // namespace

class TestFrmIndexes : public QObject, test::WindowFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsTabsAndCompile();
    void fieldPicker();
    void deleteRows();
    void droppedIndexIsNotListedAgain();
    void keyIndexIsRefusedBeforeRunning();
    void closingAsks();
    void opensFromEveryPath();
    void englishTexts();

private:
    // Category number 7 is what shows up in m_host->changedCategories as "Índices|7".
    core::TItemKind record(const QString& index = {}) const {
        return fixtureRecord(core::kind::Indices, index, 7);
    }
    // Returns the first row of the query; value(0) gives an empty string if the table has no
    // primary key.
    QString pkIndex() const {
        return test::queryRows(m_db->path(),
                               "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                               "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")
            .value(0);
    }

    QStringList m_ran;
};

void TestFrmIndexes::init() {
    openFixture(Fixture);
    m_ran.clear();
    // The runner returns false for empty text without touching the database; otherwise it commits
    // and returns the server's outcome.
    ddl::setDdlRunner([this](const core::ConnectionValues& target, const QString& text,
                             const QString& caption, bool split) {
        m_ran << text + " | " + caption;
        return !text.isEmpty() && ddl::runAndCommit(target, text, split);
    });
}

void TestFrmIndexes::cleanup() {
    closeFixture();
}

void TestFrmIndexes::rowsTabsAndCompile() {
    TfrmIndexes w(record());
    w.show();
    // The second IDX_CLI_NOME adds no row, so two names give two rows. Loading alone leaves
    // compile disabled.
    w.AddIndex("IDX_CLI_NOME");
    w.AddIndex("IDX_CLI_UPPER");
    w.AddIndex("IDX_CLI_NOME");
    IndexList* list = w.indexList();
    QCOMPARE(list->size(), 2);
    QVERIFY(!w.spCompilar->isEnabled());
    // Fields are shown joined by a comma with no space, in index order.
    QCOMPARE(list->data(list->index(0, IndexList::Fields)).toString(), QStringLiteral("NOME,ID"));
    QCOMPARE(list->data(list->index(0, IndexList::Unique), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The expression tab shows and edits the current row's expression.
    w.grdIndices->setCurrentIndex(list->index(1, IndexList::Name));
    QCOMPARE(w.synExpressao->text(), QStringLiteral("(UPPER(NOME))"));
    // Editing the expression marks the row changed, which is what enables compile.
    w.synExpressao->setText(QStringLiteral("(UPPER(CIDADE))"));
    QVERIFY(w.spCompilar->isEnabled());
    // Tab 2 shows the current row's DDL alone; tab 3 shows the script for every row. CREATE and ON
    // are split by a bare "\r".
    w.pgcIndices->setCurrentIndex(2);
    QCOMPARE(w.synDDLUnica->text(),
             QStringLiteral("CREATE INDEX IDX_CLI_UPPER\rON CLI COMPUTED BY (UPPER(CIDADE));"));
    test::saveScreenshot(&w, QStringLiteral("frmIndexes_ddl"));
    w.pgcIndices->setCurrentIndex(3);
    QVERIFY(w.SynMemo1->text().startsWith(
        QStringLiteral("CREATE UNIQUE INDEX IDX_CLI_NOME\rON CLI (NOME,ID);\r\n\r\n")));
    w.pgcIndices->setCurrentIndex(0);
    // Three pending changes: IDX_CLI_NOME made inactive, the new expression, and a new row. The
    // new row starts as "_IDX", is renamed in lower case and gets table and fields.
    QVERIFY(list->setData(list->index(0, IndexList::Active), Qt::Unchecked, Qt::CheckStateRole));
    w.NewIndexRow();
    QCOMPARE(list->at(2).index.name, QStringLiteral("_IDX"));
    QVERIFY(list->setData(list->index(2, IndexList::Name), "idx_novo"));
    QVERIFY(list->setData(list->index(2, IndexList::Table), "CLI"));
    QVERIFY(list->setFields(2, {"CIDADE", "ID"}));
    test::saveScreenshot(&w, QStringLiteral("frmIndexes_rows"));
    w.spCompilar->click();
    // One run holds every change in row order: ALTER INACTIVE, then DROP and CREATE for the
    // changed expression, then CREATE for the new row with its name upper-cased.
    QCOMPARE(
        m_ran,
        QStringList{
            "ALTER INDEX IDX_CLI_NOME INACTIVE;\r\n\r\n"
            "DROP INDEX IDX_CLI_UPPER;\r\nCREATE INDEX IDX_CLI_UPPER\rON CLI COMPUTED BY (UPPER(CIDADE));"
            "\r\n\r\nCREATE INDEX IDX_NOVO\rON CLI (CIDADE,ID);\r\n | Script de Índices"});
    QCOMPARE(m_host->changedCategories, QStringList{"Índices|7"});
    QVERIFY(!w.spCompilar->isEnabled());
    QVERIFY(!list->hasPendingChanges());
    // The catalog confirms the result: IDX_CLI_NOME is inactive (1) and IDX_NOVO exists active
    // (0).
    QCOMPARE(
        test::queryRows(m_db->path(),
                        "SELECT TRIM(RDB$INDEX_NAME), COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE "
                        "RDB$INDEX_NAME IN ('IDX_CLI_NOME', 'IDX_NOVO') ORDER BY 1"),
        (QStringList{"IDX_CLI_NOME|1", "IDX_NOVO|0"}));
}

// The picker lists the index's fields in use (in order) and the others as available.
void TestFrmIndexes::fieldPicker() {
    TfrmIndexes w(record());
    w.show();
    w.AddIndex("IDX_CLI_NOME");
    w.grdIndices->setCurrentIndex(w.indexList()->index(0, IndexList::Fields));
    bool seen = false;
    test::whenModal<TfrmTableFields>([&](TfrmTableFields* p) {
        seen = true;
        QCOMPARE(p->windowTitle(), QStringLiteral("Campos da Tabela"));
        QCOMPARE(p->lblNomeTabela->text(), QStringLiteral("CLI"));
        QCOMPARE(p->lstEmUso->count(), 2);
        QCOMPARE(p->lstEmUso->item(0)->text(), QStringLiteral("NOME"));
        QCOMPARE(p->lstDisponiveis->item(0)->text(), QStringLiteral("CIDADE"));
        test::saveScreenshot(p, QStringLiteral("frmTableFields"));
        p->btnAdicionar->click(); // CIDADE (the first) into use, at the end
        p->lstEmUso->setCurrentRow(0);
        p->btnRemover->click(); // NOME out of use
        p->btnOk->click();
    });
    w.openFieldPicker();
    QVERIFY(seen);
    // NOME left and CIDADE was added after ID, so the order is ID, CIDADE.
    QCOMPARE(w.indexList()->at(0).index.fields, (QStringList{"ID", "CIDADE"}));
    // "Cancelar" changes nothing; "Ok" with nothing in use empties the list.
    test::whenModal<TfrmTableFields>([](TfrmTableFields* p) { p->btnCancelar->click(); });
    w.openFieldPicker();
    QCOMPARE(w.indexList()->at(0).index.fields, (QStringList{"ID", "CIDADE"}));
    test::whenModal<TfrmTableFields>([](TfrmTableFields* p) {
        while (p->lstEmUso->count() > 0)
            p->moveOutOfUse();
        p->btnOk->click();
    });
    w.openFieldPicker();
    QVERIFY(w.indexList()->at(0).index.fields.isEmpty());
}

void TestFrmIndexes::deleteRows() {
    TfrmIndexes w(record());
    w.show();
    w.AddIndex("IDX_CLI_CIDADE");
    w.NewIndexRow();
    QAction* remove = w.navigator->findChild<QAction*>("navDelete");
    remove->trigger(); // the new row: no statement
    QVERIFY(m_ran.isEmpty());
    QCOMPARE(w.indexList()->size(), 1);
    // Deleting a row that exists in the database runs a DROP with its own caption and tells the
    // host.
    w.grdIndices->setCurrentIndex(w.indexList()->index(0, 0));
    remove->trigger();
    QCOMPARE(m_ran, QStringList{"DROP INDEX IDX_CLI_CIDADE | Apagando índice IDX_CLI_CIDADE"});
    QCOMPARE(w.indexList()->size(), 0);
    QCOMPARE(m_host->changedCategories, QStringList{"Índices|7"});
}

// Indexes added one after another are looked up in one reading of every index; a drop made meanwhile by
// the window is not answered from that reading.
void TestFrmIndexes::droppedIndexIsNotListedAgain() {
    TfrmIndexes w(record());
    w.show();
    w.AddIndex("IDX_CLI_NOME");
    w.AddIndex("IDX_CLI_CIDADE");
    // The second name is answered from the reading made for the first and still gets its fields.
    QCOMPARE(w.indexList()->at(1).index.fields, QStringList{"CIDADE"});
    w.grdIndices->setCurrentIndex(w.indexList()->index(1, 0));
    w.navigator->findChild<QAction*>("navDelete")->trigger();
    QCOMPARE(w.indexList()->size(), 1);
    // The index was just dropped by the window, so adding it again lists nothing and gives one
    // question naming it.
    w.AddIndex("IDX_CLI_CIDADE");
    QCOMPARE(w.indexList()->size(), 1);
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().contains("IDX_CLI_CIDADE"));
}

// An index that backs a key is neither changed nor dropped: the user is told before anything runs.
void TestFrmIndexes::keyIndexIsRefusedBeforeRunning() {
    TfrmIndexes w(record());
    w.show();
    w.AddIndex(pkIndex());
    QVERIFY(w.indexList()->at(0).backsKey());
    w.grdIndices->setCurrentIndex(w.indexList()->index(0, 0));
    // Renaming, deleting and opening the picker are each refused for a key index. setData returns
    // false, and delete and picker each ask, for three messages and no script.
    QVERIFY(!w.indexList()->setData(w.indexList()->index(0, IndexList::Name), "OUTRO"));
    w.navigator->findChild<QAction*>("navDelete")->trigger();
    w.openFieldPicker();
    QCOMPARE(m_asked.size(), 3);
    QVERIFY(m_asked.first().contains(QStringLiteral("PRIMARY KEY")));
    QVERIFY(m_ran.isEmpty());
    QCOMPARE(w.indexList()->size(), 1);
    QVERIFY(w.synExpressao->isReadOnly());
}

void TestFrmIndexes::closingAsks() {
    TfrmIndexes w(record());
    w.show();
    w.AddIndex("IDX_CLI_CIDADE");
    // With nothing pending, close succeeds without a question.
    QVERIFY(w.close()); // nothing pending
    QVERIFY(m_asked.isEmpty());
    w.show();
    // Ticking Unique makes the row pending. With m_answer false the close is refused and the
    // change kept; with true it goes through.
    QVERIFY(
        w.indexList()->setData(w.indexList()->index(0, IndexList::Unique), Qt::Checked, Qt::CheckStateRole));
    m_answer = false;
    QVERIFY(!w.close());
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(w.indexList()->hasPendingChanges()); // kept
    m_answer = true;
    QVERIFY(w.close());
}

// Double-click and "Editar Índice" show an index in the database's window; "Novo Índice" starts a new row.
void TestFrmIndexes::opensFromEveryPath() {
    // The fixture's connection and host are dropped so only the main window's own connection and
    // host are in play. The program home points at a temporary directory.
    m_connection.reset();
    m_host.reset();
    auto home = test::makeTempDir();
    core::home::setHome(home->path());
    auto main = std::make_unique<shell::TfrmPrincipal>(1046);
    main->show();
    app::registerProgramWindows();
    shell::TExplorerNode* db = main->AddDatabaseNode(
        core::RegisteredDatabases::makeRecord("Teste", m_db->path(), {}, "SYSDBA", "x", {}, {}));
    main->tree()->setCurrentItem(db);
    main->ConnectDatabase();
    // Finds the Indices category under the connected database node.
    QTreeWidgetItem* indices = nullptr;
    for (int i = 0; i < db->childCount(); ++i)
        if (shell::TfrmPrincipal::record(db->child(i))->Kind == core::kind::Indices)
            indices = db->child(i);
    QVERIFY(indices);
    const auto node = [&](const QString& name) -> QTreeWidgetItem* {
        for (int i = 0; i < indices->childCount(); ++i)
            if (shell::TfrmPrincipal::record(indices->child(i))->ObjectName == name)
                return indices->child(i);
        return nullptr;
    };
    // Double-click, "Editar Índice" and "Novo Índice" all land in one MDI window: two listed
    // indexes plus one new row.
    emit main->tree()->itemDoubleClicked(node("IDX_CLI_NOME"), 0);
    main->tree()->setCurrentItem(node("IDX_CLI_CIDADE"));
    QVERIFY(main->runOpener("Open:Índices")); // "Editar Índice"
    main->tree()->setCurrentItem(indices);
    main->findChild<QAction*>("SpTBXItem13")->trigger(); // "Novo Índice"
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    auto* w = qobject_cast<TfrmIndexes*>(main->mdiArea()->subWindowList().first()->widget());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), "Índices: Teste (" + m_db->path() + ")");
    QCOMPARE(w->indexList()->size(), 3);
    QVERIFY(w->indexList()->at(2).isNew());
    test::saveScreenshot(main.get(), QStringLiteral("frmIndexes_main"));
    // The new row is removed before the main window and its child window are destroyed.
    w->indexList()->remove(2);
    main.reset();
}

void TestFrmIndexes::englishTexts() {
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        TfrmIndexes w(record());
        w.show();
        w.AddIndex("IDX_CLI_NOME");
        QCOMPARE(w.pgcIndices->tabText(3), QStringLiteral("All DDL"));
        QCOMPARE(w.grdIndices->model()->headerData(IndexList::Table, Qt::Horizontal).toString(),
                 QStringLiteral("Related Table"));
        test::saveScreenshot(&w, QStringLiteral("frmIndexes_english"));
        // The picker is built directly from a table name, all its fields and the fields in use,
        // only to check its title.
        TfrmTableFields picker("CLI", {"ID", "NOME"}, {"NOME"});
        QCOMPARE(picker.windowTitle(), QStringLiteral("Table Fields"));
    }
    // Put back the default language state once both windows are gone.
    core::lang() = core::LanguageState{};
}

QTEST_MAIN(TestFrmIndexes)
#include "tst_frmindexes.moc"
