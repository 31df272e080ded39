/*
 * Exercises the dialog that registers a database with the main window: its layout and defaults,
 * the connection name it derives from a file path, when its register button is enabled, the schema
 * preview, and registration with its refusals. The test database is built once. Each test gets a
 * fresh main window over a new temporary home, so the registered-databases file starts absent.
 * Every Ask question or message is recorded into m_asked and answered with acceptance plus
 * m_chosenFile. Tests then inspect the dialog's widgets by object name through field.
 */
#include "core/IniFile.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "shell/TfrmPrincipal.h"
#include "shell/TfrmRegistrarBase.h"
#include "widgets/Ask.h"
#include "widgets/TPasswordEdit.h"

#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qm;
using qm::core::RegisteredDatabases;
using namespace qm::shell;

class TestFrmRegistrarBase : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;
    // Shared by every test; built once in initTestCase and kept for the whole run.
    std::unique_ptr<test::TestDb> m_db;
    // Rebuilt by init for each test; every dialog is parented to it and registers into its tree.
    std::unique_ptr<TfrmPrincipal> m_main;
    // Every Ask request made during the current test, in order; init empties it, so a count of 1
    // means exactly one message.
    QList<widgets::Ask::Request> m_asked;
    // Returned by the Ask handler as the chosen file; only fieldRules sets it before a file
    // question.
    QString m_chosenFile;

    // Looks up a named child of the dialog cast to T, QLineEdit unless stated; findChild yields
    // null when the name or the type does not match.
    template <typename T = QLineEdit> T* field(QWidget* d, const char* name) {
        return d->findChild<T*>(QLatin1String(name));
    }
    // Sets the database path, the connection name and a fixed SYSDBA/masterkey login, which are
    // the four fields the register button depends on.
    void fill(TfrmRegistrarBase& d, const QString& path, const QString& name) {
        field(&d, "edtDBName")->setText(path);
        field(&d, "edtConectionName")->setText(name);
        field(&d, "edtUser")->setText(QStringLiteral("SYSDBA"));
        field(&d, "edtPass")->setText(QStringLiteral("masterkey"));
    }

