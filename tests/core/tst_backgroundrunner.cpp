/*
 * Tests a runner that runs one job at a time away from the calling thread and reports back. The
 * job gets a JobContext, which it uses to send progress and line reports, to poll for a cancel and
 * to register a cancel handler. An optional done callback receives a JobResult, and it is called
 * before the finished signal is emitted. start refuses a second job while one runs. cancel sets
 * the flag and calls the job's handler, even one set later. stop leaves the runner idle without
 * delivering the outcome.
 */
#include "core/BackgroundRunner.h"
#include "fb/Error.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>

using qm::core::BackgroundRunner;
using qm::core::JobContext;
using qm::core::JobResult;

// The one runner of long work: outcome, reports in order, cancel with its handler, and a stop that
// drops the outcome (a window that closes).
class TestBackgroundRunner : public QObject {
    Q_OBJECT
private slots:
    // Each row names how the job ends and what the result must carry. The error text is the
    // exception's message, whether the exception is an fb::Error or a standard exception.
    void outcomes_data() {
        QTest::addColumn<int>("how"); // 0 returns, 1 fb::Error, 2 std::exception
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("returns") << 0 << true << "";
        QTest::newRow("server error") << 1 << false << "refused";
        QTest::newRow("other exception") << 2 << false << "broken";
    }
    void outcomes() {
        QFETCH(int, how);
        BackgroundRunner runner;
        std::optional<JobResult> done;
        QSignalSpy finished(&runner, &BackgroundRunner::finished);
        QVERIFY(runner.start(
            [how](JobContext&) {
                if (how == 1)
                    throw fb::Error(QStringLiteral("refused"));
                if (how == 2)
                    throw std::runtime_error("broken");
            },
            [&](const JobResult& r) {
                done = r;
                // This is checked inside the done callback, so it proves that done runs before
                // finished is emitted.
                QCOMPARE(finished.size(), 0); // done comes first
            }));
        // isRunning is already true when start returns. The result arrives later, so QTRY_VERIFY
        // keeps processing events until done is set.
        QVERIFY(runner.isRunning());
        QTRY_VERIFY(done.has_value());
        QTEST(done->ok, "ok");
        QTEST(done->error, "error");
        // A job that throws gives ok false and the message, but it is still not counted as
        // cancelled.
        QVERIFY(!done->cancelled);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!runner.isRunning());
    }

    void reportsArriveInOrderAndOneJobAtATime() {
        BackgroundRunner runner;
        QStringList seen;
        connect(&runner, &BackgroundRunner::progress, this,
                [&](int percent, const QString& text) { seen << QString::number(percent) + text; });
        connect(&runner, &BackgroundRunner::line, this, [&](const QString& text) { seen << text; });
        // The job spins on this flag, so it is still busy when the second start is tried. It is
        // atomic because the worker thread reads it while this thread writes it.
        std::atomic_bool release = false;
        runner.start([&](JobContext& job) {
            job.progress(10, QStringLiteral("a"));
            job.line(QStringLiteral("b"));
            job.progress(90);
            while (!release)
                QThread::msleep(1);
        });
        QVERIFY(!runner.start([](JobContext&) {})); // busy
        release = true;
        QVERIFY(runner.wait(10000));
        // The reports arrive here in the order the job sent them. Progress 10 with text a, then
        // line b, then progress 90 with empty text give 10a, b and 90.
        QCOMPARE(seen, (QStringList{"10a", "b", "90"}));
    }

    void cancelCallsTheHandlerAndStopDropsTheOutcome() {
        BackgroundRunner runner;
        std::atomic_bool handlerSet = false, handlerCalled = false;
        std::optional<JobResult> done;
        runner.start(
            [&](JobContext& job) {
                job.setCancelHandler([&] { handlerCalled = true; });
                handlerSet = true;
                while (!job.cancelled())
                    QThread::msleep(1);
            },
            [&](const JobResult& r) { done = r; });
        // The cancel waits until the handler is known to be registered. It then both calls the
        // handler and makes cancelled() true, and the result is ok with cancelled set.
        QTRY_VERIFY(handlerSet);
        runner.cancel();
        QTRY_VERIFY(done.has_value());
        QVERIFY(handlerCalled);
        QVERIFY(done->ok && done->cancelled);

        // A cancel before the job named its handler reaches the handler all the same.
        done.reset();
        handlerCalled = false;
        // This job registers its handler only after it has seen the cancel, so the runner must
        // also call a handler set after cancel().
        runner.start([&](JobContext& job) {
            while (!job.cancelled())
                QThread::msleep(1);
            job.setCancelHandler([&] { handlerCalled = true; });
        });
        runner.cancel();
        QVERIFY(runner.wait(10000));
        QVERIFY(handlerCalled);

        done.reset();
        runner.start(
            [](JobContext& job) {
                while (!job.cancelled())
                    QThread::msleep(1);
            },
            [&](const JobResult& r) { done = r; });
        // stop leaves the runner idle at once. The 50 ms wait gives a queued result time to
        // arrive, and none does.
        runner.stop();
        QVERIFY(!runner.isRunning());
        QTest::qWait(50);
        QVERIFY(!done.has_value());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundRunner)
#include "tst_backgroundrunner.moc"
