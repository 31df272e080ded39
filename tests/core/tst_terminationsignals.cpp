#include "core/TerminationSignals.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QTest>
#include <csignal>

// A termination signal reaches the program's event loop. The program installs the handler after the
// Firebird client library has attached (and taken the signals over for its own shutdown), so the
// handler replaces the library's and the attachments stay usable until the program ends itself.
class TestTerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalReachesTheEventLoop() {
        qm::test::TestDb db;
        int calls = 0;
        qm::core::installTerminationHandler(this, [&calls] { ++calls; });
        std::raise(SIGTERM);
        QVERIFY(QTest::qWaitFor([&calls] { return calls == 1; }, 5000));
        std::raise(SIGINT);
        QVERIFY(QTest::qWaitFor([&calls] { return calls == 2; }, 5000));
        fb::Transaction tr(db.attachment());
        tr.executeImmediate("CREATE TABLE T (A INTEGER)");
        tr.commit();
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
