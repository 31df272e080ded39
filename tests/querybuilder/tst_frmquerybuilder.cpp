// The query builder window on the employee example: tables dropped from the list onto the work area,
// fields ticked in the table windows, a join built in the join dialog, the text on the "SQL" tab and
// handed to a new SQL editor; the table windows' own behaviour (move, resize, collapse, close).
#include "EmployeeDb.h"
#include "app/ProgramWindows.h"
#include "core/DatabaseConnection.h"
#include "core/ObjectKinds.h"
#include "core/ProgramHome.h"
#include "querybuilder/TFloatingWindow.h"
#include "querybuilder/TfrmJuncoes.h"
#include "querybuilder/TfrmQueryBuilder.h"
#include "sqltools/TfrmSQLEditor.h"
#include "support/Screenshots.h"
#include "support/TestHost.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace qm;
using namespace qm::querybuilder;

// One employee database and connection serve every test and are made in initTestCase. Each test
// gets a new host and query builder window from init, and cleanup tears them down.
class TestFrmQueryBuilder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void buildJoinAndRun();
    void removingTableTakesItsJoins();
    void joinDialog();
    void tableWindowMouse();

private:
    // Drops a name on the work area as a drag from the object list would.
    void drop(const QString& table, const QPoint& pos);
    // Checks each named field in that table's window. Every name must match exactly one item; a
    // failing QVERIFY only returns from this helper.
    void tick(const QString& table, const QStringList& fields);
    // Looks the action up by object name in the builder window; the result is null when no action
    // has that name.
    QAction* navAction(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

    // Owns the directory holding employee.fdb. It must outlive the connection, which
    // cleanupTestCase disconnects.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<core::DatabaseConnection> m_connection;
    // Owns the child windows opened during a test, and is reset in cleanup.
    std::unique_ptr<test::TestHost> m_host;
    // Points into m_host's child windows, so it is valid only until cleanup resets the host.
    TfrmQueryBuilder* m_window = nullptr;
    QList<widgets::Ask::Request> m_asked;
};

// The data directory is set before anything else. The database is built with isql-fb and connected
// once for all tests.
void TestFrmQueryBuilder::initTestCase() {
    core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
    m_dir = test::makeTempDir();
    const QString error = test::makeEmployeeDb(*m_dir, &m_path);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_connection = std::make_shared<core::DatabaseConnection>(
        core::ConnectionValues{m_path, {}, QStringLiteral("SYSDBA"), {}, {}, QStringLiteral("Empregados")});
    m_connection->connect();
}

// A fresh host selects a database item of kind Banco on the shared connection and opens
// "QueryBuilder" from it. Exactly one child window is expected, and it must be a TfrmQueryBuilder.
void TestFrmQueryBuilder::init() {
    m_host = std::make_unique<test::TestHost>();
    app::registerProgramWindows();
    m_asked.clear();
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_asked << r;
        return widgets::Ask::Answer{};
    });
    core::TItemKind r;
    r.Kind = core::kind::Banco;
    r.DatabaseName = m_path;
    r.ConnectionName = QStringLiteral("Empregados");
    r.UserName = QStringLiteral("SYSDBA");
    r.DatabaseSerial = 5;
    r.Database = m_connection;
    m_host->selected = r;
    m_host->open(QStringLiteral("QueryBuilder"));
    QCOMPARE(m_host->childWindows().size(), 1);
    m_window = qobject_cast<TfrmQueryBuilder*>(m_host->childWindows().first());
    QVERIFY(m_window);
    // The size leaves room for the drop points the tests use, the furthest being (340, 60) and
    // (200, 200).
    m_window->resize(1000, 640);
    // The tests below compare positions and geometry, so they wait until the window is actually
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// The join dialog handler is cleared first, because some tests' handlers capture their locals.
// Resetting the host then destroys the builder window.
void TestFrmQueryBuilder::cleanup() {
    TfrmQueryBuilder::setJoinDialogHandler({});
    m_host.reset();
    widgets::Ask::setHandler({});
}

void TestFrmQueryBuilder::cleanupTestCase() {
    m_connection->disconnect();
}

// Sends the same events a real drag from the object list would. The enter event must be accepted
// before the drop is sent, and the payload is the table name as UTF-8 under the list's MIME type.
void TestFrmQueryBuilder::drop(const QString& table, const QPoint& pos) {
    QMimeData data;
    data.setData(TObjectList::MimeType, table.toUtf8());
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window->canvas, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window->canvas, &dropped);
}

