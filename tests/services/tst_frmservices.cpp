// The create, backup, restore and information windows, driven as a user drives them: from the main
// window's commands, on real databases, with the questions answered through Ask.
#include "app/ProgramWindows.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "core/TItemKind.h"
#include "services/TfrmBackupWnd.h"
#include "services/TfrmCreateDBase.h"
#include "services/TfrmInformacoesBase.h"
#include "services/TfrmRestoreBackup.h"
#include "shell/TfrmPrincipal.h"
#include "widgets/Ask.h"
#include "widgets/TPasswordEdit.h"

#include "services/ServiceFixtures.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using namespace qm::services;
using qm::test::Place;

namespace {

// Answers the program's questions (Yes unless told otherwise) and records what was asked.
struct Answers {
    // Every request handed to the handler, in order: questions, messages and file dialogs alike.
    QList<widgets::Ask::Request> asked;
    // Answers are taken front to back. Once the list is empty, every later request is answered
    // Yes.
    QList<bool> yes;
    // The lambda captures this, so the Answers object must keep its address while the handler is
    // installed. m_answers is a member that init reassigns in place, and cleanup clears the
    // handler after each test.
    void install() {
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            asked << r;
            widgets::Ask::Answer a;
            a.yes = yes.isEmpty() ? true : yes.takeFirst();
            return a;
        });
    }
    // The text of each recorded request, so a whole sequence of messages can be compared in one
    // QCOMPARE.
    QStringList texts() const {
        QStringList list;
        for (const widgets::Ask::Request& r : asked)
            list << r.text;
        return list;
    }
};

// Runs act on each modal dialog that opens while the caller waits in exec(), in order; a dialog that
// act leaves open is closed.
class ModalDriver : public QObject {
public:
    // One act per dialog, used in the order the dialogs appear. Dialogs beyond the list are only
    // recorded and then rejected.
    QList<std::function<void(QDialog*)>> acts;
    QStringList seen; // object names of the dialogs met

    // The caller is blocked inside the dialog's exec(), so the driver polls every 20 ms from that
    // dialog's event loop to act on it.
    ModalDriver() {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // m_last keeps one dialog from being handled again on later ticks. It is a QPointer,
            // so it turns null if the dialog is deleted, and a new dialog at the same address is
            // still noticed.
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            seen << dialog->objectName();
            if (!acts.isEmpty())
                acts.takeFirst()(dialog);
            // The dialog is rejected only if it is still shown and still the top modal widget. A
            // dialog the act closed, or one lying under another modal dialog, is left alone, and
            // rejecting the rest lets exec() return so the test goes on.
            if (dialog->isVisible() && QApplication::activeModalWidget() == dialog)
                dialog->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

// Finds the first descendant of w with that type and object name, or null. It reaches widgets that
// are not exposed as public members.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

// Only the path and the user name SYSDBA are set; every other field keeps its default.
core::ConnectionValues embeddedValues(const QString& path) {
    core::ConnectionValues v;
    v.databasePath = path;
    v.userName = QStringLiteral("SYSDBA");
    return v;
}

} // namespace

class tst_FrmServices : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // A fresh home directory is made for each test in init, so registrations saved by one test are
    // not loaded by the next test's main window.
    std::unique_ptr<QTemporaryDir> m_home;
    // The main window is owned here; stopMain destroys it, and cleanup calls stopMain after each
    // test.
    std::unique_ptr<shell::TfrmPrincipal> m_main;
    QString m_items;  // ITEMS, embedded
    QString m_backup; // its backup
    Answers m_answers;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The window is shown before the registrations are loaded, and the size is fixed so that
    // screenshots are comparable.
    void startMain() {
        m_main = std::make_unique<shell::TfrmPrincipal>(1046);
        m_main->resize(1000, 700);
        m_main->show();
        m_main->LoadRegisteredDatabases();
    }
    // Sets Closing before destroying the window. informationWhileDisconnected uses this as its
    // restart that never saved at exit.
    void stopMain() {
        if (!m_main)
            return;
        m_main->Closing = true;
        m_main.reset();
    }
    // Registers a database with user SYSDBA and password "x" and saves the registrations at once,
    // so a later startMain loads them again.
    shell::TExplorerNode* addDatabase(const QString& name, const QString& file) {
        shell::TExplorerNode* node = m_main->AddDatabaseNode(core::RegisteredDatabases::makeRecord(
            name, file, {}, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {}));
        m_main->SaveRegisteredDatabases();
        return node;
    }
    // Looks up a main-window action by object name and returns null if there is none;
    // commandsOpenTheWindows checks for that.
    QAction* act(const char* name) { return m_main->findChild<QAction*>(QLatin1String(name)); }

private slots:
    // The program's windows are registered before any of them is opened. The items database and
    // its backup are made once, and the backup made here with options 0 is reused by
    // restoreOverAnExistingDatabase.
    void initTestCase() {
        app::registerProgramWindows();
        m_dir = test::makeTempDir();
        m_items = path(QStringLiteral("items.fdb"));
        test::makeItemsDatabase(Place::embedded(), m_items);
        m_backup = path(QStringLiteral("items.fbk"));
        runBackup({m_items, m_backup, Place::embedded().credentials(), 0, false}, {});
    }
    // Each test gets a new home directory and data taken from the source tree. m_answers is reset
    // and its handler reinstalled, because cleanup cleared it and the counts must start at zero.
    void init() {
        m_home = test::makeTempDir();
        core::home::setHome(m_home->path());
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        m_answers = Answers();
        m_answers.install();
    }
    // The main window goes first, then the handler is emptied, so no request from a finished test
    // reaches Answers.
    void cleanup() {
        stopMain();
        widgets::Ask::setHandler({});
    }

