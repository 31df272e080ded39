// Scratch: the new tests of points 1 and 4, written against the interfaces that existed before.
#include "app/ProgramWindows.h"
#include "core/ProgramHome.h"
#include "shell/DemoDatabase.h"
#include "shell/TfrmPrincipal.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "support/QueryRows.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>

using namespace qm;

// Drives real windows with key and mouse events and checks the messages and database state they
// leave.
class TestOldCode : public QObject {
    Q_OBJECT
    QStringList m_messages;
private slots:
    // Runs before each test. It replaces the Ask handler so that message boxes are recorded in
    // m_messages and answered at once with a default Answer instead of blocking.
    void init() {
        m_messages.clear();
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            if (r.kind == widgets::Ask::Kind::Message)
                m_messages << r.text;
            return widgets::Ask::Answer{};
        });
    }
    // Ctrl+A selects the starting SELECT, typing replaces it with an UPDATE, and F9 runs it. The
    // window must be active for the key events to reach the editor.
    void sqlEditorTypedOverSelection() {
        test::TestDb db;
        db.exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
                 "INSERT INTO T VALUES (1, 'one')"});
        sqltools::TfrmSQLEditor w;
        w.setConnection({db.path(), {}, "SYSDBA", {}, {}, "Teste"});
        w.resize(900, 700);
        w.show();
        auto* editor = w.activeEditor();
        editor->setText("SELECT * FROM T");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "UPDATE T SET NAME = 'typed' WHERE ID = 1");
        QTest::keyClick(editor, Qt::Key_F9);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 20000);
        QCOMPARE(w.mmMessages->toPlainText(), QString("Registro(s) atualizado(s) com sucesso!"));
    }
    // The test database detaches so the script window can open the file. After typing over the
    // selection, TYPED must be the only user table; OLD_ONE is never created.
    void scriptExecutorTypedOverSelection() {
        test::TestDb db;
        db.detach();
        sqltools::TfrmScriptExecute window;
        window.openWithTarget("CREATE TABLE OLD_ONE (X INT);", {db.path(), {}, "SYSDBA", {}, {}, {}});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.synSQL->setFocus();
        QTest::keyClick(window.synSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.synSQL, "CREATE TABLE TYPED (X INT);");
        QTest::keyClick(window.synSQL, Qt::Key_F9);
        QCOMPARE(m_messages, QStringList{"Script executado com sucesso!"});
        window.executor().disconnect();
        QCOMPARE(test::queryRows(db.path(), "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"),
                 QStringList{"TYPED"});
    }
    // A script made only of comments runs without showing any message.
    void scriptExecutorNothingToRun() {
        test::TestDb db;
        db.detach();
        sqltools::TfrmScriptExecute window;
        window.openWithTarget("-- nothing here\n/* nor here */\n", {db.path(), {}, "SYSDBA", {}, {}, {}});
        window.show();
        window.SpTBXItem1->trigger();
        QCOMPARE(m_messages, QStringList{});
    }
    // Uses a temporary home and the source tree as data dir, with the demo database created there
    // (an empty result from ensureDemoDatabase is expected). A click then a double-click on the
    // first node must give it 10 children and expand it. The expanded state is read before
    // teardown, and Closing is set before the window is destroyed.
    void doubleClickExpandsTheDatabase() {
        auto home = test::makeTempDir();
        core::home::setHome(home->path());
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        QCOMPARE(shell::demo::ensureDemoDatabase(core::home::homeDir(), core::home::databasesPath()), QString());
        auto main = std::make_unique<shell::TfrmPrincipal>(1046);
        main->resize(1000, 700);
        main->show();
        main->LoadRegisteredDatabases();
        QTreeWidgetItem* node = main->tree()->topLevelItem(0);
        const QRect rect = main->tree()->visualItemRect(node);
        QTest::mouseClick(main->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(main->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(node->childCount(), 10);
        const bool expanded = node->isExpanded();
        main->DisconnectDatabase();
        main->Closing = true;
        main.reset();
        QVERIFY(expanded);
    }
};

QTEST_MAIN(TestOldCode)
#include "tst_zzoldcode.moc"