void TestFrmQueryBuilder::tick(const QString& table, const QStringList& fields) {
    TFloatingWindow* w = m_window->tableWindow(table);
    QVERIFY(w);
    for (const QString& f : fields) {
        const QList<QListWidgetItem*> items = w->fieldList()->findItems(f, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(f));
        items.first()->setCheckState(Qt::Checked);
    }
}

// The title must name the connection, "Empregados". The object list must show both a table
// (EMPLOYEE) and a view (PHONE_LIST).
void TestFrmQueryBuilder::buildJoinAndRun() {
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("Construtor de Consultas: Empregados (")));
    // Tables and views, each with its picture.
    QVERIFY(!m_window->ListView2->findItems(QStringLiteral("EMPLOYEE"), Qt::MatchExactly).isEmpty());
    QVERIFY(!m_window->ListView2->findItems(QStringLiteral("PHONE_LIST"), Qt::MatchExactly).isEmpty());

    drop(QStringLiteral("EMPLOYEE"), QPoint(16, 16));
    // Dropping a table already on the area adds no window. The first window keeps its first
    // position, (16, 16), as checked below.
    drop(QStringLiteral("EMPLOYEE"), QPoint(200, 200)); // the same table twice: one window
    drop(QStringLiteral("DEPARTMENT"), QPoint(340, 60));
    QCOMPARE(m_window->tableWindows().size(), 2);
    QCOMPARE(m_window->tableWindow(QStringLiteral("EMPLOYEE"))->pos(), QPoint(16, 16));
    // The first table dropped becomes the main table of the FROM clause.
    QCOMPARE(m_window->cbMainTable->currentText(), QStringLiteral("EMPLOYEE"));
    tick(QStringLiteral("EMPLOYEE"), {QStringLiteral("FIRST_NAME"), QStringLiteral("LAST_NAME")});
    // Ticking every field of DEPARTMENT puts DEPT_NO right after the two EMPLOYEE fields in the
    // SQL text. The box is then unticked, and only the DEPARTMENT field is kept.
    m_window->tableWindow(QStringLiteral("DEPARTMENT"))->allFields()->setChecked(true);
    QCOMPARE(m_window->SynMemo1->text().section(u'\n', 0, 3),
             QStringLiteral("SELECT \nEMPLOYEE.FIRST_NAME,\nEMPLOYEE.LAST_NAME,\nDEPARTMENT.DEPT_NO,"));
    m_window->tableWindow(QStringLiteral("DEPARTMENT"))->allFields()->setChecked(false);
    tick(QStringLiteral("DEPARTMENT"), {QStringLiteral("DEPARTMENT")});

    // A join row, its condition from the join dialog.
    navAction("navAppend")->trigger();
    // The appended row runs from the main table to the other table. The problems label stays
    // visible until the row has a condition.
    QCOMPARE(m_window->cxGrid1->rowCount(), 1);
    QCOMPARE(m_window->state().joins()[0].from, QStringLiteral("EMPLOYEE"));
    QCOMPARE(m_window->state().joins()[0].to, QStringLiteral("DEPARTMENT"));
    QVERIFY(!m_window->lblProblemas->isHidden()); // no condition yet
    auto* kind = qobject_cast<QComboBox*>(m_window->cxGrid1->cellWidget(0, TfrmQueryBuilder::ColJoin));
    kind->setCurrentText(QStringLiteral("INNER JOIN"));
    // The handler stands in for showing the dialog. It picks DEPT_NO on both sides and adds them
    // with SpTBXButton1. It reports acceptance only if SpTBXButton2 leaves the dialog Accepted.
    TfrmQueryBuilder::setJoinDialogHandler([](TfrmJuncoes& d) {
        d.lstDe->setCurrentItem(d.lstDe->findItems(QStringLiteral("DEPT_NO"), Qt::MatchExactly).first());
        d.lstPara->setCurrentItem(d.lstPara->findItems(QStringLiteral("DEPT_NO"), Qt::MatchExactly).first());
        d.SpTBXButton1->click();
        d.SpTBXButton2->click();
        return d.result() == QDialog::Accepted;
    });
    // The tool button inside the condition cell opens the join dialog for that row.
    m_window->cxGrid1->cellWidget(0, TfrmQueryBuilder::ColCondition)->findChild<QToolButton*>()->click();
    const QString expected =
        QStringLiteral("SELECT \nEMPLOYEE.FIRST_NAME,\nEMPLOYEE.LAST_NAME,\n"
                       "DEPARTMENT.DEPARTMENT\nFROM\n EMPLOYEE\n"
                       "INNER JOIN DEPARTMENT ON ( EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO)\n");
    // Tab 1 is the "SQL" tab. The problems label must now be hidden, because the row has a
    // condition.
    m_window->SpTBXTabControl1->setCurrentIndex(1);
    QCOMPARE(m_window->SynMemo1->text(), expected);
    QVERIFY(m_window->lblProblemas->isHidden());
    m_window->SpTBXTabControl1->setCurrentIndex(0);

    // One line between the joined fields, which follows the windows.
    QList<QLine> lines = m_window->joinLines();
    QCOMPARE(lines.size(), 1);
    TFloatingWindow* department = m_window->tableWindow(QStringLiteral("DEPARTMENT"));
    // The line ends on the left edge of the DEPARTMENT window. It follows the window after a move
    // of (60, 90), and stays below the title bar, at a field row.
    QCOMPARE(lines[0].p2().x(), department->geometry().left());
    department->move(department->pos() + QPoint(60, 90));
    lines = m_window->joinLines();
    QCOMPARE(lines[0].p2().x(), department->geometry().left());
    QVERIFY(lines[0].p2().y() > department->geometry().top() + TFloatingWindow::TitleHeight);
    test::saveScreenshot(m_window, QStringLiteral("querybuilder-join"));

    // "Executar SQL": a new SQL editor on the same database with the text.
    m_window->SpTBXItem1->trigger();
    // A query the server can run is handed over without any question. The new SQL editor is then
    // found among the host's child windows.
    QVERIFY(m_asked.isEmpty());
    sqltools::TfrmSQLEditor* editor = nullptr;
    for (QWidget* w : m_host->childWindows())
        if (auto* e = qobject_cast<sqltools::TfrmSQLEditor*>(w))
            editor = e;
    QVERIFY(editor);
    QCOMPARE(editor->activeEditor()->text(), expected);
    // Waits up to 20 s for the editor's run to end before the builder's state is changed below.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isRunning(), 20000);
    m_window->SpTBXTabControl1->setCurrentIndex(1);
    test::saveScreenshot(m_window, QStringLiteral("querybuilder-sql"));

    // A state the server cannot run is not handed over: the window says why.
    tick(QStringLiteral("DEPARTMENT"), {});
    // With DEPARTMENT as main table and none of its fields ticked, running must ask exactly one
    // question that names EMPLOYEE. No window is added: the host still holds the builder and the
    // first editor.
    m_window->findChild<QComboBox*>(QStringLiteral("cbMainTable"))
        ->setCurrentText(QStringLiteral("DEPARTMENT"));
    m_window->SpTBXItem1->trigger();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked[0].text.contains(QStringLiteral("EMPLOYEE")));
    QCOMPARE(m_host->childWindows().size(), 2);
}

