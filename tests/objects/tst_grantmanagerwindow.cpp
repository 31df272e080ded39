// The grant manager window driven as a user drives it, embedded and through the local server.
#include "GrantFixture.h"

#include "core/DatabaseConnection.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "ddl/TfrmExecuteScript.h"
#include "objects/TfrmGrantManager.h"
#include "objects/TfrmGrantRole.h"
#include "objects/TfrmUserEdit.h"
#include "shell/WindowRegistry.h"
#include "widgets/Ask.h"
#include "widgets/Icons.h"
#include "widgets/SqlTextEdit.h"

#include "support/Screenshots.h"
#include "support/TestHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace qm;
using namespace qm::objects;
namespace grants = qm::test::grants;

namespace {

// Answers the next modal dialog of type T with the function given (which accepts or rejects it).
template <class T> class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(T*)> answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || m_seen)
                return;
            m_seen = true;
            m_timer.stop();
            m_answer(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    bool m_seen = false;
};

} // namespace

class TestGrantManagerWindow : public QObject {
    Q_OBJECT
    QList<widgets::Ask::Request> m_asked;
    std::unique_ptr<test::TestHost> m_host;

    core::TItemKind record(const core::ConnectionValues& values, const QString& version = "Firebird_3_0") {
        core::TItemKind r;
        r.Kind = core::kind::Tabelas;
        r.DatabaseName = values.databasePath;
        r.ServerName = values.serverName;
        r.ConnectionName = QStringLiteral("Teste");
        r.UserName = values.userName;
        r.Password = values.password;
        r.ServerVersion = version;
        r.OwnerSerial = 7;
        r.Database = std::make_shared<core::DatabaseConnection>(values);
        return r;
    }
    // Opens the window through its registration for the record; null when nothing opened.
    TfrmGrantManager* open(const core::TItemKind& r) {
        m_host->selected = r;
        m_host->open(QStringLiteral("GrantManager"));
        auto* w = m_host->opened.isEmpty() ? nullptr : qobject_cast<TfrmGrantManager*>(m_host->opened.last());
        if (w) {
            w->resize(980, 560);
            w->waitIdle();
        }
        return w;
    }
    static void chooseKind(TfrmGrantManager* w, GranteeKind kind) {
        w->cbGrantsTo->setCurrentIndex(int(kind));
        QVERIFY(w->waitIdle());
    }
    static void chooseGrantee(TfrmGrantManager* w, const QString& name) {
        const QList<QListWidgetItem*> items = w->lstView->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        w->lstView->setCurrentItem(items.first());
        QVERIFY(w->waitIdle());
        QCOMPARE(w->matrix()->grantee(), name);
    }
    static QModelIndex cell(TfrmGrantManager* w, const QString& object, Privilege p) {
        for (int i = 0; i < w->matrix()->rowCount(); ++i)
            if (w->matrix()->rowAt(i).object == object)
                return w->matrix()->index(i, 1 + int(p));
        return {};
    }
    static int value(TfrmGrantManager* w, const QString& object, Privilege p) {
        return cell(w, object, p).data(GrantMatrix::ValueRole).toInt();
    }
    static void doubleClick(TfrmGrantManager* w, const QModelIndex& index) {
        QVERIFY(index.isValid());
        w->cxGrid1->scrollTo(index);
        const QPoint at = w->cxGrid1->visualRect(index).center();
        // A double-click as the window system delivers it: press, release, double-click, release.
        QTest::mouseClick(w->cxGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->cxGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w->cxGrid1->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(w->waitIdle());
    }
    static void click(TfrmGrantManager* w, const QModelIndex& index) {
        QTest::mouseClick(w->cxGrid1->viewport(), Qt::LeftButton, {}, w->cxGrid1->visualRect(index).center());
    }
    static void press(TfrmGrantManager* w, const char* action) {
        QAction* a = w->findChild<QAction*>(QLatin1String(action));
        QVERIFY(a);
        a->trigger();
        QVERIFY(w->waitIdle());
    }
    // The messages shown since the last call.
    QStringList takeMessages() {
        QStringList list;
        for (const auto& r : m_asked)
            list << r.text;
        m_asked.clear();
        return list;
    }

private slots:
    void initTestCase() {
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        widgets::icons::initResources();
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r;
            return widgets::Ask::Answer{true, {}};
        });
    }
    void cleanupTestCase() { widgets::Ask::setHandler({}); }
    void init() {
        m_asked.clear();
        m_host = std::make_unique<test::TestHost>();
        shell::WindowRegistry::clear();
        shell::WindowRegistry::add(TfrmGrantManager::registrations());
    }
    void cleanup() {
        m_host.reset();
        core::lang() = core::LanguageState{};
    }

    // First, before any embedded window has read the users: the embedded engine then keeps the
    // server's security database for a while and logins to the server fail meanwhile.
    // Through the server: the users listed with the test user; a user made, his password changed (he
    // attaches with it), a role given to him and the user dropped, each through the DDL dialog, whose
    // text and copy never show the password. A user who is no administrator is refused clearly.
    void usersThroughTheServer() {
        const auto server = test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        test::TestDb db;
        db.exec({"CREATE ROLE VENDAS", "CREATE TABLE T (X INTEGER)"});
        db.detach();
        const core::ConnectionValues admin = grants::serverTarget(db.path(), server);
        grants::ServerUser tester(admin, QStringLiteral("tester pw"));
        const QString name = tester.name() + QStringLiteral("_N");
        const auto cleanup = qScopeGuard([&] { tester.drop(name); });

        // The test user sees himself only and may not make users.
        core::ConnectionValues asTester = admin;
        asTester.userName = tester.name();
        asTester.password = QStringLiteral("tester pw");
        {
            TfrmGrantManager* w = open(record(asTester));
            QVERIFY(w);
            QCOMPARE(w->lstView->count(), 1);
            QCOMPARE(w->lstView->item(0)->text(), tester.name());
            QVERIFY(takeMessages().isEmpty());
            w->findChild<QAction*>("spNewUser")->trigger();
            const QStringList refused = takeMessages();
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused.first().contains(tester.name()), qPrintable(refused.first()));
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        TfrmGrantManager* w = open(record(admin));
        QVERIFY(w);
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(!w->lstView->findItems("SYSDBA", Qt::MatchExactly).isEmpty());
        QVERIFY(!w->lstView->findItems(tester.name(), Qt::MatchExactly).isEmpty());
        test::saveScreenshot(w, QStringLiteral("grantmanager-users-server"));

        const QString secret = QStringLiteral("s3cr3t 'pw'");
        QString shown, copied;
        {
            DialogAnswer<TfrmUserEdit> edit([&](TfrmUserEdit* d) {
                d->edtUsuario->setText(name.toLower());
                d->edtSenha->setText(secret);
                d->edtConfirmacao->setText(QStringLiteral("other"));
                d->btnOk->click(); // refused: the confirmation differs
                QVERIFY(d->isVisible());
                QVERIFY(!d->lbAviso->text().isEmpty());
                test::saveScreenshot(d, QStringLiteral("grantmanager-newuser-dialog"));
                d->edtConfirmacao->setText(secret);
                d->btnOk->click();
            });
            DialogAnswer<ddl::TfrmExecuteScript> run([&](ddl::TfrmExecuteScript* d) {
                shown = d->synDDL->text();
                d->synDDL->selectAll();
                d->synDDL->copy();
                copied = QApplication::clipboard()->text();
                test::saveScreenshot(d, QStringLiteral("grantmanager-newuser-ddl"));
                d->SpTBXButton1->click();
            });
            w->findChild<QAction*>("spNewUser")->trigger();
            QVERIFY(edit.seen() && run.seen());
        }
        QVERIFY(w->waitIdle());
        QCOMPARE(shown, "CREATE USER " + name + " PASSWORD '********';");
        QVERIFY(!copied.contains("s3cr3t"));
        QCOMPARE(w->grantee(), name);
        core::ConnectionValues asNew = admin;
        asNew.userName = name;
        asNew.password = secret;
        fb::Attachment::attach(asNew.connectParams()).detach();

        {
            DialogAnswer<TfrmUserEdit> edit([&](TfrmUserEdit* d) {
                QCOMPARE(d->edtUsuario->text(), name);
                QVERIFY(d->edtUsuario->isReadOnly());
                d->edtSenha->setText(QStringLiteral("novo"));
                d->edtConfirmacao->setText(QStringLiteral("novo"));
                d->btnOk->click();
            });
            DialogAnswer<ddl::TfrmExecuteScript> run([&](ddl::TfrmExecuteScript* d) {
                shown = d->synDDL->text();
                d->SpTBXButton1->click();
            });
            w->findChild<QAction*>("spChangePassword")->trigger();
            QVERIFY(edit.seen() && run.seen());
        }
        QCOMPARE(shown, "ALTER USER " + name + " PASSWORD '********';");
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Attachment::attach(asNew.connectParams()));
        asNew.password = QStringLiteral("novo");
        fb::Attachment::attach(asNew.connectParams()).detach();

        {
            DialogAnswer<TfrmGrantRole> choose([&](TfrmGrantRole* d) {
                d->cbPerfil->setCurrentText(QStringLiteral("VENDAS"));
                test::saveScreenshot(d, QStringLiteral("grantmanager-grantrole-dialog"));
                d->btnOk->click();
            });
            DialogAnswer<ddl::TfrmExecuteScript> run([&](ddl::TfrmExecuteScript* d) {
                shown = d->synDDL->text();
                d->SpTBXButton1->click();
            });
            w->findChild<QAction*>("spGrantRole")->trigger();
            QVERIFY(choose.seen() && run.seen());
        }
        QCOMPARE(shown, "GRANT VENDAS TO " + name + ";");
        QCOMPARE(grants::rows(
                     admin.connectParams(),
                     "SELECT RDB$RELATION_NAME, RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ?",
                     {fb::Value(name)}),
                 QStringList{"VENDAS|M"});

        // The new user's matrix: a grant to him is committed once the next user statement has run.
        doubleClick(w, cell(w, "T", Privilege::Select));
        QCOMPARE(value(w, "T", Privilege::Select), int(Granted));
        {
            DialogAnswer<ddl::TfrmExecuteScript> run([&](ddl::TfrmExecuteScript* d) {
                shown = d->synDDL->text();
                d->SpTBXButton1->click();
            });
            w->findChild<QAction*>("spDropUser")->trigger();
            QVERIFY(run.seen());
        }
        QVERIFY(w->waitIdle());
        QCOMPARE(shown, "DROP USER " + name + ";");
        QVERIFY(w->lstView->findItems(name, Qt::MatchExactly).isEmpty());
        QVERIFY(takeMessages().isEmpty());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Dropping a user keeps what was granted to him (the server does not clean up), the role among it.
        QCOMPARE(grants::held(admin.connectParams(), name, 8), (QStringList{"T:S:0", "VENDAS:M:0"}));
    }

    // Without a server version, message 1 and no window; with one, one window per database, captioned
    // for it.
    void opening() {
        test::TestDb db;
        db.detach();
        core::LanguageState& l = core::lang();
        l.MessagesIni =
            std::make_shared<core::IniFile>(QStringLiteral(QM_SOURCE_DIR "/Languages/default_messages.ini"));
        const core::ConnectionValues values{db.path(), {}, "SYSDBA", {}, {}, {}};
        QVERIFY(!open(record(values, {})));
        QCOMPARE(takeMessages(), QStringList{l.ReadMessage(1)});
        TfrmGrantManager* w = open(record(values));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), "Gerenciador de Privilégios: Teste (" + db.path() + ")");
        QCOMPARE(m_host->children.first().imageIndex, widgets::icons::GrantsImage);
        m_host->open(QStringLiteral("GrantManager"));
        QCOMPARE(m_host->childWindows().size(), 1);
    }

    // The matrix of the fixture's grantees as a user sees it; double-clicks, the column, row and all
    // operations, the filter; each committed when another grantee is chosen and when the window closes.
    void drivingTheMatrix() {
        test::TestDb db;
        db.exec(grants::schema());
        db.exec(grants::grants());
        db.detach();
        TfrmGrantManager* w = open(record({db.path(), {}, "SYSDBA", {}, {}, {}}));
        QVERIFY(w);
        // The users are the server's: embedded they may be out of reach while a server holds its
        // security database; then its message and an empty list.
        QCOMPARE(w->granteeKind(), GranteeKind::User);
        const QStringList first = takeMessages();
        QVERIFY2(w->lstView->count() > 0 ? first.isEmpty() : first.size() == 1, qPrintable(first.join(',')));
        test::saveScreenshot(w, QStringLiteral("grantmanager-users-embedded"));

        chooseKind(w, GranteeKind::Role);
        QCOMPARE(w->lstView->count(), 3);
        chooseGrantee(w, "VENDAS");
        QCOMPARE(value(w, "ORDER", Privilege::Delete), int(GrantedWithOption));
        QCOMPARE(value(w, "CALC", Privilege::Execute), int(Granted));
        test::saveScreenshot(w, QStringLiteral("grantmanager-role"));

        // A double-click grants; EXECUTE on a table and SELECT on a procedure send nothing; the
        // grant-option cell is revoked and left empty.
        doubleClick(w, cell(w, "CLIENTES", Privilege::Select));
        QCOMPARE(value(w, "CLIENTES", Privilege::Select), int(Granted));
        QVERIFY(w->pendingCommit());
        doubleClick(w, cell(w, "CLIENTES", Privilege::Execute));
        doubleClick(w, cell(w, "CALC", Privilege::Select));
        doubleClick(w, cell(w, "ORDER", Privilege::Delete));
        QCOMPARE(value(w, "ORDER", Privilege::Delete), int(NotGranted));
        QVERIFY(takeMessages().isEmpty());
        // Not committed until another grantee is chosen.
        QCOMPARE(grants::held(db.params(), "VENDAS", 13), (QStringList{"CALC:X:0", "ORDER:D:1"}));
        chooseGrantee(w, "JOE");
        QVERIFY(!w->pendingCommit());
        QCOMPARE(grants::held(db.params(), "VENDAS", 13), (QStringList{"CALC:X:0", "CLIENTES:S:0"}));
        QCOMPARE(value(w, "V_CLI", Privilege::Select), int(Granted)); // role JOE, not user JOE

        // Column: the last clicked cell's privilege on every row it applies to.
        click(w, cell(w, "CLIENTES", Privilege::Insert));
        press(w, "SpTBXItem1");
        for (const char* o : {"CLIENTES", "ORDER", "Pedidos", "V_CLI"})
            QCOMPARE(value(w, o, Privilege::Insert), int(GrantedWithOption));
        QCOMPARE(value(w, "CALC", Privilege::Insert), int(NotGranted));
        // Row: the current row.
        click(w, cell(w, "F_DOBRO", Privilege::Select));
        press(w, "SpTBXItem4");
        QCOMPARE(value(w, "F_DOBRO", Privilege::Execute), int(Granted));
        QCOMPARE(value(w, "PK_UTIL", Privilege::Execute), int(NotGranted));
        test::saveScreenshot(w, QStringLiteral("grantmanager-column-and-row"));
        // The filter shows procedures only; "Revogar Tudo de Todos" then reaches those alone.
        press(w, "SpTBXItem7");
        w->spFilterObj->setCurrentIndex(2);
        QCOMPARE(w->matrix()->rowCount(), 1);
        test::saveScreenshot(w, QStringLiteral("grantmanager-filtered"));
        press(w, "SpTBXItem5");
        w->spFilterObj->setCurrentIndex(0);
        QCOMPARE(w->matrix()->rowCount(), 7);
        QCOMPARE(value(w, "CALC", Privilege::Execute), int(NotGranted));
        QCOMPARE(value(w, "F_DOBRO", Privilege::Execute), int(Granted));
        QCOMPARE(value(w, "Pedidos", Privilege::References), int(Granted));
        QCOMPARE(value(w, "CLIENTES", Privilege::Insert), int(GrantedWithOption)); // kept the option
        QVERIFY(takeMessages().isEmpty());
        test::saveScreenshot(w, QStringLiteral("grantmanager-all"));
        // Closing commits.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_host->childWindows().isEmpty());
        const QStringList held = grants::held(db.params(), "JOE", 13);
        QCOMPARE(held.size(), 5 * 4 + 2);
        QVERIFY(held.contains("CLIENTES:I:1"));
        QVERIFY(!held.contains("CALC:X:0"));
    }

    // A grant the server refuses in the middle of "Permitir para Todos": its message once, the grid as
    // the database holds it, the others kept.
    void refusedInTheMiddle() {
        test::TestDb db;
        db.exec({"CREATE TABLE A_OWN (X INTEGER)", "CREATE TABLE B_SYS (X INTEGER)",
                 "CREATE TABLE C_OWN (X INTEGER)", "CREATE ROLE R",
                 "GRANT SELECT ON A_OWN TO QMOWNER WITH GRANT OPTION",
                 "GRANT SELECT ON C_OWN TO QMOWNER WITH GRANT OPTION"});
        db.detach();
        TfrmGrantManager* w = open(record({db.path(), {}, "QMOWNER", {}, {}, {}}));
        QVERIFY(w);
        chooseKind(w, GranteeKind::Role);
        takeMessages();
        chooseGrantee(w, "R");
        click(w, cell(w, "B_SYS", Privilege::Select));
        press(w, "SpTBXItem2");
        const QStringList messages = takeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains("B_SYS"), qPrintable(messages.first()));
        QCOMPARE(value(w, "A_OWN", Privilege::Select), int(Granted));
        QCOMPARE(value(w, "B_SYS", Privilege::Select), int(NotGranted));
        QCOMPARE(value(w, "C_OWN", Privilege::Select), int(Granted));
        // Every statement refused: still one message, which counts them.
        press(w, "SpTBXItem3");
        const QStringList again = takeMessages();
        QCOMPARE(again.size(), 1);
        QVERIFY2(again.first().contains("5 de 5"), qPrintable(again.first()));
        test::saveScreenshot(w, QStringLiteral("grantmanager-refused"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(grants::held(db.params(), "R", 13), (QStringList{"A_OWN:S:0", "C_OWN:S:0"}));
    }

    // A bulk operation runs in the background: the window answers meanwhile, shows its progress, and
    // "Parar" stops it between two statements, keeping what ran.
    void bulkInTheBackground() {
        test::TestDb db;
        QStringList tables;
        for (int i = 0; i < 150; ++i)
            tables << QStringLiteral("CREATE TABLE T%1 (X INTEGER)").arg(i, 3, 10, QLatin1Char('0'));
        db.exec(tables << QStringLiteral("CREATE ROLE R"));
        db.detach();
        TfrmGrantManager* w = open(record({db.path(), {}, "SYSDBA", {}, {}, {}}));
        QVERIFY(w);
        chooseKind(w, GranteeKind::Role);
        takeMessages();
        chooseGrantee(w, "R");
        w->findChild<QAction*>("SpTBXItem7")->trigger();
        QVERIFY(w->isBusy());
        QVERIFY(w->pbProgress->isVisible());
        QVERIFY(!w->cxGrid1->isEnabled());
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(w->pbProgress->value() >= 20 || !w->isBusy(), 60000);
        test::saveScreenshot(w, QStringLiteral("grantmanager-progress"));
        w->btnStop->click();
        QVERIFY(w->waitIdle());
        QVERIFY2(ticks > 0, "the event loop ran while the grants went on");
        QVERIFY(!w->pbProgress->isVisible());
        QVERIFY(w->cxGrid1->isEnabled());
        int granted = 0;
        for (const GrantRow& row : w->matrix()->rows())
            for (Privilege p : AllPrivileges)
                granted += row.value(p) != NotGranted;
        QVERIFY2(granted > 0 && granted <= 750, qPrintable(QString::number(granted)));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(grants::held(db.params(), "R", 13).size(), granted);
    }

    // The window in English.
    void english() {
        const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
        core::lang().LanguageFile = file;
        core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
        test::TestDb db;
        db.exec(grants::schema());
        db.detach();
        TfrmGrantManager* w = open(record({db.path(), {}, "SYSDBA", {}, {}, {}}));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), "Grant Manager: Teste (" + db.path() + ")");
        QCOMPARE(w->cbGrantsTo->itemText(6), "Packages");
        QCOMPARE(w->spFilterObj->itemText(4), "Functions");
        QCOMPARE(w->matrix()->headerData(1, Qt::Horizontal).toString(), "Select");
        QCOMPARE(w->findChild<QAction*>("SpTBXItem7")->toolTip(), "Grant All to All");
        chooseKind(w, GranteeKind::Package);
        chooseGrantee(w, "PK_UTIL");
        test::saveScreenshot(w, QStringLiteral("grantmanager-english"));
    }
};

QTEST_MAIN(TestGrantManagerWindow)
#include "tst_grantmanagerwindow.moc"