    // The four commands are enabled and open their windows; the restore and backup windows take the
    // selected registration's credentials.
    void commandsOpenTheWindows() {
        // The selected node and UpdateCommandStates are what make the commands that need a
        // selected registration enabled.
        startMain();
        shell::TExplorerNode* node = addDatabase(QStringLiteral("ITEMS"), m_items);
        m_main->tree()->setCurrentItem(node);
        m_main->UpdateCommandStates();
        ModalDriver driver;
        QStringList captions;
        // look builds an act that records the dialog's title and saves a screenshot; the driver
        // then rejects the dialog.
        auto look = [&captions](const char* picture) {
            return [&captions, picture](QDialog* d) {
                captions << d->windowTitle();
                test::saveScreenshot(d, QLatin1String(picture));
            };
        };
        driver.acts = {look("create"), look("backup"), look("restore"), look("information")};
        // Each trigger blocks in its dialog's exec() until the driver rejects it, so the four
        // windows open one after another in the order of acts.
        for (const char* name : {"TBXItem7", "SpTBXItem4", "SpTBXItem3", "pmInformacoes"}) {
            QAction* a = act(name);
            QVERIFY2(a && a->isEnabled(), name);
            a->trigger();
        }
        QCOMPARE(driver.seen,
                 QStringList({"frmCreateDBase", "frmBackupWnd", "frmRestoreBackup", "frmInformacoesBase"}));
        QCOMPARE(captions,
                 QStringList({"Criar uma nova Base de Dados", "Cópia de Segurança da Base de Dados",
                              "Restauração de Cópia de Segurança", "Informações da Base de Dados"}));
    }

