// The verification of difference scripts without the command line: which tables a script changes, a
// target held open (copied by a backup and a restore), and a cancelled run, which leaves nothing behind.
#include "comparer/ScriptVerify.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTest>

using namespace qm::comparer;

class tst_ScriptVerify : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> master;
    std::unique_ptr<qm::test::TestDb> target;

    // The master's wider domain, proved on a copy of the target.
    void prepare(ScriptVerify& verify, const QString& temporaryFolder) const {
        verify.master.DatabaseName = master->path();
        verify.target.DatabaseName = target->path();
        verify.temporaryFolder = temporaryFolder;
        verify.script = QStringLiteral("ALTER DOMAIN D_NAME TYPE VARCHAR(40);\n");
    }

private slots:
    void initTestCase() {
        master = std::make_unique<qm::test::TestDb>(QStringLiteral("master.fdb"));
        target = std::make_unique<qm::test::TestDb>(QStringLiteral("target.fdb"));
        master->exec({"CREATE DOMAIN D_NAME AS VARCHAR(40)", "CREATE TABLE T (ID INTEGER, NAME D_NAME)"});
        target->exec({"CREATE DOMAIN D_NAME AS VARCHAR(20)", "CREATE TABLE T (ID INTEGER, NAME D_NAME)",
                      "INSERT INTO T VALUES (1, 'abc')"});
        master->detach();
    }
    void cleanupTestCase() {
        master.reset();
        target.reset();
    }

    void namesChanged_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("domains");
        QTest::newRow("alter") << "ALTER TABLE t ADD X INTEGER" << QStringList{"T"} << QStringList{};
        QTest::newRow("quoted") << "DROP TABLE \"Mixed \"\"Q\"\"\"" << QStringList{"Mixed \"Q\""}
                                << QStringList{};
        QTest::newRow("recreate") << "  RECREATE TABLE R$1 (A INTEGER)" << QStringList{"R$1"}
                                  << QStringList{};
        QTest::newRow("rows") << "delete from LOG where 1 = 1" << QStringList{"LOG"} << QStringList{};
        QTest::newRow("update") << "UPDATE T2 SET A = 1" << QStringList{"T2"} << QStringList{};
        QTest::newRow("domain") << "ALTER DOMAIN D_NAME TYPE VARCHAR(10)" << QStringList{}
                                << QStringList{"D_NAME"};
        QTest::newRow("create is no change")
            << "CREATE TABLE N (A INTEGER)" << QStringList{} << QStringList{};
        QTest::newRow("index is no change") << "ALTER INDEX I INACTIVE" << QStringList{} << QStringList{};
    }
    void namesChanged() {
        QFETCH(QString, statement);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, domains);
        const ChangedNames names = namesChangedBy({statement});
        QCOMPARE(names.tables, tables);
        QCOMPARE(names.domains, domains);
    }

    // The target is held open by this process (as the explorer holds it): it is copied through the
    // embedded service manager; a domain the script alters counts the tables that use it.
    void targetHeldOpen() {
        const auto temp = qm::test::makeTempDir();
        ScriptVerify verify;
        prepare(verify, temp->path());
        const VerifyReport report = verify.run();
        QVERIFY2(report.passed(), qPrintable(report.lines().join(u'\n')));
        QCOMPARE(report.copyMethod, QStringLiteral("backup and restore (embedded service manager)"));
        QCOMPARE(report.statementsRun, 1);
        QCOMPARE(report.tables.size(), size_t(1));
        QCOMPARE(report.tables[0].table, QStringLiteral("T"));
        QCOMPARE(report.tables[0].typeChanges, QStringList{"NAME: VARCHAR(20) -> VARCHAR(40)"});
        QVERIFY(!report.dataLoss());
        QCOMPARE(QDir(temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The target still holds what it held.
        fb::Transaction tr(target->attachment());
        QCOMPARE(fb::queryStrings(tr, QStringLiteral("SELECT RDB$CHARACTER_LENGTH FROM RDB$FIELDS WHERE "
                                                     "RDB$FIELD_NAME = 'D_NAME'")),
                 QStringList{"20"});
    }

    // Cancelled at each stage: the report says so and the copy is gone.
    void cancelled_data() {
        QTest::addColumn<int>("atPercent");
        QTest::newRow("before the copy") << 0;
        QTest::newRow("while applying") << 30;
        QTest::newRow("while comparing") << 60;
    }
    void cancelled() {
        QFETCH(int, atPercent);
        target->detach();
        const auto temp = qm::test::makeTempDir();
        ScriptVerify verify;
        prepare(verify, temp->path());
        verify.onProgress = [&](int percent) {
            if (percent >= atPercent)
                verify.cancel();
        };
        const VerifyReport report = verify.run();
        QVERIFY(report.cancelled);
        QVERIFY(!report.passed());
        QCOMPARE(report.lines(), QStringList{"Verification cancelled."});
        QCOMPARE(QDir(temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_ScriptVerify)
#include "tst_scriptverify.moc"
