/*
 * Drives the main window TfrmPrincipal through its explorer tree, command states, window bar,
 * child-window cascade, registrations file and exit question, using two test databases.
 * initTestCase builds a.fdb and b.fdb once and detaches them. For each test, init makes a fresh
 * temporary home, installs Answers as the question handler, and builds and shows a new main
 * window. cleanup sets Closing so that tearing down asks nothing, then clears the handler. The
 * tests register databases with addDatabase and make the node current before ConnectDatabase,
 * DisconnectDatabase or UnregisterDatabase, since those commands act on the selected node.
 */
#include "core/IniFile.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "fb/Attachment.h"
#include "shell/DemoDatabase.h"
#include "shell/TfrmPrincipal.h"
#include "shell/WindowRegistry.h"
#include "widgets/Ask.h"
#include "widgets/TWBButton.h"

#include "support/Screenshots.h"
#include "support/TestDb.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace qm;
using qm::core::RegisteredDatabases;
using namespace qm::shell;

namespace {

// Answers the program's questions and records what was asked.
struct Answers {
    // Every request handed to the handler, in the order it was asked, so tests can check its text,
    // title and icon.
    QList<widgets::Ask::Request> asked;
    QList<bool> yes; // answers to questions, in order (Yes when exhausted)
    void install() {
        // The lambda captures this. Assigning a fresh Answers in init keeps the same member
        // object, so the pointer stays valid, and cleanup clears the handler after the main window
        // is gone.
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            asked << r;
            widgets::Ask::Answer a;
            // Each question consumes one queued answer. An empty queue answers Yes, so tests that
            // queue nothing accept every question.
            a.yes = yes.isEmpty() ? true : yes.takeFirst();
            return a;
        });
    }
};

} // namespace

// The main window is rebuilt in init and destroyed in cleanup for every test and every data row.
// The two databases live for the whole run, so a test that changes one must undo the change.
class TestFrmPrincipal : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<test::TestDb> m_dbA, m_dbB;
    std::unique_ptr<TfrmPrincipal> m_main;
    Answers m_answers;

    // Registers a database under the given name and path, with user SYSDBA and password "x", and
    // returns its new top-level node.
    TExplorerNode* addDatabase(const QString& name, const QString& path) {
        return m_main->AddDatabaseNode(RegisteredDatabases::makeRecord(
            name, path, {}, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {}));
    }
    // Selects the node first because ConnectDatabase works on the current item. A connected
    // database shows twelve category nodes. A failed QVERIFY here returns only from this helper,
    // and the calling test keeps running.
    void connect(TExplorerNode* node) {
        m_main->tree()->setCurrentItem(node);
        m_main->ConnectDatabase();
        QVERIFY(node->childCount() == 12);
    }
    // Looks the action up by object name. A missing name gives null, and the tests dereference it
    // directly.
    QAction* act(const char* name) { return m_main->findChild<QAction*>(QLatin1String(name)); }
    QStringList barLayout() {
        // "B<tag>" for a button (its window handle), "S<database id>" for a separator.
        QStringList out;
        // Actions come back in bar order, left to right, so the list also checks the order of
        // buttons and separators.
        for (QAction* a : m_main->windowBar()->actions())
            out << (a->isSeparator() ? QStringLiteral("S%1") : QStringLiteral("B%1"))
                       .arg(widgets::windowBarTag(a));
        return out;
    }
    // Returns the tag of the first checked action, or 0 when nothing is checked.
    int checkedHandle() {
        for (QAction* a : m_main->windowBar()->actions())
            if (a->isChecked())
                return widgets::windowBarTag(a);
        return 0;
    }
    // The main window takes over the widget inside an MDI frame. The caption is also the name
    // FindChildWindow looks for, and dbId decides which separator tags and disconnects the window
    // belongs to.
    QWidget* openWindow(const QString& caption, int32_t dbId) {
        auto* w = new QWidget;
        w->setWindowTitle(caption);
        m_main->OpenChildWindow(w, caption, 2, dbId);
        return w;
    }
    // Matches on record.Kind, which stays the Portuguese key under English captions, rather than
    // on the shown text. Returns null when the database has no such category.
    TExplorerNode* categoryNode(TExplorerNode* db, const QString& kind) {
        for (int i = 0; i < db->childCount(); ++i)
            if (static_cast<TExplorerNode*>(db->child(i))->record.Kind == kind)
                return static_cast<TExplorerNode*>(db->child(i));
        return nullptr;
    }