    void backupWindow() {
        TfrmBackupWnd w(embeddedValues(m_items));
        w.show();
        QCOMPARE(w.edtSelectedDB->text(), m_items);
        QVERIFY(w.edtSelectedDB->isReadOnly());
        // options() follows the check boxes: the default state gives one value, and switching
        // Transportable off and garbage collection on gives another.
        QCOMPARE(w.options(), 0x08u); // no garbage collection only
        w.checkBoxes.at(QStringLiteral("cbTransportable"))->setChecked(false);
        w.checkBoxes.at(QStringLiteral("cbGarbageCollect"))->setChecked(true);
        QCOMPARE(w.options(), 0x20u);
        // Transportable is switched back on before the runs below.
        w.checkBoxes.at(QStringLiteral("cbTransportable"))->setChecked(true);

        // No file: the warning, nothing started.
        w.btnStart->click();
        // With no file name only the warning is asked, and no run starts.
        QCOMPARE(m_answers.texts(), QStringList({"Selecione um arquivo para cópia de segurança!"}));
        QVERIFY(!w.isRunning());

        const QString file = path(QStringLiteral("window.fbk"));
        w.edtBackupName->setText(file);
        // request() takes the database from the values the window was built with.
        QCOMPARE(w.request().database, m_items);
        w.btnStart->click();
        // Start returns at once. While the run lasts, the status tab is shown, Start is disabled
        // and Stop and the progress bar are live.
        QVERIFY(w.isRunning());
        QCOMPARE(w.pgServico->currentWidget(), w.tsStatus);
        QVERIFY(!w.btnStart->isEnabled() && w.btnStop->isEnabled() && w.pbProgress->isVisible());
        // waitForRun gives the run up to 120 s and must report that it ended.
        QVERIFY(w.waitForRun(120000));
        QVERIFY(!w.pbProgress->isVisible());
        const QString report = w.mmStatus->toPlainText();
        QVERIFY2(report.contains(QLatin1String("ITEMS")), qPrintable(report));
        // The server's lines come first, and the closing sentence must be the last text of the
        // report.
        QVERIFY(report.endsWith(QStringLiteral("Cópia de segurança concluída.")));
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(w.btnStart->isEnabled() && !w.btnStop->isEnabled());
        test::saveScreenshot(&w, QStringLiteral("backup-report"));
    }

