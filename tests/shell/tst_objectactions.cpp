/*
 * Drives the main window's explorer tree and actions against a real test database. It covers each
 * category's context menu and its enabled items, dropping objects through the modal DDL dialog,
 * refreshing a category, and opening the SQL editor and the script executor. It also covers how
 * windows registered in WindowRegistry are created, reused by caption and given window-bar
 * buttons. start builds a fresh main window in a new home, registers database A and connects it;
 * the helpers then find category and object nodes by record Kind and text. Every Ask request is
 * recorded and answered with a default Answer. Some tests register their own WindowEntry objects
 * whose windows record what they were told.
 */
#include "app/ProgramWindows.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "core/WindowCaptions.h"
#include "ddl/TfrmExecuteScript.h"
#include "shell/TfrmPrincipal.h"
#include "shell/WindowRegistry.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TWBButton.h"

#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace qm;
using qm::core::RegisteredDatabases;
using namespace qm::shell;

namespace {

// A stand-in for a window that a later part builds: it records what its opener told it.
struct Placeholder : QWidget {
    // Each object name its present callback received, or "new" for a creation request, in call
    // order.
    QStringList told;
};

} // namespace

class TestObjectActions : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;
    // Built once in initTestCase with related tables, a view, a sequence, a role and an index.
    std::unique_ptr<test::TestDb> m_db;
    std::unique_ptr<TfrmPrincipal> m_main;
    QList<widgets::Ask::Request> m_asked;
    // Node of registration "A" in the current main window; replaced by every call to start.
    TExplorerNode* m_dbNode = nullptr;

    // The previous window is closed first, with Closing set. A new home keeps registrations from
    // carrying over, and the window is sized and shown so right-clicks land on laid-out items.
    // ConnectDatabase follows setCurrentItem because it acts on the selected node. Once connected,
    // A has twelve child nodes.
    void start(int languageId) {
        if (m_main) {
            m_main->Closing = true;
            m_main.reset();
        }
        m_home = test::makeTempDir();
        core::home::setHome(m_home->path());
        m_main = std::make_unique<TfrmPrincipal>(languageId);
        m_main->resize(1000, 700);
        m_main->show();
        m_dbNode = m_main->AddDatabaseNode(RegisteredDatabases::makeRecord(
            QStringLiteral("A"), m_db->path(), {}, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {}));
        m_main->tree()->setCurrentItem(m_dbNode);
        m_main->ConnectDatabase();
        QCOMPARE(m_dbNode->childCount(), 12);
    }
    // The same file registered under a second name.
    TExplorerNode* addSecondRegistration() {
        // Same file as A, so the same objects appear under a second node whose captions name "B".
        TExplorerNode* b = m_main->AddDatabaseNode(RegisteredDatabases::makeRecord(
            QStringLiteral("B"), m_db->path(), {}, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {}));
        m_main->tree()->setCurrentItem(b);
        m_main->ConnectDatabase();
        return b;
    }
    // Linear search of the database node's children by record Kind; defaults to A and returns null
    // when no child matches.
    TExplorerNode* category(const QString& kind, TExplorerNode* db = nullptr) {
        db = db ? db : m_dbNode;
        for (int i = 0; i < db->childCount(); ++i)
            if (static_cast<TExplorerNode*>(db->child(i))->record.Kind == kind)
                return static_cast<TExplorerNode*>(db->child(i));
        return nullptr;
    }
    // Null when either the category or the object is absent; the c && guard covers a missing
    // category.
    TExplorerNode* object(const QString& kind, const QString& name, TExplorerNode* db = nullptr) {
        TExplorerNode* c = category(kind, db);
        for (int i = 0; c && i < c->childCount(); ++i)
            if (c->child(i)->text(0) == name)
                return static_cast<TExplorerNode*>(c->child(i));
        return nullptr;
    }
    // Object texts in tree order; an empty list when the category is missing.
    QStringList names(const QString& kind) {
        QStringList list;
        TExplorerNode* c = category(kind);
        for (int i = 0; c && i < c->childCount(); ++i)
            list << c->child(i)->text(0);
        return list;
    }
    // Any QAction under the main window with that object name, or null.
    QAction* act(const QString& name) { return m_main->findChild<QAction*>(name); }
    // A per-database window kind as the object windows of its category register it: the node's object
    // shown ("Open:"), a new one started ("New:"), and for generators the edit item's most recent window.
    static void registerDatabaseWindow(const QString& kind, const QString& title, const QString& form) {
        WindowEntry open;
        open.command = QStringLiteral("Open:") + kind;
        open.scope = WindowScope::Database;
        open.title = title;
        open.formSection = form;
        open.needs = WindowEntry::Needs::Object;
        // Only the generator kind has bringToFront turned off.
        open.bringToFront = kind != QStringLiteral("Geradores");
        open.create = [](const OpenRequest&) { return new Placeholder; };
        open.present = [](QWidget* w, const OpenRequest& r) {
            static_cast<Placeholder*>(w)->told << r.record->ObjectName;
        };
        // A copy of open, so it shares scope, title, form and create. It differs in command, in
        // needing only the record, and in recording "new".
        WindowEntry create = open;
        create.command = QStringLiteral("New:") + kind;
        create.needs = WindowEntry::Needs::Record;
        create.present = [](QWidget* w, const OpenRequest&) { static_cast<Placeholder*>(w)->told << "new"; };
        // New-index windows get their own caption, "Índices : A (path)", which creationWindows
        // shows the index openers do not find.
        if (kind == QStringLiteral("Índices"))
            create.ownCaption = [](const TItemKind& r) { return core::newIndexesCaption(r); };
        WindowRegistry::add({open, create});
        if (kind != QStringLiteral("Geradores"))
            return;
        // "Edit:Geradores" reuses the most recent generator window without telling it anything.
        // When none exists, it opens one captioned by editGeneratorCaption, giving "Geradores : A
        // (path)".
        WindowEntry edit = open;
        edit.command = QStringLiteral("Edit:Geradores");
        edit.reuseMostRecent = true;
        edit.ownCaption = [](const TItemKind& r) { return core::editGeneratorCaption(r); };
        WindowRegistry::add(edit);
    }
    // Emits the tree's context-menu signal at the item's centre instead of a mouse event.
    // Scrolling first keeps that point inside the viewport. The handler selects the item before
    // showing the menu.
    void rightClick(QTreeWidgetItem* item) {
        QTreeWidget* tree = m_main->tree();
        tree->scrollToItem(item);
        emit tree->customContextMenuRequested(tree->visualItemRect(item).center());
    }
    // Texts of the window-bar buttons in bar order, with separators skipped.
    QStringList buttonTexts() {
        QStringList list;
        for (QAction* a : m_main->windowBar()->actions())
            if (!a->isSeparator())
                list << a->text();
        return list;
    }
    // Each child window is closed through its parent, the MDI subwindow. Posted deferred deletions
    // are then run, so later counts of windows and buttons no longer include them.
    void closeAllWindows() {
        for (QWidget* w : m_main->childWindows())
            w->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Deletes the selected object with the category menu's delete item; the DDL dialog is checked and
    // answered by the function given.
    void dropSelected(const QString& deleteItem, const std::function<void(ddl::TfrmExecuteScript*)>& answer) {
        bool seen = false;
        // The DDL dialog is modal, so trigger() blocks inside its event loop. A 20 ms timer keeps
        // running in that loop, finds the dialog as the active modal widget and calls answer once,
        // guarded by seen.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<ddl::TfrmExecuteScript*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            answer(dialog);
            // A failed check leaves the dialog open: close it, rolling back.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        act(deleteItem)->trigger();
        // Fails the test when no DDL dialog appeared during the trigger.
        QVERIFY(seen);
    }

private slots:
    void initTestCase() {
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        // Answers every question with a default Answer, so file questions come back empty.
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r;
            return widgets::Ask::Answer{};
        });
        m_db = std::make_unique<test::TestDb>(QStringLiteral("actions.fdb"));
        // DETALHE references MESTRE, which is why dropping MESTRE is refused later. "Order Lines"
        // is quoted, mixed-case and contains a blank. The view, sequence, role and index give the
        // menu rows something to act on.
        m_db->exec(
            {QStringLiteral("CREATE TABLE MESTRE (ID INTEGER NOT NULL PRIMARY KEY)"),
             QStringLiteral("CREATE TABLE DETALHE (ID INTEGER, MESTRE_ID INTEGER REFERENCES MESTRE(ID))"),
             QStringLiteral("CREATE TABLE \"Order Lines\" (ID INTEGER)"),
             QStringLiteral("CREATE VIEW V_MESTRE AS SELECT ID FROM MESTRE"),
             QStringLiteral("CREATE SEQUENCE G_UM"), QStringLiteral("CREATE ROLE LEITOR"),
             QStringLiteral("CREATE INDEX IX_DETALHE ON DETALHE (ID)")});
        m_db->detach();
    }
    void cleanupTestCase() {
        if (m_main) {
            m_main->Closing = true;
            m_main.reset();
        }
        widgets::Ask::setHandler({});
    }
    // Re-registers the program's own windows before each test; several tests then add their own
    // entries.
    void init() {
        m_asked.clear();
        app::registerProgramWindows();
    }

    // A row names the language id, category kind, object (empty selects the category node), the
    // menu's object name, the edit, delete and refresh item names, and the expected edit and
    // delete texts. On a category node the texts end in "...".
    void categoryMenus_data() {
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("objectName"); // empty: the category node
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("editItem");
        QTest::addColumn<QString>("deleteItem");
        QTest::addColumn<QString>("refreshItem");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<QString>("deleteText");
        QTest::newRow("pt table") << 1046 << "Tabelas"
                                  << "MESTRE"
                                  << "spTablePopup"
                                  << "spppEdittable"
                                  << "spppDelTable"
                                  << "spAtualizar"
                                  << "Editar tabela MESTRE"
                                  << "Apagar tabela MESTRE";
        QTest::newRow("pt tables") << 1046 << "Tabelas"
                                   << ""
                                   << "spTablePopup"
                                   << "spppEdittable"
                                   << "spppDelTable"
                                   << "spAtualizar"
                                   << "Editar tabela ..."
                                   << "Apagar tabela ...";
        QTest::newRow("pt index") << 1046 << "Índices"
                                  << "IX_DETALHE"
                                  << "spIndices"
                                  << "spppEditarIndice"
                                  << "spppDelIndice"
                                  << "spppAtualizarIndice"
                                  << "Editar Índice IX_DETALHE"
                                  << "Apagar Índice IX_DETALHE";
        QTest::newRow("pt role") << 1046 << "Perfis"
                                 << "LEITOR"
                                 << "spRoles"
                                 << "spppEditarPerfil"
                                 << "spppApagarPerfil"
                                 << "spppAtualizarPerfil"
                                 << "Editar Perfil LEITOR"
                                 << "Apagar Perfil LEITOR";
        QTest::newRow("en generator") << 1033 << "Geradores"
                                      << "G_UM"
                                      << "spGeradores"
                                      << "spEditarGerador"
                                      << "spApagarGerador"
                                      << "spAtualizarGerador"
                                      << "Edit Generator G_UM"
                                      << "Drop Generator G_UM";
        QTest::newRow("en views") << 1033 << "Visões"
                                  << ""
                                  << "spPopuView"
                                  << "sppeditView"
                                  << "sppdelview"
                                  << "spAtualizarView"
                                  << "Edit View ..."
                                  << "Drop View ...";
    }
    void categoryMenus() {
        QFETCH(int, languageId);
        QFETCH(QString, kind);
        QFETCH(QString, objectName);
        QFETCH(QString, menu);
        start(languageId);
        QTreeWidgetItem* node = objectName.isEmpty() ? category(kind) : object(kind, objectName);
        QVERIFY(node);
        // The right-click must both select the node and show the category's menu.
        rightClick(node);
        QCOMPARE(m_main->tree()->currentItem(), node);
        QMenu* popup = m_main->categoryMenu(kind);
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), menu);
        QVERIFY(popup->isVisible());
        QFETCH(QString, editItem);
        QFETCH(QString, deleteItem);
        QFETCH(QString, refreshItem);
        QFETCH(QString, editText);
        QFETCH(QString, deleteText);
        QCOMPARE(act(editItem)->text(), editText);
        QCOMPARE(act(deleteItem)->text(), deleteText);
        // Delete is enabled only on an object, and refresh only on the category node.
        const bool onObject = !objectName.isEmpty();
        QCOMPARE(act(deleteItem)->isEnabled(), onObject);
        QCOMPARE(act(refreshItem)->isEnabled(), !onObject);
        // An edit item opens a window: enabled on an object once that window exists ("Editar Perfil",
        // which opens nothing, always on an object).
        const QString command = act(editItem)->property("qmCommand").toString();
        QCOMPARE(act(editItem)->isEnabled(), onObject && (command.isEmpty() || WindowRegistry::has(command)));
        popup->close();
        // The database node has its own menu.
        rightClick(m_dbNode);
        // Connect is disabled because start has already connected A.
        QVERIFY(m_main->findChild<QMenu*>(QStringLiteral("tbxBancoPopup"))->isVisible());
        QVERIFY(!act(QStringLiteral("pmConectar"))->isEnabled());
        m_main->findChild<QMenu*>(QStringLiteral("tbxBancoPopup"))->close();
    }

    // A drop the server refuses: its error is shown with "Gravar" hidden; after "Cancelar" the table is
    // still listed.
    void dropRefused() {
        start(1046);
        // The foreign key from DETALHE makes the server refuse this drop.
        m_main->tree()->setCurrentItem(object(core::kind::Tabelas, QStringLiteral("MESTRE")));
        dropSelected(QStringLiteral("spppDelTable"), [](ddl::TfrmExecuteScript* dialog) {
            QCOMPARE(dialog->synDDL->text().trimmed(), QStringLiteral("DROP TABLE MESTRE;"));
            QVERIFY(!dialog->mmErrorInfo->toPlainText().isEmpty());
            // SpTBXButton1 is "Gravar" and SpTBXButton2 is "Cancelar". The error appears inside
            // the dialog, so nothing reaches Ask.
            QVERIFY(dialog->SpTBXButton1->isHidden());
            dialog->SpTBXButton2->click();
        });
        QVERIFY(names(core::kind::Tabelas).contains(QStringLiteral("MESTRE")));
        QVERIFY(m_asked.isEmpty());
    }

    // A quoted mixed-case name with a blank is dropped, and the category lists what remains.
    void dropQuotedName() {
        start(1046);
        QVERIFY(object(core::kind::Tabelas, QStringLiteral("Order Lines")));
        m_main->tree()->setCurrentItem(object(core::kind::Tabelas, QStringLiteral("Order Lines")));
        dropSelected(QStringLiteral("spppDelTable"), [](ddl::TfrmExecuteScript* dialog) {
            // The name is quoted in the generated DDL. With no error shown, "Gravar" commits it.
            QCOMPARE(dialog->synDDL->text().trimmed(), QStringLiteral("DROP TABLE \"Order Lines\";"));
            QVERIFY(dialog->mmErrorInfo->toPlainText().isEmpty());
            dialog->SpTBXButton1->click();
        });
        QCOMPARE(names(core::kind::Tabelas), (QStringList{"DETALHE", "MESTRE"}));
        // The category caption's count follows the re-read: three tables minus one gives "Tabelas
        // (2)".
        QCOMPARE(category(core::kind::Tabelas)->text(0), QStringLiteral("Tabelas (2)"));
    }

    // "Atualizar" on a category node re-reads it: an exception made elsewhere shows up.
    void refreshItem() {
        start(1046);
        QCOMPARE(names(core::kind::Excecoes), QStringList());
        // Created through the test's own connection while the explorer is still connected, so the
        // tree does not show it yet.
        m_db->exec({QStringLiteral("CREATE EXCEPTION E_NOVA 'nova'")});
        m_db->detach();
        rightClick(category(core::kind::Excecoes));
        // The right-click only selects the category; the menu is closed and the item triggered
        // directly.
        m_main->categoryMenu(core::kind::Excecoes)->close();
        QVERIFY(act(QStringLiteral("spppAtualizarExce"))->isEnabled());
        act(QStringLiteral("spppAtualizarExce"))->trigger();
        QCOMPARE(names(core::kind::Excecoes), QStringList{"E_NOVA"});
        QCOMPARE(category(core::kind::Excecoes)->text(0), QStringLiteral("Exceções (1)"));
    }

    // The SQL editor and the script executor: always a new window, with their captions and buttons.
    void toolWindows() {
        start(1046);
        m_main->tree()->setCurrentItem(category(core::kind::Tabelas));
        QVERIFY(act(QStringLiteral("spEditorSQL"))->isEnabled());
        QVERIFY(act(QStringLiteral("spExecutorScript"))->isEnabled());
        // Two triggers give two editors. spExecutorScript and spScript each open a script executor
        // with empty text.
        act(QStringLiteral("spEditorSQL"))->trigger();
        act(QStringLiteral("spEditorSQL"))->trigger();
        act(QStringLiteral("spExecutorScript"))->trigger();
        act(QStringLiteral("spScript"))->trigger();
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.value(0).text));
        // The editor caption combines the tool title with the registration name and its path.
        const QString caption = QStringLiteral("Editor SQL: A (%1)").arg(m_db->path());
        int editors = 0, executors = 0;
        for (QWidget* w : m_main->childWindows()) {
            if (qobject_cast<sqltools::TfrmSQLEditor*>(w)) {
                ++editors;
                QCOMPARE(w->windowTitle(), caption);
            } else if (auto* s = qobject_cast<sqltools::TfrmScriptExecute*>(w)) {
                ++executors;
                QVERIFY(s->synSQL->text().isEmpty());
            }
        }
        QCOMPARE(editors, 2);
        QCOMPARE(executors, 2);
        QCOMPARE(buttonTexts(),
                 (QStringList{"Editor SQL", "Editor SQL", "Executor de Script", "Executor de Script"}));
        closeAllWindows();
        QVERIFY(buttonTexts().isEmpty());
    }

    // In English the tool caption and button carry the translated title, and the windows and the DDL
    // dialog are translated when created.
    void englishToolWindows() {
        // Registration and texts follow the English language id.
        start(1033);
        m_main->tree()->setCurrentItem(category(core::kind::Tabelas));
        act(QStringLiteral("spEditorSQL"))->trigger();
        QCOMPARE(m_main->childWindows().size(), 1);
        QWidget* editor = m_main->childWindows().first();
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Editor: A (%1)").arg(m_db->path()));
        QCOMPARE(buttonTexts(), QStringList{"SQL Editor"});
        // SpTBXItem1 is the editor's compile action.
        QCOMPARE(editor->findChild<QAction*>(QStringLiteral("SpTBXItem1"))->text(),
                 QStringLiteral("Compile"));
        closeAllWindows();
        // A DDL dialog built after the main window exists comes out translated, shown by its
        // "Commit" and "Cancel" buttons.
        ddl::TfrmExecuteScript dialog;
        QCOMPARE(dialog.SpTBXButton1->text(), QStringLiteral("Commit"));
        QCOMPARE(dialog.SpTBXButton2->text(), QStringLiteral("Cancel"));
    }

    // The tools' messages and file questions reach Ask once the main window exists.
    void toolQuestionsGoToAsk() {
        start(1046);
        // A grid made after the main window exists routes its error, save and info prompts through
        // Ask.
        widgets::DataGrid grid;
        grid.showError(QStringLiteral("falhou"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.last().text, QStringLiteral("falhou"));
        QCOMPARE(m_asked.last().icon, widgets::Ask::Icon::Error);
        // The handler's default Answer holds no file, so the save question returns an empty name.
        QVERIFY(grid.askSaveFileName(QStringLiteral("Exportar dados"),
                                     QStringLiteral("Planilha do Excel (*.xlsx)"), QStringLiteral("xlsx"))
                    .isEmpty());
        QCOMPARE(m_asked.last().kind, widgets::Ask::Kind::SaveFile);
        // The filter reaches Ask as "description|pattern".
        QCOMPARE(m_asked.last().filter, QStringLiteral("Planilha do Excel (*.xlsx)|*.xlsx"));
        grid.showMessage(QStringLiteral("pronto"));
        QCOMPARE(m_asked.last().text, QStringLiteral("pronto"));
        // A DDL run on a database that cannot be opened shows the server's error.
        QVERIFY(!ddl::RunDDL(m_home->path() + QStringLiteral("/none.fdb"), QStringLiteral("SYSDBA"),
                             QStringLiteral("x"), {}, QStringLiteral("DROP TABLE X;"),
                             QStringLiteral("teste"), {}, true));
        // Four requests: showError, the save question, showMessage and the RunDDL error.
        QCOMPARE(m_asked.size(), 4);
        QCOMPARE(m_asked.last().icon, widgets::Ask::Icon::Error);
    }

    // Object windows are reused by their exact caption; the button shows the object name.
    void objectWindowReuse() {
        start(1046);
        // Object-scoped table windows, keyed by caption "Tabela: [object] : registration (path)".
        WindowEntry tables;
        tables.command = QStringLiteral("Open:Tabelas");
        tables.scope = WindowScope::Object;
        tables.title = QStringLiteral("Tabela");
        tables.formSection = QStringLiteral("frmBaseTableWnd");
        tables.needs = WindowEntry::Needs::Object;
        tables.create = [](const OpenRequest&) { return new Placeholder; };
        WindowRegistry::add(tables);
        QTreeWidgetItem* mestre = object(core::kind::Tabelas, QStringLiteral("MESTRE"));
        emit m_main->tree()->itemDoubleClicked(mestre, 0);
        emit m_main->tree()->itemDoubleClicked(object(core::kind::Tabelas, QStringLiteral("DETALHE")), 0);
        // Double-clicking MESTRE, DETALHE and MESTRE again opens two windows. Each button shows
        // the object's name.
        emit m_main->tree()->itemDoubleClicked(mestre, 0);
        QCOMPARE(m_main->childWindows().size(), 2);
        QCOMPARE(buttonTexts(), (QStringList{"MESTRE", "DETALHE"}));
        const QString caption = QStringLiteral("Tabela: [MESTRE] : A (%1)").arg(m_db->path());
        QWidget* first = m_main->FindChildWindow(caption);
        QVERIFY(first);
        // The reused window is also brought to the front.
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), first);
        // Enter on a table node and the menu's edit item reach the same window.
        m_main->tree()->setCurrentItem(object(core::kind::Tabelas, QStringLiteral("DETALHE")));
        // Enter on a selected table node opens, or here reuses, the same window as a double-click.
        QTest::keyClick(m_main->tree(), Qt::Key_Return);
        QCOMPARE(m_main->childWindows().size(), 2);
        m_main->tree()->setCurrentItem(mestre);
        rightClick(mestre);
        QVERIFY(act(QStringLiteral("spppEdittable"))->isEnabled());
        m_main->categoryMenu(core::kind::Tabelas)->close();
        act(QStringLiteral("spppEdittable"))->trigger();
        QCOMPARE(m_main->childWindows().size(), 2);
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), first);
        // The same table under another registration has another caption, so another window.
        TExplorerNode* b = addSecondRegistration();
        emit m_main->tree()->itemDoubleClicked(object(core::kind::Tabelas, QStringLiteral("MESTRE"), b), 0);
        QCOMPARE(m_main->childWindows().size(), 3);
        // Under B the caption names B, so the same table gets a third window.
        QVERIFY(m_main->FindChildWindow(QStringLiteral("Tabela: [MESTRE] : B (%1)").arg(m_db->path())));
        closeAllWindows();
    }

    // Per-database windows: one per database and kind, told what to show; "Editar Gerador" shows the
    // last one unchanged, or opens one without a button.
    void databaseWindows() {
        start(1046);
        registerDatabaseWindow(QStringLiteral("Geradores"), QStringLiteral("Geradores"),
                               QStringLiteral("frmGeradoresWnd"));
        QTreeWidgetItem* g = object(core::kind::Geradores, QStringLiteral("G_UM"));
        // Two double-clicks and "Novo Gerador" all go to one window. The window records G_UM,
        // G_UM, new, and its button shows the title "Geradores".
        emit m_main->tree()->itemDoubleClicked(g, 0);
        emit m_main->tree()->itemDoubleClicked(g, 0);
        act(QStringLiteral("SpTBXItem15"))->trigger(); // "Novo Gerador"
        QCOMPARE(m_main->childWindows().size(), 1);
        auto* window = static_cast<Placeholder*>(m_main->childWindows().first());
        QCOMPARE(window->windowTitle(), QStringLiteral("Geradores: A (%1)").arg(m_db->path()));
        QCOMPARE(window->told, (QStringList{"G_UM", "G_UM", "new"}));
        QCOMPARE(buttonTexts(), QStringList{"Geradores"});
        // Each database has its own window; a generator of the first goes to the first one.
        TExplorerNode* b = addSecondRegistration();
        // B's generator opens B's own window. A's generator still reaches A's window, which
        // records a fourth entry.
        emit m_main->tree()->itemDoubleClicked(object(core::kind::Geradores, QStringLiteral("G_UM"), b), 0);
        QCOMPARE(m_main->childWindows().size(), 2);
        emit m_main->tree()->itemDoubleClicked(g, 0);
        QCOMPARE(window->told, (QStringList{"G_UM", "G_UM", "new", "G_UM"}));
        auto* second = static_cast<Placeholder*>(m_main->childWindows().last());
        QCOMPARE(second->windowTitle(), QStringLiteral("Geradores: B (%1)").arg(m_db->path()));
        QCOMPARE(second->told, QStringList{"G_UM"});
        second->parentWidget()->close();
        // Deferred deletion is flushed so B's window is gone before the next count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_main->tree()->setCurrentItem(g);
        // With A's window still open, "Editar Gerador" reuses it and tells it nothing, so told
        // stays at four.
        act(QStringLiteral("spEditarGerador"))->trigger();
        QCOMPARE(m_main->childWindows().size(), 1);
        QCOMPARE(window->told.size(), 4);
        closeAllWindows();
        m_main->tree()->setCurrentItem(object(core::kind::Geradores, QStringLiteral("G_UM")));
        // With no generator window left, "Editar Gerador" opens one captioned "Geradores : A
        // (path)", with a space before the colon and no window-bar button.
        act(QStringLiteral("spEditarGerador"))->trigger();
        QCOMPARE(m_main->childWindows().size(), 1);
        window = static_cast<Placeholder*>(m_main->childWindows().first());
        QCOMPARE(window->windowTitle(), QStringLiteral("Geradores : A (%1)").arg(m_db->path()));
        QCOMPARE(window->told, QStringList{"G_UM"});
        QVERIFY(buttonTexts().isEmpty());
        closeAllWindows();
    }

    // Creation windows are always new, with their fixed button text. A window made for new indexes is
    // captioned "Índices : ", which the index openers' search does not find.
    void creationWindows() {
        start(1046);
        // Creation scope: every trigger opens a new window whose button carries this fixed text.
        WindowEntry newTable;
        newTable.command = QStringLiteral("New:Tabelas");
        newTable.scope = WindowScope::Creation;
        newTable.buttonText = QStringLiteral("NOVA_TABELA");
        newTable.create = [](const OpenRequest&) { return new Placeholder; };
        WindowRegistry::add(newTable);
        registerDatabaseWindow(QStringLiteral("Índices"), QStringLiteral("Índices"),
                               QStringLiteral("frmIndexes"));
        m_main->tree()->setCurrentItem(category(core::kind::Indices));
        // "Nova Tabela" and its tool-bar button each add a creation window. Two "Novo Índice"
        // triggers add two index windows captioned "Índices : A (path)".
        act(QStringLiteral("SpTBXItem19"))->trigger(); // "Nova Tabela"
        act(QStringLiteral("SpTBXItem11"))->trigger(); // its tool-bar button
        act(QStringLiteral("SpTBXItem13"))->trigger(); // "Novo Índice"
        act(QStringLiteral("SpTBXItem13"))->trigger();
        QCOMPARE(buttonTexts(), (QStringList{"NOVA_TABELA", "NOVA_TABELA", "Índices", "Índices"}));
        const QString path = m_db->path();
        QCOMPARE(m_main->childWindows().at(2)->windowTitle(), QStringLiteral("Índices : A (%1)").arg(path));
        QCOMPARE(m_main->childWindows().at(3)->windowTitle(), QStringLiteral("Índices : A (%1)").arg(path));
        // The double-click looks for "Índices: A (path)" and does not find the spaced captions, so
        // it opens a fifth window.
        emit m_main->tree()->itemDoubleClicked(object(core::kind::Indices, QStringLiteral("IX_DETALHE")), 0);
        QCOMPARE(m_main->childWindows().size(), 5);
        auto* index = static_cast<Placeholder*>(m_main->childWindows().at(4));
        QCOMPARE(index->windowTitle(), QStringLiteral("Índices: A (%1)").arg(path));
        // Now "Novo Índice" finds that unspaced window and tells it "new" instead of opening
        // another.
        act(QStringLiteral("SpTBXItem13"))->trigger();
        QCOMPARE(m_main->childWindows().size(), 5);
        QCOMPARE(index->told, (QStringList{"IX_DETALHE", "new"}));
        closeAllWindows();
    }

    // The grant manager needs the node's server version; without one message 1 shows and nothing opens.
    void grantManagerNeedsVersion() {
        start(1046);
        WindowEntry grants;
        grants.command = QStringLiteral("GrantManager");
        grants.scope = WindowScope::Database;
        grants.title = QStringLiteral("Gerenciador de Privilégios");
        grants.formSection = QStringLiteral("frmGrantManager");
        grants.bringToFront = false;
        // Allowed only when the request's record carries a server version. Otherwise message 1
        // goes through Ask and nothing opens.
        grants.allowed = [](const OpenRequest& r) {
            if (!r.record->ServerVersion.isEmpty())
                return true;
            widgets::Ask::message(nullptr, core::lang().ReadMessage(1),
                                  QApplication::applicationDisplayName());
            return false;
        };
        grants.create = [](const OpenRequest&) { return new Placeholder; };
        WindowRegistry::add(grants);
        m_main->tree()->setCurrentItem(category(core::kind::Tabelas));
        act(QStringLiteral("SpTBXItem39"))->trigger();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text, core::lang().ReadMessage(1));
        QVERIFY(m_main->childWindows().isEmpty());
        // Both the database node's and the selected category node's records get a version before
        // the second attempt.
        m_dbNode->record.ServerVersion = QStringLiteral("3");
        static_cast<TExplorerNode*>(category(core::kind::Tabelas))->record.ServerVersion =
            QStringLiteral("3");
        act(QStringLiteral("SpTBXItem39"))->trigger();
        // Two triggers leave one window, reused under its database scope.
        act(QStringLiteral("SpTBXItem39"))->trigger();
        QCOMPARE(m_main->childWindows().size(), 1);
        QCOMPARE(m_main->childWindows().first()->windowTitle(),
                 QStringLiteral("Gerenciador de Privilégios: A (%1)").arg(m_db->path()));
        closeAllWindows();
    }
};

// Generates main() that builds the application object and runs every private slot of the class.
QTEST_MAIN(TestObjectActions)
#include "tst_objectactions.moc"