private slots:
    // One table and one sequence, which the preview later shows as "Tabelas (1)" and "Geradores
    // (1)".
    void initTestCase() {
        m_db = std::make_unique<test::TestDb>(QStringLiteral("VENDAS.FDB"));
        m_db->exec({QStringLiteral("CREATE TABLE T1 (ID INTEGER)"), QStringLiteral("CREATE SEQUENCE G1")});
        m_db->detach();
    }
    // A new home per test keeps databasesPath free of files written by earlier tests, which
    // duplicateNameRefused and failedTestRegistersNothing depend on. The handler is installed
    // before the main window is constructed.
    void init() {
        m_home = test::makeTempDir();
        core::home::setHome(m_home->path());
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        m_asked.clear();
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r;
            return widgets::Ask::Answer{true, m_chosenFile};
        });
        m_main = std::make_unique<TfrmPrincipal>(1046);
    }
    // Closing is set before the window is destroyed. The handler is removed only after the window
    // is gone, so anything asked during teardown still reaches the recording lambda.
    void cleanup() {
        m_main->Closing = true;
        m_main.reset();
        widgets::Ask::setHandler({});
    }

    // Fixes the defaults: four server versions with Firebird_1_5 selected, a read-only library
    // field showing the registry's default, and a register button that starts enabled with all
    // fields empty.
    void layoutAndDefaults() {
        TfrmRegistrarBase d(m_main.get());
        QCOMPARE(d.windowTitle(), QStringLiteral("Registrar nova base de dados"));
        QVERIFY(qobject_cast<widgets::TPasswordEdit*>(field(&d, "edtPass")));
        QCOMPARE(field(&d, "edtPass")->echoMode(), QLineEdit::Password);
        QVERIFY(field(&d, "edtDLL")->isReadOnly());
        QCOMPARE(field(&d, "edtDLL")->text(), RegisteredDatabases::defaultLibrary());
        auto* version = field<QComboBox>(&d, "spFirebird");
        QCOMPARE(version->count(), 4);
        QCOMPARE(version->currentText(), QStringLiteral("Firebird_1_5"));
        QVERIFY(field<QPushButton>(&d, "btnRegConnection")->isEnabled());
        QCOMPARE(field<QPushButton>(&d, "btnTestarConexao")->text(), QStringLiteral("Pré-Vizualizar"));
    }

    // The name is the file's base name with its extension dropped, whichever separator the path
    // uses. For example, "C:\dados\VENDAS.FDB" gives "VENDAS". The "short" row, "/x/ab" with no
    // extension, expects an empty name.
    void connectionNameFromFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix") << "/dados/VENDAS.FDB"
                              << "VENDAS";
        QTest::newRow("windows") << "C:\\dados\\VENDAS.FDB"
                                 << "VENDAS";
        QTest::newRow("gdb") << "/x/emp.gdb"
                             << "emp";
        QTest::newRow("short") << "/x/ab"
                               << "";
    }
    void connectionNameFromFile() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(TfrmRegistrarBase::connectionNameFor(path), name);
    }

    // Choosing a file or leaving the database field replaces a typed connection name.
    void fieldRules() {
        TfrmRegistrarBase d(m_main.get());
        d.show();
        // Set before the click so that the recorded OpenFile question is answered with this path.
        m_chosenFile = QStringLiteral("/srv/VENDAS.FDB");
        field<QToolButton>(&d, "btnDBName")->click();
        QCOMPARE(m_asked.last().kind, widgets::Ask::Kind::OpenFile);
        QCOMPARE(m_asked.last().title, QStringLiteral("Abrir arquivo"));
        QCOMPARE(field(&d, "edtDBName")->text(), QStringLiteral("/srv/VENDAS.FDB"));
        QCOMPARE(field(&d, "edtConectionName")->text(), QStringLiteral("VENDAS"));
        field(&d, "edtConectionName")->setText(QStringLiteral("Minha"));
        // A synthesized focus-out on the database field stands for tabbing away. It re-derives the
        // name from the path and overwrites the typed "Minha".
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field(&d, "edtDBName"), &leave);
        QCOMPARE(field(&d, "edtConectionName")->text(), QStringLiteral("VENDAS"));
        // "Registrar" follows the four fields.
        QVERIFY(!field<QPushButton>(&d, "btnRegConnection")->isEnabled());
        // Lower-case typing ends up upper-cased in the user field.
        QTest::keyClicks(field(&d, "edtUser"), QStringLiteral("sysdba"));
        QCOMPARE(field(&d, "edtUser")->text(), QStringLiteral("SYSDBA"));
        QTest::keyClicks(field(&d, "edtPass"), QStringLiteral("k"));
        QVERIFY(field<QPushButton>(&d, "btnRegConnection")->isEnabled());
        // Emptying any one of the four fields turns the button off again.
        field(&d, "edtPass")->clear();
        QVERIFY(!field<QPushButton>(&d, "btnRegConnection")->isEnabled());
    }

    // The preview tree has one root, named after the connection name. Under it are nine
    // categories, and a category that has objects shows its count and is bold. Visões, which is
    // empty, has no count.
    void previewShowsNineCategories() {
        TfrmRegistrarBase d(m_main.get());
        fill(d, m_db->path(), QStringLiteral("Vendas"));
        d.btnTestarConexaoClick();
        // The failure message carries the first recorded question, so an unexpected connection
        // error is readable in the test log.
        QVERIFY2(m_asked.isEmpty(), m_asked.isEmpty() ? "" : qPrintable(m_asked[0].text));
        auto* tree = field<QTreeWidget>(&d, "tvDatabases");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Vendas"));
        QCOMPARE(root->childCount(), 9);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Tabelas (1)"));
        QVERIFY(root->child(0)->font(0).bold());
        QCOMPARE(root->child(1)->text(0), QStringLiteral("Visões"));
        QCOMPARE(root->child(4)->text(0), QStringLiteral("Geradores (1)"));

        // A failing preview keeps the tree and tells why.
        field(&d, "edtDBName")->setText(m_home->filePath(QStringLiteral("nada.fdb")));
        // The single error starts with the fixed text and a carriage return, then names the
        // missing file. The earlier nine-category tree is left in place.
        d.btnTestarConexaoClick();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.startsWith(QStringLiteral("Não foi possível conectar a base de dados!\r")));
        QVERIFY(m_asked[0].text.contains(QStringLiteral("nada.fdb")));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 9);
    }

    // Combo index 3 is stored as "Firebird_2_5" both in the node's record and under FBVersion in
    // the databases file. The file has exactly one section, named after the connection name. The
    // database ends up registered but not connected.
    void registerAddsNodeAndWritesFile() {
        TfrmRegistrarBase d(m_main.get());
        fill(d, m_db->path(), QStringLiteral("Vendas"));
        field<QComboBox>(&d, "spFirebird")->setCurrentIndex(3);
        d.btnRegConnectionClick();
        QVERIFY2(m_asked.isEmpty(), m_asked.isEmpty() ? "" : qPrintable(m_asked[0].text));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m_main->tree()->topLevelItemCount(), 1);
        const TItemKind& r = m_main->databaseNodes()[0]->record;
        QCOMPARE(r.ConnectionName, QStringLiteral("Vendas"));
        QCOMPARE(r.ServerVersion, QStringLiteral("Firebird_2_5"));
        QCOMPARE(r.Database->DatabaseName(), m_db->path());
        QVERIFY(!r.Database->connected());
        core::IniFile file(core::home::databasesPath());
        QCOMPARE(file.sections(), QStringList({QStringLiteral("Vendas")}));
        QCOMPARE(file.value("Vendas", "FBVersion"), QStringLiteral("Firebird_2_5"));
    }

    // A name that is already registered (in any letter case) is refused: nothing is added or written.
    void duplicateNameRefused() {
        // Registered straight into the tree, so no databases file exists yet; the check below
        // shows the refusal writes none either.
        m_main->AddDatabaseNode(
            RegisteredDatabases::makeRecord(QStringLiteral("Vendas"), QStringLiteral("/x.fdb"), {},
                                            QStringLiteral("U"), QStringLiteral("P"), {}, {}));
        TfrmRegistrarBase d(m_main.get());
        // "VENDAS" differs from the registered "Vendas" only in letter case.
        fill(d, m_db->path(), QStringLiteral("VENDAS"));
        d.btnRegConnectionClick();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.contains(QStringLiteral("Já existe uma base de dados registrada")));
        QCOMPARE(m_main->tree()->topLevelItemCount(), 1);
        QVERIFY(!QFile::exists(core::home::databasesPath()));
        QVERIFY(d.result() != QDialog::Accepted);
    }

    // Each row breaks one input. An empty path keeps the real database and an empty library keeps
    // the default. expected is the file name the error text must mention.
    void failedTestRegistersNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong path") << "/nonexistent/dir/x.fdb" << QString() << "x.fdb";
        QTest::newRow("unloadable library") << QString() << "/nonexistent/libfbclient.so"
                                            << "libfbclient.so";
    }
    void failedTestRegistersNothing() {
        QFETCH(QString, path);
        QFETCH(QString, library);
        QFETCH(QString, expected);
        TfrmRegistrarBase d(m_main.get());
        // Connection name "X" is free, so only the failing connection test can stop the
        // registration.
        fill(d, path.isEmpty() ? m_db->path() : path, QStringLiteral("X"));
        if (!library.isEmpty())
            field(&d, "edtDLL")->setText(library);
        d.btnRegConnectionClick();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].title, QStringLiteral("Erro"));
        QVERIFY2(m_asked[0].text.contains(expected), qPrintable(m_asked[0].text));
        QCOMPARE(m_main->tree()->topLevelItemCount(), 0);
        QVERIFY(!QFile::exists(core::home::databasesPath()));
    }

    // Over the local server: the database name is server ":" path, and a wrong password is refused.
    void remoteRegistration() {
        // Runs only when the environment names a server; otherwise the test is skipped.
        const test::TestServer server = test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("no test server (QM_TEST_SERVER)");
        TfrmRegistrarBase d(m_main.get());
        fill(d, m_db->path(), QStringLiteral("Remota"));
        field(&d, "edtServer")->setText(server.host);
        field(&d, "edtUser")->setText(server.user);
        // With the wrong password first, exactly one "Erro" message appears and nothing is added.
        field(&d, "edtPass")->setText(QStringLiteral("wrong-password"));
        d.btnRegConnectionClick();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].title, QStringLiteral("Erro"));
        QCOMPARE(m_main->tree()->topLevelItemCount(), 0);
        field(&d, "edtPass")->setText(server.password);
        // With the right password no further message is added, so the count stays at 1. The node's
        // database name is host, colon, path.
        d.btnRegConnectionClick();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_main->tree()->topLevelItemCount(), 1);
        QCOMPARE(m_main->databaseNodes()[0]->record.Database->DatabaseName(),
                 server.host + u':' + m_db->path());
    }
};

// Generates main() that builds the application object and runs every private slot of the class.
QTEST_MAIN(TestFrmRegistrarBase)
#include "tst_frmregistrarbase.moc"