    // "Parar" ends the server's work and leaves no file; closing during a run asks, and stops it.
    void stopAndCloseDuringBackup() {
        // A bulk database makes the backup run long enough to be stopped part way through.
        const QString db = path(QStringLiteral("bulk.fdb"));
        test::makeBulkDatabase(Place::embedded(), db);
        const QString file = path(QStringLiteral("bulk.fbk"));
        TfrmBackupWnd w(embeddedValues(db));
        w.show();
        w.edtBackupName->setText(file);

        w.btnStart->click();
        // Waits for the first report line or for the end of the run. isRunning then proves the run
        // was still going when Stop is clicked; otherwise the stop step would test nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!w.mmStatus->toPlainText().isEmpty() || !w.isRunning(), 60000);
        QVERIFY(w.isRunning());
        w.btnStop->click();
        QVERIFY(w.waitForRun(60000));
        QVERIFY2(w.mmStatus->toPlainText().endsWith(QStringLiteral("Operação interrompida.")),
                 qPrintable(w.mmStatus->toPlainText().right(200)));
        QVERIFY(!QFile::exists(file));
        // Stopping asks no question, unlike closing below.
        QVERIFY(m_answers.asked.isEmpty());

        w.btnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.mmStatus->toPlainText().isEmpty() || !w.isRunning(), 60000);
        QVERIFY(w.isRunning());
        // The first close is answered No: one question is asked, the window stays open and the run
        // goes on.
        m_answers.yes = {false};
        w.btnClose->click();
        QCOMPARE(m_answers.asked.size(), 1);
        QCOMPARE(m_answers.asked[0].kind, widgets::Ask::Kind::Question);
        QVERIFY(w.isVisible());
        // Yes closes the window, ends the run and leaves no backup file.
        m_answers.yes = {true};
        w.btnClose->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.isRunning());
        QVERIFY(!QFile::exists(file));
        // Drops bulk.fdb so that it does not stay in the directory the other tests share.
        fb::Attachment::attach(Place::embedded().params(db)).drop();
    }

    void restoreWindowOptions() {
        // The registration's user "sysdba" is shown as "SYSDBA", and the password is taken as it
        // is.
        TfrmRestoreBackup w({QStringLiteral("sysdba"), QStringLiteral("secret"), {}});
        QCOMPARE(w.edtUser->text(), QStringLiteral("SYSDBA"));
        QCOMPARE(w.edtPass->text(), QStringLiteral("secret"));
        QCOMPARE(w.spRestoreInto->currentText(), QStringLiteral("Nova Base de Dados"));
        // A restore into a new database starts with these option bits and a page size of 4096.
        QCOMPARE(w.options(), 0x2400u);
        QCOMPARE(w.pageSize(), 4096);
        w.edtDBName->setText(QStringLiteral("/x.fdb"));
        // Switching to an existing database empties the file name and changes the option bits.
        w.spRestoreInto->setCurrentText(QStringLiteral("Base de Dados Existente"));
        QVERIFY(w.edtDBName->text().isEmpty());
        QCOMPARE(w.options(), 0x1400u);
        w.checkBoxes.at(QStringLiteral("cbDeactivateIndexes"))->setChecked(true);
        w.spTamanhoPg->setCurrentText(QStringLiteral("16384"));
        // The request reflects the existing-database choice as replace, the options with the
        // deactivate-indexes box checked, and the chosen page size.
        const RestoreRequest r = w.request();
        QVERIFY(r.replace);
        QCOMPARE(r.options, 0x0500u);
        QCOMPARE(r.pageSize, 16384);

        // Missing files: the warning, nothing started.
        w.btnStart->click();
        w.edtDBName->setText(QStringLiteral("/x.fdb"));
        w.btnStart->click();
        QCOMPARE(m_answers.texts(), QStringList({"Selecione uma base de dados válida!",
                                                 "Selecione uma cópia de segurança válida!"}));
        QVERIFY(!w.isRunning());

        // Without a registration the user is SYSDBA and no password is assumed.
        TfrmRestoreBackup bare({});
        QCOMPARE(bare.edtUser->text(), QStringLiteral("SYSDBA"));
        QVERIFY(bare.edtPass->text().isEmpty());
    }

    // Replacing asks first; No leaves the database alone, Yes replaces it. A backup that fails leaves it
    // as it was, with the server's lines in the report and its error shown.
    void restoreOverAnExistingDatabase() {
        const QString target = path(QStringLiteral("existing.fdb"));
        test::makeDatabase(Place::embedded(), target,
                           {QStringLiteral("CREATE TABLE OLD_CONTENT (ID INTEGER)")});
        // Each call attaches anew, lists the user tables and detaches, so no attachment is held
        // while a restore replaces the file. The inner block ends the transaction before the
        // detach.
        auto tables = [&target] {
            fb::Attachment a = fb::Attachment::attach(Place::embedded().params(target));
            QStringList names;
            {
                fb::Transaction tr(a);
                names =
                    fb::queryStrings(tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                        "WHERE RDB$SYSTEM_FLAG = 0"));
            }
            a.detach();
            return names;
        };
        TfrmRestoreBackup w({QStringLiteral("SYSDBA"), {}, {}});
        w.show();
        w.spRestoreInto->setCurrentText(QStringLiteral("Base de Dados Existente"));
        w.edtDBName->setText(target);

        // A truncated backup: the server's report and error, the database untouched.
        QFile whole(m_backup);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QString truncated = path(QStringLiteral("truncated.fbk"));
        QFile half(truncated);
        QVERIFY(half.open(QIODevice::WriteOnly));
        // Keeps the first half of the backup's bytes: a 1,000,000-byte backup gives a 500,000-byte
        // file that cannot be restored whole.
        half.write(whole.readAll().left(int(whole.size() / 2)));
        half.close();
        w.edtBackup->setText(truncated);
        w.btnStart->click();
        QVERIFY(w.waitForRun(120000));
        // The replace question was answered Yes by default, so the run started and then failed
        // with a message.
        QCOMPARE(m_answers.asked.size(), 2); // the question, then the error
        QCOMPARE(m_answers.asked[1].kind, widgets::Ask::Kind::Message);
        // More than two line breaks show that the server's lines reached the report before the
        // error.
        QVERIFY(w.mmStatus->toPlainText().count(u'\n') > 2);
        QCOMPARE(tables(), QStringList({"OLD_CONTENT"}));
        // The failed restore must leave no extra files in the shared directory.
        QCOMPARE(test::leftovers(m_dir->path()), QStringList());
        test::saveScreenshot(&w, QStringLiteral("restore-failed"));

        // Cleared so the next count starts from zero.
        m_answers.asked.clear();
        w.edtBackup->setText(m_backup);
        // Answering No: only the question is asked, it names the target, nothing starts and the
        // old table stays.
        m_answers.yes = {false};
        w.btnStart->click();
        QCOMPARE(m_answers.asked.size(), 1);
        QVERIFY2(m_answers.asked[0].text.contains(target), qPrintable(m_answers.asked[0].text));
        QVERIFY(!w.isRunning());
        QCOMPARE(tables(), QStringList({"OLD_CONTENT"}));

        m_answers.yes = {true};
        w.btnStart->click();
        QVERIFY(w.waitForRun(120000));
        QVERIFY2(w.mmStatus->toPlainText().endsWith(QStringLiteral("Restauração concluída.")),
                 qPrintable(w.mmStatus->toPlainText().right(300)));
        QCOMPARE(tables(), QStringList({"ITEMS"}));
        // After the Yes, the old table is gone and the rows match the source of the backup.
        QCOMPARE(test::itemRows(Place::embedded(), target), test::itemRows(Place::embedded(), m_items));
        test::saveScreenshot(&w, QStringLiteral("restore-report"));
    }

    // Each row leaves one field empty and gives the single message expected and the object name of
    // the field that should then have focus.
    void createValidation_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no file") << ""
                                 << "SYSDBA"
                                 << "x"
                                 << "Selecione primeiro o nome da nova Base de Dados!"
                                 << "edtDBName";
        QTest::newRow("no user") << "/tmp/x.fdb"
                                 << ""
                                 << "x"
                                 << "Digite o usuário!"
                                 << "edtUser";
        QTest::newRow("no password") << "/tmp/x.fdb"
                                     << "SYSDBA"
                                     << ""
                                     << "Digite a senha!"
                                     << "edtPass";
    }
    void createValidation() {
        QFETCH(QString, file);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        TfrmCreateDBase w;
        w.show();
        // The window is made active so that QApplication::focusWidget reports the field that the
        // validation focused.
        QApplication::setActiveWindow(&w);
        w.edtDBName->setText(file);
        w.edtUser->setText(user);
        w.edtPass->setText(password);
        w.btnCriar->click();
        QCOMPARE(m_answers.texts(), QStringList({message}));
        // A refused form creates nothing.
        QVERIFY(!w.created());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 focused);
    }

    // Through the main window: the creation makes the file, and the register dialog opens with its name
    // and server. A second creation over the same file shows the server's refusal, without the password.
    void createThenRegister() {
        startMain();
        const QString file = path(QStringLiteral("created.fdb"));
        QString registerFile;
        // Checks the window's defaults and then asks for dialect 1 and 8192-byte pages, which the
        // attachment below confirms.
        auto fill = [&file](QDialog* d) {
            auto* w = static_cast<TfrmCreateDBase*>(d);
            QCOMPARE(w->edtDLL->text(), QStringLiteral("libfbclient.so.2"));
            QCOMPARE(w->cbCharset->currentText(), QStringLiteral("UTF8"));
            QCOMPARE(w->cbPageSize->currentText(), QStringLiteral("16384"));
            QCOMPARE(w->cbDialect->currentText(), QStringLiteral("Dialect 3"));
            w->edtDBName->setText(file);
            w->edtUser->setText(QStringLiteral("SYSDBA"));
            w->edtPass->setText(QStringLiteral("pw-not-shown"));
            w->cbDialect->setCurrentText(QStringLiteral("Dialect 1"));
            w->cbPageSize->setCurrentText(QStringLiteral("8192"));
            w->btnCriar->click();
        };
        {
            // Scoped so this driver and its timer are destroyed before the second creation gets
            // its own driver.
            ModalDriver driver;
            // After a successful creation the register dialog opens on top; its name field is
            // reached through child by object name.
            driver.acts = {fill, [&registerFile](QDialog* d) {
                               registerFile = child<QLineEdit>(d, "edtDBName")->text();
                               test::saveScreenshot(d, QStringLiteral("create-register"));
                           }};
            act("TBXItem7")->trigger();
            QCOMPARE(driver.seen, QStringList({"frmCreateDBase", "frmRegistrarBase"}));
        }
        QCOMPARE(registerFile, file);
        fb::ConnectParams params = Place::embedded().params(file);
        // Dialect 1 is requested so the attachment matches the database just created in dialect 1.
        params.dialect = 1;
        {
            fb::Attachment a = fb::Attachment::attach(params);
            QCOMPARE(a.info().dialect, 1);
            QCOMPARE(a.info().pageSize, 8192);
            QCOMPARE(a.info().defaultCharset, QStringLiteral("UTF8"));
            a.detach();
        }

        ModalDriver again;
        bool stayed = false;
        // The second creation over the same file is refused. The window must still be visible
        // after the click; the driver then rejects it.
        again.acts = {[&](QDialog* d) {
            fill(d);
            stayed = d->isVisible();
            test::saveScreenshot(d, QStringLiteral("create-refused"));
        }};
        act("TBXItem7")->trigger();
        QVERIFY(stayed);
        QCOMPARE(again.seen, QStringList({"frmCreateDBase"}));
        // The only request is the refusal, and its text must not contain the password typed into
        // the window.
        QCOMPARE(m_answers.asked.size(), 1);
        const QString text = m_answers.asked[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Atenção: Não foi possível criar a seguinte Base de Dados!")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("pw-not-shown")), qPrintable(text));
        // Drops the created database so the file does not stay in the shared directory.
        fb::Attachment::attach(params).drop();
    }

    // Changed while disconnected: the node is renamed and the change is in the file at once (a restart
    // without saving at exit finds it); a name another registration has is refused.
    void informationWhileDisconnected() {
        startMain();
        const QString other = path(QStringLiteral("VENDAS.FDB"));
        test::makeDatabase(Place::embedded(), other,
                           {QStringLiteral("CREATE TABLE VENDAS_ITENS (ID INTEGER)")});
        shell::TExplorerNode* node = addDatabase(QStringLiteral("ITEMS"), m_items);
        // A second registration named OUTRA exists. The test expects "outra" to be refused below,
        // so names are matched without regard to case.
        addDatabase(QStringLiteral("OUTRA"), m_items);
        m_main->tree()->setCurrentItem(node);
        ModalDriver driver;
        bool refusedStayed = false;
        driver.acts = {[&](QDialog* d) {
            auto* w = static_cast<TfrmInformacoesBase*>(d);
            QCOMPARE(w->edtNomeBase->text(), m_items);
            QCOMPARE(w->edtConexaoBase->text(), QStringLiteral("ITEMS"));
            QCOMPARE(w->edtUsuario->text(), QStringLiteral("SYSDBA"));
            QVERIFY(!w->edtNomeBase->isReadOnly() && w->spFirebird->isEnabled());
            // While disconnected, no server version is chosen yet.
            QCOMPARE(w->spFirebird->currentIndex(), -1);
            QVERIFY(!w->gbServidor->isVisible());
            test::saveScreenshot(w, QStringLiteral("information-disconnected"));
            m_answers.yes = {true};
            // Replaces the handler for this dialog only: every request is answered Yes, an
            // open-file request returns the VENDAS path, and everything is still recorded in
            // m_answers.
            widgets::Ask::setHandler([&](const widgets::Ask::Request& r) {
                m_answers.asked << r;
                return widgets::Ask::Answer{true, r.kind == widgets::Ask::Kind::OpenFile ? other : QString()};
            });
            w->btnNomeBase->click();
            QCOMPARE(w->edtNomeBase->text(), other);
            // Choosing VENDAS.FDB fills the connection name from the file's base name.
            QCOMPARE(w->edtConexaoBase->text(), QStringLiteral("VENDAS"));
            w->edtConexaoBase->setText(QStringLiteral("outra"));
            w->btnOk->click();
            // Ok with a duplicate name is refused and the window stays open.
            refusedStayed = w->isVisible();
            w->edtConexaoBase->setText(QStringLiteral("VENDAS"));
            w->spFirebird->setCurrentText(QStringLiteral("Firebird_2_5"));
            w->btnOk->click();
        }};
        // Opens the information dialog modally and returns after the driver has acted and the
        // dialog has closed.
        m_main->runOpener(QStringLiteral("DatabaseInfo"));
        QVERIFY(refusedStayed);
        QCOMPARE(m_answers.asked.size(), 2); // the file dialog, the refusal
        QVERIFY2(m_answers.asked[1].text.contains(QLatin1String("outra")),
                 qPrintable(m_answers.asked[1].text));
        QCOMPARE(node->text(0), QStringLiteral("VENDAS"));
        QCOMPARE(node->record.DatabaseName, other);

        // A restart that never saved at exit.
        stopMain();
        startMain();
        QStringList names;
        for (shell::TExplorerNode* n : m_main->databaseNodes())
            names << n->text(0) + u'=' + n->record.DatabaseName + u'=' + n->record.ServerVersion;
        // The edited registration keeps its place, with its new file and version, and OUTRA keeps
        // an empty version.
        QCOMPARE(names, QStringList({"VENDAS=" + other + "=Firebird_2_5", "OUTRA=" + m_items + "="}));
        // Connecting opens the new file.
        shell::TExplorerNode* vendas = m_main->databaseNodes().constFirst();
        m_main->tree()->setCurrentItem(vendas);
        m_main->ConnectDatabase();
        // Connecting loads child nodes, and the attachment uses the new file.
        QVERIFY(vendas->childCount() > 0);
        QCOMPARE(vendas->record.Database->DatabaseName(), other);
    }

    // Connected: everything shown, nothing editable, the server's figures beside; "Ok" only closes.
    void informationWhileConnected() {
        startMain();
        shell::TExplorerNode* node = addDatabase(QStringLiteral("ITEMS"), m_items);
        m_main->tree()->setCurrentItem(node);
        m_main->ConnectDatabase();
        QVERIFY(node->childCount() > 0);
        ModalDriver driver;
        driver.acts = {[&](QDialog* d) {
            auto* w = static_cast<TfrmInformacoesBase*>(d);
            // edtPass is cast to QLineEdit so it fits in the same list and gets the same read-only
            // check.
            for (QLineEdit* e : {w->edtServidor, w->edtNomeBase, w->edtConexaoBase, w->edtUsuario,
                                 static_cast<QLineEdit*>(w->edtPass)})
                QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
            QVERIFY(!w->edtDLL->isEnabled() && !w->spFirebird->isEnabled() && !w->btnNomeBase->isEnabled());
            QVERIFY(w->gbServidor->isVisible());
            // The expected page size is the CreateParams default, the value the test expects the
            // items database to have.
            QCOMPARE(child<QLabel>(w, "valPageSize")->text(), QString::number(fb::CreateParams().pageSize));
            QCOMPARE(child<QLabel>(w, "valDialeto")->text(), QStringLiteral("3"));
            QCOMPARE(child<QLabel>(w, "valCharset")->text(), QStringLiteral("UTF8"));
            QVERIFY(child<QLabel>(w, "valODS")->text().startsWith(QLatin1String("12.")));
            // At least this window's own connection is counted.
            QVERIFY(child<QLabel>(w, "valConexoes")->text().toInt() >= 1);
            test::saveScreenshot(w, QStringLiteral("information-connected"));
            w->edtConexaoBase->setText(QStringLiteral("OUTRO")); // as a program could; Ok ignores it
            w->btnOk->click();
            QVERIFY(!w->isVisible());
        }};
        m_main->runOpener(QStringLiteral("DatabaseInfo"));
        QCOMPARE(driver.seen, QStringList({"frmInformacoesBase"}));
        // The name typed before Ok left the registration unchanged, and no question or message was
        // raised.
        QCOMPARE(node->text(0), QStringLiteral("ITEMS"));
        QVERIFY(m_answers.asked.isEmpty());
    }
};

// Needs a full QApplication, because the windows and dialogs are real widgets.
QTEST_MAIN(tst_FrmServices)
#include "tst_frmservices.moc"