// Three tables and two join rows. The second row defaults to JOB and has its "from" changed to
// EMPLOYEE, so closing DEPARTMENT removes only the first row.
void TestFrmQueryBuilder::removingTableTakesItsJoins() {
    drop(QStringLiteral("EMPLOYEE"), QPoint(10, 10));
    drop(QStringLiteral("DEPARTMENT"), QPoint(300, 10));
    drop(QStringLiteral("JOB"), QPoint(10, 200));
    tick(QStringLiteral("JOB"), {QStringLiteral("JOB_CODE")});
    tick(QStringLiteral("DEPARTMENT"), {QStringLiteral("DEPT_NO")});
    navAction("navAppend")->trigger();
    navAction("navAppend")->trigger();
    QCOMPARE(m_window->state().joins()[1].to, QStringLiteral("JOB"));
    qobject_cast<QComboBox*>(m_window->cxGrid1->cellWidget(1, TfrmQueryBuilder::ColFrom))
        ->setCurrentText(QStringLiteral("EMPLOYEE"));
    QCOMPARE(m_window->state().joins()[1].from, QStringLiteral("EMPLOYEE"));
    // Removing DEPARTMENT takes its row; removing JOB the last one: FROM lists the tables again.
    m_window->tableWindow(QStringLiteral("DEPARTMENT"))->closeButton()->click();
    // The row left is EMPLOYEE to JOB, and two tables remain in the main table list.
    QCOMPARE(m_window->cxGrid1->rowCount(), 1);
    QCOMPARE(
        qobject_cast<QComboBox*>(m_window->cxGrid1->cellWidget(0, TfrmQueryBuilder::ColTo))->currentText(),
        QStringLiteral("JOB"));
    QCOMPARE(m_window->cbMainTable->count(), 2);
    // Closing EMPLOYEE removes the last join. The FROM clause then lists JOB alone, and the SQL
    // carries only its ticked field.
    m_window->tableWindow(QStringLiteral("EMPLOYEE"))->closeButton()->click();
    QCOMPARE(m_window->cxGrid1->rowCount(), 0);
    QCOMPARE(m_window->cbMainTable->currentText(), QStringLiteral("JOB"));
    QCOMPARE(m_window->SynMemo1->text(), QStringLiteral("SELECT \nJOB.JOB_CODE\nFROM\nJOB\n"));
    // QTRY waits in case the closed windows leave the canvas only after the event loop runs.
    QTRY_COMPARE(m_window->canvas->findChildren<TFloatingWindow*>().size(), 1);
}

