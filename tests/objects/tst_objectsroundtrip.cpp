// Saving unchanged changes nothing: every procedure, view, trigger, function and package of a fixture
// database that the explorer lists is opened in its window and saved without an edit; then the comparer's
// reader finds no difference between that database and an untouched copy, and neither does isql-fb's own
// extract.
#include "comparer/IsqlOracle.h"
#include "comparer/TCustomSQLExec.h"
#include "comparer/TDBComparer.h"
#include "comparer/TIBDBExtract.h"
#include "core/DatabaseConnection.h"
#include "core/ObjectKinds.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Statement.h"
#include "objects/TfrmFunctionWnd.h"
#include "objects/TfrmPackageWnd.h"
#include "objects/TfrmProcWnd.h"
#include "objects/TfrmTriggersWnd.h"
#include "objects/TfrmViewsWnd.h"
#include "shell/ExplorerCategories.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QFile>
#include <QtTest>

using namespace qm;
using namespace qm::objects;

namespace {

// Fills structure from the database file at the given path through the comparer's reader. Any
// reader error text is appended to errors. The return value is the reader's Extract result, so
// false means the structure did not come from a finished read.
bool readStructure(const QString& database, comparer::TDBStructure& structure, QStringList& errors) {
    comparer::TIBDBExtract reader;
    reader.Connection.DatabaseName = database;
    reader.DBStructure = &structure;
    reader.OnErrorMessage = [&](const QString& e) { errors << e; };
    return reader.Extract();
}

// The difference script that would turn the target into the master; empty when there is none.
QString differences(const QString& master, const QString& target, QStringList& errors) {
    // Both structures must be read before anything is compared. The || stops early, so a failed
    // master read leaves the target unread. Either failure returns the non-empty marker "(not
    // read)", which makes the caller's emptiness check fail with that text.
    comparer::TDBStructure m;
    comparer::TDBStructure t;
    if (!readStructure(master, m, errors) || !readStructure(target, t, errors))
        return QStringLiteral("(not read)");
    // The caller passes the untouched copy as master and the saved database as target. Any
    // statement the comparer produces therefore means that a save changed something.
    comparer::TDBComparer comparer;
    comparer.DBStructureMaster = &m;
    comparer.DBStructureTarget = &t;
    comparer.OnErrorMessage = [&](const QString& e) { errors << e; };
    // The engine is handed to the comparer as its SQLExec. Its statements are rendered to text
    // only when differences were found, and only to build the failure message.
    comparer::TCustomSQLExec engine;
    comparer.SQLExec = &engine;
    comparer.Compare();
    // Equality is decided by hasDifferences alone. An empty QString is returned only on this path;
    // the "(not read)" marker and a rendered script are both non-empty.
    if (!comparer.statements().hasDifferences())
        return {};
    QStringList lines;
    engine.Render(lines, false);
    return lines.join(u'\n');
}

// The names the explorer lists for a category.
QStringList listed(fb::Attachment& attachment, const QString& kind) {
    // findObjectKind's result is dereferenced without a check, so kind must be one that core's
    // kind table knows.
    return shell::readCategory(attachment, *core::findObjectKind(kind));
}

} // namespace

// A single data-driven slot: each row loads a fixture into a fresh database, saves every listed
// object without an edit, and then compares that database with an untouched copy in two
// independent ways.
class TestObjectsRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void saveUnchanged_data();
    void saveUnchanged();
};

void TestObjectsRoundTrip::saveUnchanged_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("charset");
    // The expected total is a sum per row, compared with the count of saves that returned true
    // across all five loops. For example, "rich" gives 5 + 4 + 7 = 16 and "firebird 3" gives 0 + 0
    // + 5 + 4 + 2 = 11.
    QTest::addColumn<int>("objects"); // procedures + views + triggers + functions + packages saved
    QTest::newRow("rich") << "rich.sql"
                          << "UTF8" << 5 + 4 + 7;
    QTest::newRow("employee") << "employee.sql"
                              << "NONE" << 10 + 1 + 4;
    // Firebird 3 kinds: the packaged procedure is saved with its package; database and DDL triggers.
    QTest::newRow("firebird 3") << "fb3.sql"
                                << "UTF8" << 0 + 0 + 5 + 4 + 2;
}

