#include "core/TerminationSignals.h"
#include "support/TestDb.h"

#include <QTest>
#include <csignal>

// A termination signal reaches the program's event loop, also after the Firebird client library has
// taken the signal over for itself (the library closes its attachments on it: the program must end).
class TestTerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalReachesTheEventLoop() {
        int calls = 0;
        qm::core::installTerminationHandler(this, [&calls] { ++calls; });
        qm::test::TestDb db; // attaches through the client library after the handler is in place
        std::raise(SIGTERM);
        QVERIFY(QTest::qWaitFor([&calls] { return calls == 1; }, 5000));
        std::raise(SIGINT);
        QVERIFY(QTest::qWaitFor([&calls] { return calls == 2; }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
