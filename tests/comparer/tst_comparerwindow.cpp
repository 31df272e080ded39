#include "comparer/TfrmDatabaseComp.h"
#include "sqltools/TfrmScriptExecute.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

using namespace qm;
using namespace qm::comparer;
using qm::test::TestDb;

namespace {

TItemKind recordOf(const QString& path, const QString& name) {
    TItemKind r;
    r.Kind = core::kind::Banco;
    r.ConnectionName = name;
    r.DatabaseName = path;
    r.UserName = QStringLiteral("SYSDBA");
    return r;
}

// What a run handed over.
struct HandedOver {
    bool called = false;
    QString script;
    QString database;
};

} // namespace

class tst_ComparerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_master;
    std::unique_ptr<TestDb> m_target;
    QList<widgets::Ask::Request> m_asked;

    // A window over the two test databases whose hand-over is recorded.
    void prepare(TfrmDatabaseComp& w, HandedOver& handed) {
        w.setHandOver([&handed](const QString& script, const core::ConnectionValues& target) {
            handed.called = true;
            handed.script = script;
            handed.database = target.location();
        });
        w.setSource(recordOf(m_master->path(), QStringLiteral("master")));
        w.setTarget(recordOf(m_target->path(), QStringLiteral("target")));
    }

private slots:
    void initTestCase() {
        m_master = std::make_unique<TestDb>(QStringLiteral("master.fdb"));
        m_master->exec({QStringLiteral("create table CUSTOMER (ID integer not null, NAME varchar(40))"),
                        QStringLiteral("create sequence GEN_ORDER")});
        m_master->detach();
        m_target = std::make_unique<TestDb>(QStringLiteral("target.fdb"));
        m_target->detach();
        widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
            m_asked << r;
            return widgets::Ask::Answer{};
        });
    }
    void init() { m_asked.clear(); }
    void cleanupTestCase() { widgets::Ask::setHandler({}); }

    void openingState() {
        TfrmDatabaseComp w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Comparador de Bases de Dados"));
        QCOMPARE(w.pgMain->currentWidget(), w.tsOptions);
        QCOMPARE(w.checkBoxes.size(), size_t(27));
        for (const auto& [object, box] : w.checkBoxes)
            QVERIFY(box->isChecked());
        QCOMPARE(w.compareObjects(), allCompareObjects());
        auto* tables = w.findChild<QCheckBox*>(QStringLiteral("SpTBXCheckBox5"));
        QVERIFY(tables);
        QCOMPARE(tables->text(), QStringLiteral("Tabelas"));
        tables->click();
        QVERIFY(!w.compareObjects().count(TCompareObject::coTable));
        tables->click();
        QVERIFY(w.compareObjects().count(TCompareObject::coTable));
    }

    void pickingFillsTheFields() {
        TfrmDatabaseComp w;
        TItemKind remote = recordOf(QStringLiteral("/data/x.fdb"), QStringLiteral("x"));
        remote.ServerName = QStringLiteral("dbhost");
        w.setPicker([remote](QWidget*) { return std::optional<TItemKind>(remote); });
        w.edtTargetDButtonClick();
        QCOMPARE(w.edtTargetD->text(), QStringLiteral("dbhost:/data/x.fdb"));
        // The failed connection is reported; the field keeps the choice.
        QCOMPARE(m_asked.size(), 1);
        w.setPicker([](QWidget*) { return std::optional<TItemKind>(); });
        w.edtSourceDButtonClick();
        QVERIFY(w.edtSourceD->text().isEmpty());
    }

    void runRefusedBeforePicking_data() {
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("target");
        QTest::newRow("none") << false << false;
        QTest::newRow("source only") << true << false;
        QTest::newRow("target only") << false << true;
    }
    void runRefusedBeforePicking() {
        QFETCH(bool, source);
        QFETCH(bool, target);
        TfrmDatabaseComp w;
        if (source)
            w.setSource(recordOf(m_master->path(), QStringLiteral("master")));
        if (target)
            w.setTarget(recordOf(m_target->path(), QStringLiteral("target")));
        w.SpTBXItem1Click();
        QVERIFY(!w.isRunning());
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.contains(QStringLiteral("Selecione")));
        QCOMPARE(w.pgMain->currentWidget(), w.tsOptions);
        QVERIFY(w.synSQL->toPlainText().isEmpty());
    }

    void tablesCheckBoxDecidesTableStatements_data() {
        QTest::addColumn<bool>("tables");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void tablesCheckBoxDecidesTableStatements() {
        QFETCH(bool, tables);
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        if (!tables)
            w.findChild<QCheckBox*>(QStringLiteral("SpTBXCheckBox5"))->click();
        w.show();
        w.SpTBXItem1Click();
        QVERIFY(w.isRunning());
        QCOMPARE(w.pgMain->currentWidget(), w.tsLog);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(handed.called);
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.value(0).text));
        QCOMPARE(handed.script.contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive), tables);
        QCOMPARE(handed.script.contains(QStringLiteral("CUSTOMER")), tables);
        QVERIFY(handed.script.contains(QStringLiteral("GEN_ORDER")));
        const QString log = w.synSQL->toPlainText();
        QVERIFY(log.contains(QStringLiteral("Extraindo base de dados 'fonte' ") + m_master->path()));
        QVERIFY(log.contains(QStringLiteral("Extraindo base de dados alvo ") + m_target->path()));
        QVERIFY(log.contains(QStringLiteral("Comparando Bases de Dados...")));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void scriptHandedToExecutorConnectedToTarget() {
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        std::unique_ptr<sqltools::TfrmScriptExecute> executor;
        w.setHandOver([&](const QString& script, const core::ConnectionValues& target) {
            executor = std::make_unique<sqltools::TfrmScriptExecute>();
            executor->openWithTarget(script, target);
            handed.script = script;
        });
        w.show();
        w.SpTBXItem1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(executor);
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(executor->executor().database(), m_target->path());
        QVERIFY(executor->synSQL->text().contains(QStringLiteral("CREATE TABLE")));
        QVERIFY(executor->synSQL->text().contains(QStringLiteral("GEN_ORDER")));
        QVERIFY(!w.isVisible());
    }

    void readerErrorsAreLoggedAndShown() {
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        w.setTarget(recordOf(m_target->path() + QStringLiteral(".missing"), QStringLiteral("gone")));
        w.show();
        w.SpTBXItem1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QTRY_VERIFY(!m_asked.isEmpty());
        QCOMPARE(m_asked[0].kind, widgets::Ask::Kind::Message);
        QCOMPARE(m_asked[0].icon, widgets::Ask::Icon::Error);
        QVERIFY(w.synSQL->toPlainText().contains(QStringLiteral("Erro: ") + m_asked[0].text));
        // The comparison goes on with what was read.
        QVERIFY(handed.called);
    }

    void cancelStopsTheRun() {
        TfrmDatabaseComp w;
        HandedOver handed;
        prepare(w, handed);
        w.show();
        w.SpTBXItem1Click();
        QVERIFY(w.SpTBXItemCancel->isEnabled());
        w.SpTBXItemCancel->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 60000);
        QVERIFY(!handed.called);
        QVERIFY(w.isVisible());
        QVERIFY(w.synSQL->toPlainText().contains(QStringLiteral("Comparação cancelada.")));
        QVERIFY(w.SpTBXItem1->isEnabled());
    }
};

QTEST_MAIN(tst_ComparerWindow)
#include "tst_comparerwindow.moc"