void TestObjectsRoundTrip::saveUnchanged() {
    QFETCH(QString, fixture);
    QFETCH(QString, charset);
    QFETCH(int, objects);
    // The temporary directory holds both database files and lives until the end of the test.
    const auto dir = test::makeTempDir();
    const QString path = dir->filePath("edited.fdb");
    const QString untouched = dir->filePath("untouched.fdb");
    // The isql helpers return error text, which is empty on success; QVERIFY2 shows that text when
    // it is not empty.
    QString error = test::isqlCreateDatabase(path, charset);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The fixtures are UTF-8 text: isql-fb sends them as such.
    error = test::runIsql({"-q", "-b", "-ch", "UTF8", "-user", "SYSDBA", "-i",
                           QStringLiteral(QM_SOURCE_DIR "/tests/objects/fixtures/") + fixture, path},
                          {});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The copy is taken after the fixture is loaded and before any window opens, so untouched
    // holds exactly the state the saves start from. QFile::copy refuses an existing destination,
    // and the fresh directory has none.
    QVERIFY(QFile::copy(path, untouched));

    QStringList ran;
    QStringList refused;
    // Every DDL text a window saves is recorded in ran, then still run and committed on the
    // target. Failures go to refused with the reason, and the refused check after the loops turns
    // them into a test failure.
    ddl::setDdlRunner(
        [&](const core::ConnectionValues& target, const QString& text, const QString&, bool split) {
            ran << text;
            QString why;
            const bool ok = ddl::runAndCommit(target, text, split, &why);
            if (!ok)
                refused << text + "\n=> " + why;
            return ok;
        });
    // Any question a window asks is answered with true so that no save waits. The question text is
    // still put in refused, so a save that needed to ask fails the test.
    widgets::Ask::setHandler([&](const widgets::Ask::Request& r) {
        refused << "asked: " + r.text;
        return widgets::Ask::Answer{true, {}};
    });
    {
        // The braces scope the connection and every window. All of them are gone, and the
        // connection is disconnected, before the comparer and isql-fb read the files.
        auto connection = std::make_shared<core::DatabaseConnection>(
            core::ConnectionValues{path, {}, "SYSDBA", {}, {}, {}});
        connection->connect();
        // Builds the item each window is opened on. Every item shares this one connection and this
        // database path.
        const auto record = [&](const QString& kind, const QString& name) {
            core::TItemKind r;
            r.Kind = kind;
            r.ObjectName = name;
            r.DatabaseName = path;
            r.ConnectionName = "RoundTrip";
            r.UserName = "SYSDBA";
            r.Database = connection;
            return r;
        };
        // Only saves that return true are counted. A save returning false is not reported
        // elsewhere, so it shows up as a count mismatch.
        int saved = 0;
        // Each object is opened, shown and saved untouched. The window must not report unsaved
        // edits just from loading its definition; the object's name is the failure message.
        for (const QString& name : listed(connection->attachment(), core::kind::Procedimentos)) {
            TfrmProcWnd w(record(core::kind::Procedimentos, name));
            w.show();
            QVERIFY2(!w.hasUnsavedEdits(), qPrintable(name));
            saved += w.SaveProcedure() ? 1 : 0;
        }
        for (const QString& name : listed(connection->attachment(), core::kind::Visoes)) {
            TfrmViewsWnd w(record(core::kind::Visoes, name));
            w.show();
            QVERIFY2(!w.hasUnsavedEdits(), qPrintable(name));
            saved += w.SaveView() ? 1 : 0;
        }
        for (const QString& name : listed(connection->attachment(), core::kind::Automatismos)) {
            // Triggers are opened in Edit mode, and PrepareTrigger is called before the window is
            // shown.
            TfrmTriggersWnd w(record(core::kind::Automatismos, name), TfrmTriggersWnd::Mode::Edit);
            w.PrepareTrigger();
            w.show();
            QVERIFY2(!w.hasUnsavedEdits(), qPrintable(name));
            saved += w.SaveTrigger() ? 1 : 0;
        }
        for (const QString& name : listed(connection->attachment(), core::kind::Funcoes)) {
            TfrmFunctionWnd w(record(core::kind::Funcoes, name));
            w.show();
            // A function or package that the explorer lists but whose definition the window cannot
            // find fails here with its name, instead of failing later on the save count.
            QVERIFY2(w.definition().found, qPrintable(name));
            QVERIFY2(!w.hasUnsavedEdits(), qPrintable(name));
            saved += w.SaveFunction() ? 1 : 0;
        }
        for (const QString& name : listed(connection->attachment(), core::kind::Pacotes)) {
            TfrmPackageWnd w(record(core::kind::Pacotes, name));
            w.show();
            QVERIFY2(w.definition().found, qPrintable(name));
            QVERIFY2(!w.hasUnsavedEdits(), qPrintable(name));
            saved += w.SavePackage() ? 1 : 0;
        }
        // Refused texts are checked before the count so that a failure shows the server's reasons
        // rather than just a smaller number.
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join("\n\n")));
        QCOMPARE(saved, objects);
        connection->disconnect();
    }
    // Both handlers are cleared because their lambdas capture ran and refused, which are locals of
    // this test.
    ddl::setDdlRunner({});
    widgets::Ask::setHandler({});

    QStringList errors;
    // The untouched copy is the master: the script, if any, would turn the saved database back
    // into the fixture.
    const QString script = differences(untouched, path, errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // On a difference, the message shows the script followed by every DDL text the saves ran.
    QVERIFY2(script.isEmpty(), qPrintable(script + "\n--- saved:\n" + ran.join("\n\n")));
    // isql-fb's own extract is a second check that does not depend on the comparer's reader.
    // firstDifference reports where the two texts part.
    const QString wanted = test::isqlExtract(untouched);
    const QString got = test::isqlExtract(path);
    QVERIFY2(wanted == got, qPrintable(test::firstDifference(wanted, got)));
}

QTEST_MAIN(TestObjectsRoundTrip)
#include "tst_objectsroundtrip.moc"