private slots:
    void initTestCase() {
        // a.fdb gets two tables, one view and one sequence. Later tests rely on those counts, for
        // example "Tabelas (2)".
        m_dbA = std::make_unique<test::TestDb>(QStringLiteral("a.fdb"));
        m_dbA->exec({QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER)"),
                     QStringLiteral("CREATE TABLE PEDIDOS (ID INTEGER)"),
                     QStringLiteral("CREATE VIEW V_CLIENTES AS SELECT ID FROM CLIENTES"),
                     QStringLiteral("CREATE SEQUENCE G_UM")});
        // Both files are detached after setup. Later tests reach them through the main window or
        // through their own fb::Attachment.
        m_dbA->detach();
        m_dbB = std::make_unique<test::TestDb>(QStringLiteral("b.fdb"));
        m_dbB->exec({QStringLiteral("CREATE TABLE CLIENTES_B (ID INTEGER)")});
        m_dbB->detach();
    }
    void init() {
        m_home = test::makeTempDir();
        // Each test gets its own home, so the registrations file starts out absent and earlier
        // tests leave nothing registered.
        core::home::setHome(m_home->path());
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        m_answers = Answers();
        m_answers.install();
        // The constructor argument differs from the one englishFirstRun uses, and all other tests
        // expect Portuguese captions with it.
        m_main = std::make_unique<TfrmPrincipal>(1046);
        m_main->resize(1000, 700);
        m_main->show();
    }
    void cleanup() {
        m_main->Closing = true; // no exit question while tearing down
        // The window is destroyed while Answers is still installed, so any question raised during
        // destruction still gets an answer.
        m_main.reset();
        widgets::Ask::setHandler({});
    }

    void layoutAndCaption() {
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Quillmarsh 1.6"));
        for (const char* name :
             {"SpTBXToolbar1", "SpTBXToolbar2", "SpTBXToolbar3", "SpTBXToolbar4", "spBarraJanelas",
              "SpTBXStatusBar1", "sbStatus1", "sbStatus2", "sbStatus3", "SpTBXDockablePanel1", "SpTBXEdit1",
              "tvDatabases", "spJanelas", "tbxBancoPopup", "spSelectedItem"})
            QVERIFY2(m_main->findChild<QObject*>(QLatin1String(name)), name);
        // Shortcuts are checked on the actions themselves, not through key presses.
        QCOMPARE(act("tbxMnuConnect")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+C")));
        QCOMPARE(act("tbxMnuDisconnect")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(act("SpTBXItem23")->shortcut(), QKeySequence(Qt::Key_F11));
        // The window bar stays hidden until a first child window opens.
        QVERIFY(m_main->windowBar()->isHidden());
        // Windows of later parts are present and disabled while they have no opener.
        QVERIFY(!act("TBXItem7")->isEnabled());
        // These stay disabled because no WindowRegistry opener has been added in this test.
        // commandStates adds openers before checking its tool actions.
        QVERIFY(!act("SpTBXItem2")->isEnabled());
        QVERIFY(act("TBXItem1")->isEnabled());
        QVERIFY(!m_main->findChild<QMenu*>(QStringLiteral("mnuTemas"))->actions().isEmpty());
        QVERIFY(m_main->findChild<QMenu*>(QStringLiteral("mnuTemas"))->actions().last()->text() ==
                QStringLiteral("Escuro"));
    }

    void commandStates_data() {
        QTest::addColumn<QString>("node"); // none, db, connected, category, object
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        const QStringList tools = {"spEditorSQL", "tbxNewSQLEditor", "SpTBXItem19", "SpTBXItem11",
                                   "SpTBXItem39"};
        // With nothing selected, Connect is the only command expected to be enabled. The tool
        // actions and the node popup's commands are all disabled.
        QTest::newRow("none") << "none" << QStringList{"tbxMnuConnect"}
                              << (tools + QStringList{"tbxMnuDisconnect", "pmConectar", "pmDesconectar",
                                                      "pmNovoEditorSQL"});
        QTest::newRow("database") << "db"
                                  << QStringList{"tbxMnuConnect",   "pmConectar", "TBXItem3",
                                                 "tbxDesBasedados", "TBXItem6",   "pmDesregistrarBase",
                                                 "TBXItem11"}
                                  << (tools + QStringList{"tbxMnuDisconnect", "pmDesconectar", "TBXItem2",
                                                          "pmNovoEditorSQL"});
        // Once the database is connected, the tools, disconnect and unregister commands turn on,
        // and every connect command turns off.
        QTest::newRow("connected") << "connected"
                                   << (tools + QStringList{"tbxMnuDisconnect", "pmDesconectar", "TBXItem2",
                                                           "pmNovoEditorSQL", "tbxDesBasedados", "TBXItem6"})
                                   << QStringList{"tbxMnuConnect", "pmConectar", "TBXItem3"};
        // A category or object of a connected database enables the tools and the new SQL editor.
        // The database-level commands, including connect and disconnect, are disabled.
        QTest::newRow("category") << "category" << (tools + QStringList{"pmNovoEditorSQL"})
                                  << QStringList{"pmConectar", "pmDesconectar", "tbxDesBasedados", "TBXItem6",
                                                 "TBXItem3",   "TBXItem2",      "TBXItem11"};
        QTest::newRow("object") << "object" << (tools + QStringList{"pmNovoEditorSQL"})
                                << QStringList{"pmConectar", "pmDesconectar", "tbxDesBasedados", "TBXItem3",
                                               "TBXItem2"};
    }
    void commandStates() {
        QFETCH(QString, node);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        // Dialog-scope entries whose creators return null, registered so that the tool actions
        // have openers. They are added again on every data row.
        for (const char* c : {"SQLEditor", "New:Tabelas", "GrantManager"}) {
            WindowEntry entry;
            entry.command = QLatin1String(c);
            entry.scope = WindowScope::Dialog;
            entry.create = [](const OpenRequest&) -> QWidget* { return nullptr; };
            WindowRegistry::add(entry);
        }
        TExplorerNode* db = addDatabase(QStringLiteral("A"), m_dbA->path());
        if (node != QStringLiteral("none") && node != QStringLiteral("db"))
            connect(db);
        QTreeWidgetItem* target = nullptr;
        // category is db->child(1), the tables category, and object is its first table. For none,
        // target stays null and nothing is current.
        if (node == QStringLiteral("db") || node == QStringLiteral("connected"))
            target = db;
        else if (node == QStringLiteral("category"))
            target = db->child(1);
        else if (node == QStringLiteral("object"))
            target = db->child(1)->child(0);
        m_main->tree()->setCurrentItem(target);
        // Called directly after changing the current item, so the check does not depend on when
        // the tree's signals arrive.
        m_main->UpdateCommandStates();
        for (const QString& n : enabled)
            QVERIFY2(m_main->findChild<QAction*>(n)->isEnabled(), qPrintable(n));
        for (const QString& n : disabled)
            QVERIFY2(!m_main->findChild<QAction*>(n)->isEnabled(), qPrintable(n));
        // Even for a category or object node, the status bar shows the owning database's path and
        // its connection state.
        if (target) {
            const auto* status = m_main->findChild<QLabel*>(QStringLiteral("sbStatus2"));
            QCOMPARE(status->text(), node == QStringLiteral("db") ? QStringLiteral("Não Conectado")
                                                                  : QStringLiteral("Conectado"));
            QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("sbStatus1"))->text(), m_dbA->path());
        }
        // The database node is made current again so DisconnectDatabase disconnects it before the
        // next row.
        m_main->tree()->setCurrentItem(db);
        m_main->DisconnectDatabase();
    }

    void explorerCaptionsAndRecords() {
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        connect(a);
        QCOMPARE(a->child(0)->text(0), QStringLiteral("Domínios"));
        // Empty categories show no count and plain text. Categories with objects show the count in
        // bold.
        QVERIFY(!a->child(0)->font(0).bold());
        QCOMPARE(a->child(1)->text(0), QStringLiteral("Tabelas (2)"));
        QVERIFY(a->child(1)->font(0).bold());
        QCOMPARE(a->child(2)->text(0), QStringLiteral("Visões (1)"));
        auto* table = static_cast<TExplorerNode*>(a->child(1)->child(0));
        QCOMPARE(table->text(0), QStringLiteral("CLIENTES"));
        QCOMPARE(table->record.Kind, QStringLiteral("Tabelas"));
        QCOMPARE(table->record.ObjectName, QStringLiteral("CLIENTES"));
        // The object record points to its database through OwnerSerial while its own
        // DatabaseSerial is 0. Yet databaseId() gives the database's id and both records share the
        // same Database.
        QCOMPARE(table->record.OwnerSerial, a->record.DatabaseSerial);
        QCOMPARE(table->record.DatabaseSerial, 0);
        QCOMPARE(table->record.databaseId(), a->record.databaseId());
        QCOMPARE(table->record.Database, a->record.Database);
        QVERIFY(a->record.Database->connected());
        auto* category = static_cast<TExplorerNode*>(a->child(1));
        QVERIFY(category->record.isCategory());
        // Category records carry no client library of their own.
        QVERIFY(category->record.ClientLibrary.isEmpty());
        m_main->tree()->setCurrentItem(a);
        m_main->DisconnectDatabase();
        // Disconnecting removes every category node and closes the shared Database.
        QCOMPARE(a->childCount(), 0);
        QVERIFY(!a->record.Database->connected());
    }

    void connectFailureShowsServerMessage() {
        TExplorerNode* bad =
            addDatabase(QStringLiteral("Bad"), m_home->filePath(QStringLiteral("missing.fdb")));
        m_main->tree()->setCurrentItem(bad);
        m_main->ConnectDatabase();
        QCOMPARE(bad->childCount(), 0);
        // The failure is reported through exactly one error question titled "Erro" that quotes the
        // path. No categories appear, and Connect stays enabled so the user can retry.
        QCOMPARE(m_answers.asked.size(), 1);
        QCOMPARE(m_answers.asked[0].title, QStringLiteral("Erro"));
        QCOMPARE(m_answers.asked[0].icon, widgets::Ask::Icon::Error);
        QVERIFY2(m_answers.asked[0].text.contains(QStringLiteral("missing.fdb")),
                 qPrintable(m_answers.asked[0].text));
        QVERIFY(act("tbxMnuConnect")->isEnabled());
    }

    // Buttons stand at even positions with separators between; disconnecting one database removes only
    // its windows, buttons and separators.
    void windowBarTwoDatabases() {
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        TExplorerNode* b = addDatabase(QStringLiteral("B"), m_dbB->path());
        connect(a);
        connect(b);
        // These serials are the database ids the windows below are opened with.
        const int32_t ida = a->record.DatabaseSerial, idb = b->record.DatabaseSerial;
        // The bar that comes with the first window does not move the tree under the mouse.
        const QPoint treeAt = m_main->tree()->mapTo(m_main.get(), QPoint(0, 0));
        QWidget* a1 = openWindow(QStringLiteral("A1"), ida);
        QVERIFY(m_main->windowBar()->isVisible());
        QCOMPARE(m_main->tree()->mapTo(m_main.get(), QPoint(0, 0)), treeAt);
        QWidget* b1 = openWindow(QStringLiteral("B1"), idb);
        QWidget* a2 = openWindow(QStringLiteral("A2"), ida);
        QWidget* b2 = openWindow(QStringLiteral("B2"), idb);
        const int ha1 = TfrmPrincipal::handleOf(a1), hb1 = TfrmPrincipal::handleOf(b1),
                  ha2 = TfrmPrincipal::handleOf(a2), hb2 = TfrmPrincipal::handleOf(b2);
        // A separator comes before every button except the first, tagged with the database id of
        // the button after it, here alternating idb and ida.
        QCOMPARE(barLayout(), QStringList({QStringLiteral("B%1").arg(ha1), QStringLiteral("S%1").arg(idb),
                                           QStringLiteral("B%1").arg(hb1), QStringLiteral("S%1").arg(ida),
                                           QStringLiteral("B%1").arg(ha2), QStringLiteral("S%1").arg(idb),
                                           QStringLiteral("B%1").arg(hb2)}));
        // The newest window's button is the checked one.
        QCOMPARE(checkedHandle(), hb2);
        QCOMPARE(m_main->ChildWindowList.size(), 4);
        // Entries are "handle,database id" strings in the order the windows opened.
        QCOMPARE(m_main->ChildWindowList[1], QStringLiteral("%1,%2").arg(hb1).arg(idb));
        QCOMPARE(m_main->FindChildWindow(QStringLiteral("B1")), b1);
        // Lookup by caption is case-sensitive.
        QVERIFY(!m_main->FindChildWindow(QStringLiteral("b1")));

        // Closing a middle window removes its button and the separator before it.
        qobject_cast<QMdiSubWindow*>(b1->parentWidget())->close();
        // Closing goes through the event loop, so the counts are polled with QTRY.
        QTRY_COMPARE(m_main->childWindows().size(), 3);
        QTRY_COMPARE(barLayout(), QStringList({QStringLiteral("B%1").arg(ha1), QStringLiteral("S%1").arg(ida),
                                               QStringLiteral("B%1").arg(ha2), QStringLiteral("S%1").arg(idb),
                                               QStringLiteral("B%1").arg(hb2)}));
        // After b1 closes, the check moves to a1's button.
        QCOMPARE(checkedHandle(), ha1);

        // Disconnecting A closes A's windows only.
        m_main->tree()->setCurrentItem(a);
        m_main->DisconnectDatabase();
        // Both A windows close. The separator that stood before a2 goes with them, and b2's button
        // is left with no separator in front.
        QTRY_COMPARE(m_main->childWindows().size(), 1);
        QCOMPARE(m_main->childWindows().constFirst(), b2);
        QTRY_COMPARE(barLayout(), QStringList({QStringLiteral("B%1").arg(hb2)}));
        QCOMPARE(checkedHandle(), hb2);
        QCOMPARE(m_main->ChildWindowList.size(), 4); // entries are never removed

        // Closing the only window hides the bar; opening one shows it again.
        qobject_cast<QMdiSubWindow*>(b2->parentWidget())->close();
        // The bar hides again once its last button is removed.
        QTRY_VERIFY(m_main->windowBar()->isHidden());
        QVERIFY(m_main->windowBar()->actions().isEmpty());
        openWindow(QStringLiteral("B3"), idb);
        QVERIFY(m_main->windowBar()->isVisible());
        test::saveScreenshot(m_main.get(), "main-window-bar");
    }

    // New windows cascade inside the area, each one's title bar and tool bar in sight, the newest on top.
    void newWindowsCascadeInsideTheArea() {
        QList<QMdiSubWindow*> frames;
        for (int i = 0; i < 9; ++i) {
            auto* w = new QWidget;
            // Database id 1 has no registered database, and child windows open without one.
            m_main->OpenChildWindow(w, QStringLiteral("J%1").arg(i), 2, 1);
            frames << qobject_cast<QMdiSubWindow*>(w->parentWidget());
            // Each new frame becomes the active subwindow, so the newest is on top.
            QCOMPARE(m_main->mdiArea()->activeSubWindow(), frames.last());
        }
        // Frames are checked against the viewport, the part of the MDI area windows are placed in.
        const QRect area = m_main->mdiArea()->viewport()->rect();
        for (int i = 0; i < frames.size(); ++i) {
            QVERIFY2(area.contains(frames[i]->geometry()), qPrintable(QStringLiteral("window %1").arg(i)));
            // A frame at y 0 has started the cascade over, so it is not compared with the one
            // before. Every other frame steps down and to the right.
            if (i > 0 && frames[i]->y() > 0)
                QVERIFY(frames[i]->y() > frames[i - 1]->y() && frames[i]->x() > frames[i - 1]->x());
        }
        test::saveScreenshot(m_main.get(), "main-cascaded-windows");
    }

    // Long object names are not cut: the tree scrolls sideways.
    void longNamesScrollSideways() {
        const QString name =
            QStringLiteral("Uma conexão com um nome muito, muito comprido para o explorador");
        TExplorerNode* node = addDatabase(name, m_dbA->path());
        QTreeWidget* tree = m_main->tree();
        // The header section grows to the name's full width instead of cutting it, which gives the
        // tree a horizontal scroll range. Both checks are polled because the resize may come
        // later.
        QTRY_VERIFY(tree->header()->sectionSize(0) >= tree->fontMetrics().horizontalAdvance(name));
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(node->text(0), name);
    }

    // The database node's menu shows the shortcuts of its commands.
    void databaseMenuShowsShortcuts() {
        const std::pair<const char*, const char*> items[] = {
            {"pmCriarBase", "Ctrl+Alt+B"},        {"pmRegistrarBase", "Ctrl+Alt+R"},
            {"pmDesregistrarBase", "Ctrl+Alt+D"}, {"pmConectar", "Ctrl+Alt+C"},
            {"pmDesconectar", "Ctrl+D"},          {"pmNovoEditorSQL", "Ctrl+Alt+E"}};
        for (const auto& [name, keys] : items) {
            QCOMPARE(act(name)->shortcut(), QKeySequence(QLatin1String(keys)));
            // Context menus may hide shortcuts unless the action asks to show them, so each
            // action's flag is checked as well.
            QVERIFY(act(name)->isShortcutVisibleInContextMenu());
        }
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        m_main->tree()->setCurrentItem(a);
        auto* menu = m_main->findChild<QMenu*>(QStringLiteral("tbxBancoPopup"));
        // Pops up the node menu for the screenshot only; no item is triggered.
        menu->popup(m_main->mapToGlobal(QPoint(40, 120)));
        QTRY_VERIFY(menu->isVisible());
        test::saveScreenshot(menu, "main-database-menu");
        menu->hide();
    }

    void windowMenuOnRightClick() {
        QWidget* w1 = openWindow(QStringLiteral("Primeira"), 7);
        openWindow(QStringLiteral("Segunda"), 7);
        QToolBar* bar = m_main->windowBar();
        QAction* first = bar->actions().constFirst();
        QTRY_VERIFY(bar->widgetForAction(first) && bar->widgetForAction(first)->isVisible());
        const QPoint pos = bar->widgetForAction(first)->geometry().center();
        // The signal is emitted directly at the first button's center. The main window records
        // that button as SelectedWindowButton, puts its window's caption on spSelectedItem and
        // pops up spJanelas.
        emit bar->customContextMenuRequested(pos);
        QCOMPARE(m_main->SelectedWindowButton, first);
        QCOMPARE(act("spSelectedItem")->text(), QStringLiteral("Primeira"));
        auto* menu = m_main->findChild<QMenu*>(QStringLiteral("spJanelas"));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // The commands act on the right-clicked window "Primeira", not on the active one, which is
        // "Segunda".
        act("spMaximizar")->trigger();
        QVERIFY(w1->parentWidget()->isMaximized());
        act("spSelectedItem")->trigger();
        QCOMPARE(checkedHandle(), TfrmPrincipal::handleOf(w1));
        // Closing through the menu also clears SelectedWindowButton, so no dangling button is left
        // behind.
        act("spFechar")->trigger();
        QTRY_COMPARE(m_main->childWindows().size(), 1);
        QTRY_COMPARE(barLayout().size(), 1);
        QVERIFY(!m_main->SelectedWindowButton);
    }

    void removeFirstAndLastButtons() {
        QWidget* w1 = openWindow(QStringLiteral("1"), 7);
        QWidget* w2 = openWindow(QStringLiteral("2"), 7);
        QWidget* w3 = openWindow(QStringLiteral("3"), 7);
        const int h2 = TfrmPrincipal::handleOf(w2), h3 = TfrmPrincipal::handleOf(w3);
        // Bringing a window forward by itself checks its button.
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w1->parentWidget()));
        QCOMPARE(checkedHandle(), TfrmPrincipal::handleOf(w1));
        // Removing the first button also removes the separator after it, so the bar never starts
        // with a separator.
        m_main->RemoveWindowButton(TfrmPrincipal::handleOf(w1));
        QCOMPARE(barLayout(),
                 QStringList({QStringLiteral("B%1").arg(h2), "S7", QStringLiteral("B%1").arg(h3)}));
        // The check passes to the button that is now first.
        QCOMPARE(checkedHandle(), h2);
        // Removing the last button takes the separator before it along.
        m_main->RemoveWindowButton(h3);
        QCOMPARE(barLayout(), QStringList({QStringLiteral("B%1").arg(h2)}));
        QCOMPARE(checkedHandle(), h2);
        m_main->RemoveWindowButton(12345); // unknown handle: nothing changes
        QCOMPARE(barLayout().size(), 1);
    }

    void filterBoxSelectsAcrossDatabases() {
        TExplorerNode* a = addDatabase(QStringLiteral("Clientela"), m_dbA->path());
        TExplorerNode* b = addDatabase(QStringLiteral("B"), m_dbB->path());
        connect(a);
        connect(b);
        auto* filter = m_main->findChild<QLineEdit*>(QStringLiteral("SpTBXEdit1"));
        // Typed text is turned to upper case. Matching ignores case and looks anywhere in the name
        // across every database, so the database node "Clientela" and "V_CLIENTES" are selected
        // too.
        QTest::keyClicks(filter, QStringLiteral("cli"));
        QCOMPARE(filter->text(), QStringLiteral("CLI"));
        QStringList selected;
        for (QTreeWidgetItem* item : m_main->tree()->selectedItems())
            selected << item->text(0);
        selected.sort();
        QCOMPARE(selected, QStringList({"CLIENTES", "CLIENTES_B", "Clientela", "V_CLIENTES"}));
        QCOMPARE(m_main->tree()->selectionMode(), QAbstractItemView::MultiSelection);
        filter->clear();
        // Clearing the filter also clears the selection.
        QVERIFY(m_main->tree()->selectedItems().isEmpty());
        // A click in the tree returns to single selection.
        QTest::mouseClick(m_main->tree()->viewport(), Qt::LeftButton, {},
                          m_main->tree()->visualItemRect(a).center());
        QCOMPARE(m_main->tree()->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // Refreshing one database's category after another database was selected rebuilds the right one.
    void refreshCategoryOfTheRightDatabase() {
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        TExplorerNode* b = addDatabase(QStringLiteral("B"), m_dbB->path());
        connect(a);
        connect(b);
        // B is current, so the refresh must find A's category from the database id, not from the
        // selection.
        m_main->tree()->setCurrentItem(b);
        {
            fb::Transaction tr(a->record.Database->attachment());
            // The sequence is made through A's own attachment, so the main window reads it on
            // refresh.
            tr.executeImmediate(QStringLiteral("CREATE SEQUENCE G_DOIS"));
            tr.commit();
        }
        m_main->RefreshCategory(QStringLiteral("Geradores"), a->record.databaseId());
        TExplorerNode* gens = categoryNode(a, QStringLiteral("Geradores"));
        // A now holds G_UM and G_DOIS. The rebuilt object nodes carry A's path and A's serial as
        // owner.
        QCOMPARE(gens->text(0), QStringLiteral("Geradores (2)"));
        QCOMPARE(gens->childCount(), 2);
        auto* g = static_cast<TExplorerNode*>(gens->child(0));
        QCOMPARE(g->record.DatabaseName, m_dbA->path());
        QCOMPARE(g->record.OwnerSerial, a->record.DatabaseSerial);
        // B's tree is left alone, since b.fdb holds no sequences.
        QCOMPARE(categoryNode(b, QStringLiteral("Geradores"))->childCount(), 0);
        // A database that is no longer connected: nothing happens.
        m_main->tree()->setCurrentItem(a);
        m_main->DisconnectDatabase();
        m_main->RefreshCategory(QStringLiteral("Geradores"), a->record.databaseId());
        // The refresh of a disconnected database leaves its tree empty.
        QCOMPARE(a->childCount(), 0);
        {
            // G_DOIS is dropped through a separate attachment, so a.fdb, shared by every test,
            // goes back to holding only G_UM.
            fb::Attachment att = fb::Attachment::attach(m_dbA->params());
            fb::Transaction tr(att);
            tr.executeImmediate(QStringLiteral("DROP SEQUENCE G_DOIS"));
            tr.commit();
        }
    }

    void unregisterConnectedAsksTwice() {
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        addDatabase(QStringLiteral("B"), m_dbB->path());
        connect(a);
        openWindow(QStringLiteral("A1"), a->record.DatabaseSerial);
        m_main->tree()->setCurrentItem(a);
        // The first question confirms the unregistering. The second appears only because A is
        // connected, and answering No there keeps both nodes.
        m_answers.yes = {true, false};
        m_main->UnregisterDatabase();
        QCOMPARE(m_answers.asked.size(), 2);
        QCOMPARE(m_answers.asked[0].text, QStringLiteral("Deseja desregistrar esta Base de Dados?"));
        QCOMPARE(m_answers.asked[0].title, QStringLiteral("Deseja Cotinuar?"));
        QCOMPARE(m_answers.asked[1].text,
                 QStringLiteral("A Base de Dados está conectada. Deseja continuar?"));
        QCOMPARE(m_main->tree()->topLevelItemCount(), 2);
        m_answers.yes = {true, true};
        // With both questions answered Yes, A's node goes away and its window closes.
        m_main->UnregisterDatabase();
        QCOMPARE(m_main->tree()->topLevelItemCount(), 1);
        QTRY_VERIFY(m_main->childWindows().isEmpty());
        core::IniFile file(core::home::databasesPath());
        // Unregistering writes the registrations file at once, leaving only B.
        QCOMPARE(file.sections(), QStringList({QStringLiteral("B")}));
    }

    void exitQuestion() {
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        Q_UNUSED(a);
        openWindow(QStringLiteral("W"), 1);
        m_answers.yes = {false};
        // A No answer refuses the close. Child windows stay open and Closing stays false.
        QVERIFY(!m_main->close());
        QCOMPARE(m_answers.asked.last().text, QStringLiteral("Deseja realmente sair do Quillmarsh?"));
        QCOMPARE(m_answers.asked.last().title, QStringLiteral("Sair do Quillmarsh"));
        QCOMPARE(m_main->childWindows().size(), 1);
        QVERIFY(!m_main->Closing);
        m_answers.yes = {true};
        QVERIFY(m_main->close());
        QVERIFY(m_main->Closing);
        // Accepting the exit saves the registrations.
        QCOMPARE(core::IniFile(core::home::databasesPath()).sections(), QStringList({QStringLiteral("A")}));
    }

    void commandLine_data() {
        QTest::addColumn<bool>("exact");
        QTest::newRow("exact path connects") << true;
        QTest::newRow("other case opens the register dialog") << false;
    }
    void commandLine() {
        QFETCH(bool, exact);
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        const QString path = exact ? m_dbA->path() : m_dbA->path().toUpper();
        QString presetName, presetPath;
        // Runs from inside the modal dialog's own event loop, reads the preset fields, then
        // rejects the dialog. When no modal dialog is up, as in the exact case, it does nothing.
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                presetPath = dialog->findChild<QLineEdit*>(QStringLiteral("edtDBName"))->text();
                presetName = dialog->findChild<QLineEdit*>(QStringLiteral("edtConectionName"))->text();
                dialog->reject();
            }
        });
        m_main->OpenDatabaseFromCommandLine(path);
        if (exact) {
            // An exact path match selects the registered node and connects it.
            QCOMPARE(m_main->tree()->currentItem(), a);
            QCOMPARE(a->childCount(), 12);
            m_main->DisconnectDatabase();
        } else {
            QCOMPARE(a->childCount(), 0);
            QCOMPARE(presetPath, path);
            // A path in a different case matches no registration, so the register dialog opens
            // with the path and a name taken from its file name, here in upper case.
            QCOMPARE(presetName, QStringLiteral("A.FDB"));
        }
    }

    // A newcomer's first start shows a sample database that connects with a double-click.
    void newcomerSampleDatabase() {
        // The sample is made in the fresh home, and the test expects an empty QString back.
        QCOMPARE(demo::ensureDemoDatabase(core::home::homeDir(), core::home::databasesPath()), QString());
        m_main->LoadRegisteredDatabases();
        QCOMPARE(m_main->tree()->topLevelItemCount(), 1);
        QTreeWidgetItem* node = m_main->tree()->topLevelItem(0);
        QCOMPARE(node->text(0), demo::ConnectionName);
        const QRect rect = m_main->tree()->visualItemRect(node);
        QTest::mouseClick(m_main->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(m_main->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        // The double-click on the database node connects it.
        QCOMPARE(node->childCount(), 12);
        // Connected and open: the categories show (the tree's own double-click toggle does not close it).
        QVERIFY(node->isExpanded());
        // A double-click on a category opens it, another closes it (a double-click is a press, then the
        // second press that the system reports as the double-click).
        QTreeWidgetItem* tables = node->child(1);
        const QPoint tablesAt = m_main->tree()->visualItemRect(tables).center();
        QTest::mouseClick(m_main->tree()->viewport(), Qt::LeftButton, {}, tablesAt);
        QTest::mouseDClick(m_main->tree()->viewport(), Qt::LeftButton, {}, tablesAt);
        QVERIFY(tables->isExpanded());
        test::saveScreenshot(m_main.get(), "main-explorer-connected");
        QTest::mouseClick(m_main->tree()->viewport(), Qt::LeftButton, {}, tablesAt);
        QTest::mouseDClick(m_main->tree()->viewport(), Qt::LeftButton, {}, tablesAt);
        QVERIFY(!tables->isExpanded());
        QVERIFY2(m_answers.asked.isEmpty(),
                 m_answers.asked.isEmpty() ? "" : qPrintable(m_answers.asked[0].text));
        for (int i = 0; i < 10; ++i) { // the sample holds no Firebird 3 functions or packages
            if (i == 6)                // UDFs need the server's UDF library, which may be absent
                continue;
            // Every other category of the sample holds at least one object.
            QVERIFY2(node->child(i)->childCount() > 0, qPrintable(node->child(i)->text(0)));
        }
        m_main->DisconnectDatabase();
        // Once registrations exist (even none left), no sample is made again.
        QVERIFY(QFile::remove(core::home::databasesPath()) &&
                QFile(core::home::databasesPath()).open(QIODevice::WriteOnly));
        // An existing but empty registrations file is enough to prevent a new sample.
        QCOMPARE(demo::ensureDemoDatabase(core::home::homeDir(), core::home::databasesPath()), QString());
        QCOMPARE(core::IniFile(core::home::databasesPath()).sections().size(), 0);
    }

    void damagedRegistrationsAreKeptAndReported() {
        QFile f(core::home::databasesPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Bytes the loader cannot read as registrations.
        f.write(QByteArray("\x00\x01binary\x02", 9));
        f.close();
        m_main->LoadRegisteredDatabases();
        QCOMPARE(m_main->tree()->topLevelItemCount(), 0);
        // The loader adds no nodes, warns exactly once, and names the copy it set aside with
        // ".damaged-" in its name.
        QCOMPARE(m_answers.asked.size(), 1);
        QCOMPARE(m_answers.asked[0].icon, widgets::Ask::Icon::Warning);
        QVERIFY(m_answers.asked[0].text.contains(QStringLiteral(".damaged-")));
        addDatabase(QStringLiteral("Nova"), m_dbA->path());
        // The save writes a readable file holding only the new registration, and exactly one
        // damaged copy stays next to it in the home directory.
        QVERIFY(m_main->SaveRegisteredDatabases());
        QCOMPARE(core::IniFile(core::home::databasesPath()).sections(),
                 QStringList({QStringLiteral("Nova")}));
        QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("databases.qmrx.damaged-*")}).size(), 1);
    }

    void viewMenuToggles() {
        QAction* explorer = act("SpTBXItem23");
        auto* panel = m_main->findChild<QDockWidget*>(QStringLiteral("SpTBXDockablePanel1"));
        // SpTBXItem23 hides and shows the explorer dock.
        explorer->trigger();
        QVERIFY(!panel->isVisible());
        explorer->trigger();
        QVERIFY(panel->isVisible());
        panel->close(); // closing the panel by itself clears the check mark
        QVERIFY(!explorer->isChecked());
        auto* tools = m_main->findChild<QToolBar*>(QStringLiteral("SpTBXToolbar3"));
        act("SpTBXItem20")->trigger();
        QVERIFY(!tools->isVisible());
        // SpTBXItem20's check follows the tool bar's own toggle action.
        tools->toggleViewAction()->trigger();
        QVERIFY(tools->isVisible());
        QVERIFY(act("SpTBXItem20")->isChecked());
        // SpTBXItem22 hides the status bar.
        act("SpTBXItem22")->trigger();
        QVERIFY(!m_main->statusBar()->isVisible());
    }

    // First run on a system that is not Brazilian Portuguese: the main window comes up in English.
    void englishFirstRun() {
        m_main->Closing = true;
        // Closing is set first so destroying the old window asks nothing.
        m_main.reset();
        m_home = test::makeTempDir();
        core::home::setHome(m_home->path());
        // A fresh home and the other constructor argument. The checks below expect English
        // captions and the same window title.
        m_main = std::make_unique<TfrmPrincipal>(1033);
        QCOMPARE(act("tbxMnuConnect")->text(), QStringLiteral("Connect Database"));
        QCOMPARE(act("TBXItem3")->toolTip(), QStringLiteral("Connect the selected database"));
        QCOMPARE(m_main->findChild<QMenu*>(QStringLiteral("mnuBaseDados"))->title(),
                 QStringLiteral("Database"));
        QCOMPARE(m_main->findChild<QDockWidget*>(QStringLiteral("SpTBXDockablePanel1"))->windowTitle(),
                 QStringLiteral("Database Explorer"));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Quillmarsh 1.6"));
        TExplorerNode* a = addDatabase(QStringLiteral("A"), m_dbA->path());
        connect(a);
        QCOMPARE(a->child(0)->text(0), QStringLiteral("Domains"));
        QCOMPARE(a->child(1)->text(0), QStringLiteral("Tables (2)"));
        // The caption is English, but record.Kind keeps the Portuguese key that lookups such as
        // categoryNode use.
        QCOMPARE(static_cast<TExplorerNode*>(a->child(1))->record.Kind, QStringLiteral("Tabelas"));
        m_main->tree()->setCurrentItem(a);
        QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("sbStatus2"))->text(),
                 QStringLiteral("Connected"));
        m_main->DisconnectDatabase();
    }
};

// QTEST_MAIN, unlike the GUI-less tests, gives these widget tests a full application.
QTEST_MAIN(TestFrmPrincipal)
#include "tst_frmprincipal.moc"
