#include "core/BackgroundRunner.h"

#include "fb/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace qm::core {

// What the job and the runner share: the way back to the runner and the cancel handler.
struct JobContext::Shared {
    QPointer<BackgroundRunner> runner;
    std::mutex mutex;
    std::function<void()> cancelHandler;
};

JobContext::JobContext(std::shared_ptr<Shared> shared, std::shared_ptr<std::atomic_bool> cancelled)
    : m_shared(std::move(shared)), m_cancelled(std::move(cancelled)) {}

void JobContext::post(std::function<void()> call) {
    QPointer<BackgroundRunner> runner = m_shared->runner;
    QMetaObject::invokeMethod(
        runner,
        [runner, call = std::move(call)] {
            if (runner)
                call();
        },
        Qt::QueuedConnection);
}

void JobContext::progress(int percent, const QString& text) {
    BackgroundRunner* runner = m_shared->runner;
    post([runner, percent, text] { emit runner->progress(percent, text); });
}

void JobContext::line(const QString& text) {
    BackgroundRunner* runner = m_shared->runner;
    post([runner, text] { emit runner->line(text); });
}

void JobContext::setCancelHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->cancelHandler = handler;
    }
    // A cancel that came first is passed on now.
    if (handler && cancelled())
        handler();
}

BackgroundRunner::BackgroundRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<qm::core::JobResult>("qm::core::JobResult");
}

BackgroundRunner::~BackgroundRunner() {
    // The job may still use what its owner holds: it ends before the owner does.
    stop();
}

void BackgroundRunner::stop() {
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_done = {};
}

bool BackgroundRunner::start(Work work, Done done) {
    if (m_thread)
        return false;
    m_shared = std::make_shared<JobContext::Shared>();
    m_shared->runner = this;
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    m_result = std::make_shared<JobResult>();
    m_done = std::move(done);
    auto shared = m_shared;
    auto cancelled = m_cancelled;
    auto result = m_result;
    m_thread = QThread::create([work = std::move(work), shared, cancelled, result] {
        JobContext context(shared, cancelled);
        try {
            work(context);
        } catch (const fb::Error& e) {
            result->ok = false;
            result->cancelled = e.isCancelled() || cancelled->load();
            result->error = e.message();
        } catch (const std::exception& e) {
            result->ok = false;
            result->cancelled = cancelled->load();
            result->error = QString::fromUtf8(e.what());
        }
        // A job that saw the flag and stopped by itself ended cancelled, too.
        if (result->ok && cancelled->load())
            result->cancelled = true;
        std::lock_guard lock(shared->mutex);
        shared->cancelHandler = {};
    });
    m_thread->setObjectName(QStringLiteral("BackgroundRunner"));
    // A late signal of a job that wait() delivered already must not touch the next one.
    const quint64 job = ++m_job;
    connect(m_thread, &QThread::finished, this, [this, job] {
        if (job == m_job)
            deliver();
    });
    m_thread->start();
    return true;
}

void BackgroundRunner::cancel() {
    if (!m_thread || !m_cancelled)
        return;
    m_cancelled->store(true);
    std::function<void()> handler;
    {
        std::lock_guard lock(m_shared->mutex);
        handler = m_shared->cancelHandler;
    }
    if (handler) {
        try {
            handler();
        } catch (const fb::Error&) {
            // Nothing is running on the server any more: the flag stops the job.
        }
    }
}

void BackgroundRunner::deliver() {
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const JobResult result = *m_result;
    Done done = std::move(m_done);
    m_done = {};
    if (done)
        done(result);
    emit finished(result);
}

bool BackgroundRunner::wait(int msecs) {
    QElapsedTimer timer;
    timer.start();
    while (m_thread) {
        if (msecs >= 0 && timer.elapsed() > msecs)
            return false;
        if (m_thread->wait(10)) {
            // What the job posted comes before its outcome.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            deliver();
        }
    }
    return true;
}

} // namespace qm::core
