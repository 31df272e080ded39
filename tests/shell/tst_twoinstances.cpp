#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "shell/TfrmPrincipal.h"
#include "widgets/Ask.h"

#include "support/TestDb.h"

#include <QTreeWidget>
#include <QtTest>

using namespace qm;
using qm::core::RegisteredDatabases;
using namespace qm::shell;

// Two main windows on one home, as two instances of the program: each registers, unregisters and exits
// through its own explorer, and the registrations file keeps what both did.
class TestTwoInstances : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;

    static std::unique_ptr<TfrmPrincipal> start() {
        auto window = std::make_unique<TfrmPrincipal>(1046);
        window->LoadRegisteredDatabases();
        return window;
    }
    static TExplorerNode* node(TfrmPrincipal& window, const QString& name) {
        for (TExplorerNode* n : window.databaseNodes())
            if (n->record.ObjectName == name)
                return n;
        return nullptr;
    }
    // What the register dialog does once the connection is tested.
    static void registerDatabase(TfrmPrincipal& window, const QString& name, const QString& password) {
        window.AddDatabaseNode(RegisteredDatabases::makeRecord(name, QStringLiteral("/data/") + name + ".fdb",
                                                               {}, QStringLiteral("SYSDBA"), password, {},
                                                               QStringLiteral("Firebird_2_5")));
        QVERIFY(window.SaveRegisteredDatabases());
    }
    static QStringList fileNames() {
        QStringList names;
        for (const TItemKind& r : RegisteredDatabases::load(core::home::databasesPath()).databases)
            names << r.ConnectionName;
        return names;
    }

private slots:
    void init() {
        m_home = test::makeTempDir();
        core::home::setHome(m_home->path());
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
        widgets::Ask::setHandler([](const widgets::Ask::Request&) {
            widgets::Ask::Answer a;
            a.yes = true;
            return a;
        });
        QVERIFY(RegisteredDatabases::save(
            core::home::databasesPath(),
            {RegisteredDatabases::makeRecord(QStringLiteral("Base"), QStringLiteral("/data/base.fdb"), {},
                                             QStringLiteral("SYSDBA"), QStringLiteral("basePass"), {}, {}),
             RegisteredDatabases::makeRecord(QStringLiteral("Velha"), QStringLiteral("/data/velha.fdb"), {},
                                             QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {})}));
    }
    void cleanup() { widgets::Ask::setHandler({}); }

    // B registers a database and exits; A, started before, exits afterwards: B's registration and its
    // credentials are still in the file.
    void registrationOfTheOtherSurvives() {
        auto a = start();
        auto b = start();
        registerDatabase(*b, QStringLiteral("Nova"), QStringLiteral("novaPass"));
        QVERIFY(b->close());
        b.reset();
        QCOMPARE(fileNames(), (QStringList{"Base", "Velha", "Nova"}));
        QVERIFY(a->close());
        a.reset();
        const auto loaded = RegisteredDatabases::load(core::home::databasesPath());
        QCOMPARE(fileNames(), (QStringList{"Base", "Velha", "Nova"}));
        QCOMPARE(loaded.databases[2].Password, QStringLiteral("novaPass"));
        QCOMPARE(loaded.databases[2].ServerVersion, QStringLiteral("Firebird_2_5"));
    }

    // A unregisters a database that B still lists; B registers one and exits last: the unregistered one
    // stays gone and both new ones are there.
    void unregistrationOfTheOtherSurvives() {
        auto a = start();
        auto b = start();
        a->tree()->setCurrentItem(node(*a, QStringLiteral("Velha")));
        a->UnregisterDatabase();
        QCOMPARE(fileNames(), (QStringList{"Base"}));
        registerDatabase(*a, QStringLiteral("DeA"), QStringLiteral("a"));
        registerDatabase(*b, QStringLiteral("DeB"), QStringLiteral("b"));
        QVERIFY(a->close());
        QVERIFY(b->close());
        QCOMPARE(fileNames(), (QStringList{"Base", "DeA", "DeB"}));
        // A later start lists what the file holds.
        auto c = start();
        QCOMPARE(c->tree()->topLevelItemCount(), 3);
        c->Closing = true;
    }
};

QTEST_MAIN(TestTwoInstances)
#include "tst_twoinstances.moc"