// A single table joined to itself; the "to" side is shown under the alias DEPARTMENT_2.
void TestFrmQueryBuilder::joinDialog() {
    drop(QStringLiteral("DEPARTMENT"), QPoint(10, 10));
    navAction("navAppend")->trigger();
    // A self-join: the "Para" side is qualified by its alias.
    auto* to = qobject_cast<QComboBox*>(m_window->cxGrid1->cellWidget(0, TfrmQueryBuilder::ColTo));
    to->setCurrentText(QStringLiteral("DEPARTMENT"));
    QCOMPARE(m_window->state().joins()[0].to, QStringLiteral("DEPARTMENT"));
    TfrmJuncoes* shown = nullptr;
    QString conditionShown;
    QString toShown;
    bool addAtFirst = true;
    // Adds three comparisons in turn: the first with the default operator and no connector, then
    // ">=" joined by OR, then "<>" joined by AND. The label shows only the last pair added. The
    // handler accepts only if the list page is the one showing.
    TfrmQueryBuilder::setJoinDialogHandler([&](TfrmJuncoes& d) {
        shown = &d;
        toShown = d.lblTabelaPara->text();
        addAtFirst = d.SpTBXButton1->isEnabled();
        d.lstDe->setCurrentItem(d.lstDe->findItems("HEAD_DEPT", Qt::MatchExactly).first());
        d.lstPara->setCurrentItem(d.lstPara->findItems("DEPT_NO", Qt::MatchExactly).first());
        d.SpTBXButton1->click();
        d.cbOperador->setCurrentText(">=");
        d.spOr->setChecked(true);
        d.SpTBXButton1->click();
        d.cbOperador->setCurrentText("<>");
        d.spAnd->setChecked(true);
        d.SpTBXButton1->click();
        conditionShown = d.lblCampos->text();
        if (d.pgcJuncoes->currentWidget() != d.tsLista)
            return false;
        test::saveScreenshot(&d, QStringLiteral("querybuilder-joindialog"));
        d.SpTBXButton2->click();
        return true;
    });
    m_window->EditJoinCondition(0);
    QVERIFY(shown);
    // addAtFirst is read before any field is picked. SpTBXButton1 must be disabled at that point,
    // because there is nothing to add.
    QCOMPARE(toShown, QStringLiteral("DEPARTMENT_2"));
    QVERIFY(!addAtFirst); // no fields chosen: nothing to add
    QCOMPARE(conditionShown, QStringLiteral("DEPARTMENT.HEAD_DEPT <> DEPARTMENT_2.DEPT_NO"));
    const QString condition = QStringLiteral("DEPARTMENT.HEAD_DEPT = DEPARTMENT_2.DEPT_NO OR "
                                             "DEPARTMENT.HEAD_DEPT >= DEPARTMENT_2.DEPT_NO AND "
                                             "DEPARTMENT.HEAD_DEPT <> DEPARTMENT_2.DEPT_NO");
    // The row's condition joins the three comparisons in the order they were added, each with the
    // connector chosen when it was added.
    QCOMPARE(m_window->state().joins()[0].condition, condition);
    // The join kind was never set, so the row keeps LEFT JOIN, with the alias after the table
    // name.
    QVERIFY(m_window->SynMemo1->text().contains(QStringLiteral("LEFT JOIN DEPARTMENT DEPARTMENT_2 ON ( ")));

    // Closing the dialog without "Ok" keeps the condition.
    TfrmQueryBuilder::setJoinDialogHandler([](TfrmJuncoes& d) {
        // A rejected dialog whose handler returns false leaves the stored condition as it was.
        d.reject();
        return false;
    });
    m_window->EditJoinCondition(0);
    QCOMPARE(m_window->state().joins()[0].condition, condition);
    // Edited by hand, then "Cancelar": the row shows what it had.
    auto* edit = m_window->cxGrid1->cellWidget(0, TfrmQueryBuilder::ColCondition)->findChild<QLineEdit*>();
    // Text typed into the cell is dropped by navCancel after the current cell moves. The row then
    // shows the stored condition again.
    edit->setText(QStringLiteral("1 = 1"));
    m_window->cxGrid1->setCurrentCell(0, TfrmQueryBuilder::ColJoin);
    navAction("navCancel")->trigger();
    // The line edit is fetched again from the cell, so the check reads the widget the row shows
    // after the cancel.
    edit = m_window->cxGrid1->cellWidget(0, TfrmQueryBuilder::ColCondition)->findChild<QLineEdit*>();
    QCOMPARE(edit->text(), condition);
    // A self-join line loops on the window's right edge.
    const QList<QLine> lines = m_window->joinLines();
    // Each of the three comparisons gets its own line. The first starts on the right edge of the
    // DEPARTMENT window.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].p1().x(), m_window->tableWindow("DEPARTMENT")->geometry().right());
    // Deleting the only row leaves no join in the state.
    navAction("navDelete")->trigger();
    QCOMPARE(m_window->cxGrid1->rowCount(), 0);
    QVERIFY(!m_window->state().joinsPresent());
}

// A newly dropped table window starts at its initial size.
void TestFrmQueryBuilder::tableWindowMouse() {
    drop(QStringLiteral("SALARY_HISTORY"), QPoint(40, 40));
    TFloatingWindow* w = m_window->tableWindow(QStringLiteral("SALARY_HISTORY"));
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(TFloatingWindow::InitialWidth, TFloatingWindow::InitialHeight));
    test::saveScreenshot(w, QStringLiteral("querybuilder-tablewindow"));
    // Sends synthetic mouse events, with the global position mapped from the window's local point.
    // Moves report no button of their own, only the held buttons.
    const auto press = [&](QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // The title bar moves the window.
    press(QEvent::MouseButtonPress, QPoint(30, 8), Qt::LeftButton);
    // A press on the title bar makes the window active.
    QVERIFY(w->isActive());
    press(QEvent::MouseMove, QPoint(80, 38), Qt::LeftButton);
    press(QEvent::MouseButtonRelease, QPoint(80, 38), Qt::NoButton);
    // The drag from (30, 8) to (80, 38) is a shift of (50, 30), so the window moves from (40, 40)
    // to (90, 70).
    QCOMPARE(w->pos(), QPoint(90, 70));
    // The right edge resizes it, never below the least width.
    const QPoint edge(w->width() - 1, 60);
    // A drag of 400 pixels left from the right edge would make the window narrower than allowed.
    // The width stops at MinimumWidth, and the position does not change.
    press(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    press(QEvent::MouseMove, edge - QPoint(400, 0), Qt::LeftButton);
    press(QEvent::MouseButtonRelease, edge - QPoint(400, 0), Qt::NoButton);
    QCOMPARE(w->width(), TFloatingWindow::MinimumWidth);
    QCOMPARE(w->pos(), QPoint(90, 70));
    // Collapse to the title bar and back to the height it had.
    const int height = w->height();
    // Collapsing leaves roughly the title bar's height and shows an up arrow. Expanding restores
    // the height taken just before and shows a down arrow.
    w->collapseButton()->click();
    QVERIFY(w->isCollapsed());
    QVERIFY(w->height() < TFloatingWindow::TitleHeight + 10);
    QCOMPARE(w->collapseButton()->arrowType(), Qt::UpArrow);
    w->collapseButton()->click();
    QCOMPARE(w->height(), height);
    QCOMPARE(w->collapseButton()->arrowType(), Qt::DownArrow);
}

QTEST_MAIN(TestFrmQueryBuilder)
#include "tst_frmquerybuilder.moc"
