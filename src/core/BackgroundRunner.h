#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace qm::core {

// What a window says when the user stopped an operation (the server's own text is English).
inline const QString OperationCancelled = QStringLiteral("Operação cancelada pelo usuário.");

// How a job ended: normally, by an exception (its message), or by the cancellation it was asked for.
struct JobResult {
    bool ok = true;
    bool cancelled = false;
    QString error;
};

// What a running job sees: it reports progress and lines, asks whether it should stop, and names what
// stops it on the server (the attachment's cancel, say). Used on the worker thread.
class JobContext {
public:
    // Delivered to the runner's progress signal on the runner's thread.
    void progress(int percent, const QString& text = {});
    // Delivered to the runner's line signal (a log line, a verbose line of a service).
    void line(const QString& text);
    // Runs call on the runner's thread, in order with progress and lines; dropped once the runner is
    // gone (its owner, whose data call may use, with it).
    void post(std::function<void()> call);
    bool cancelled() const { return m_cancelled->load(); }
    // What cancel() also calls while the job runs, on the thread that cancels: interrupts a server call
    // that is under way (fb::Attachment::cancelOperation, a service detach). Empty: only the flag. Called
    // at once when the job was cancelled already; a job checks cancelled() before each step all the same.
    void setCancelHandler(std::function<void()> handler);

private:
    friend class BackgroundRunner;
    struct Shared;
    explicit JobContext(std::shared_ptr<Shared> shared, std::shared_ptr<std::atomic_bool> cancelled);
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

// Runs long work off the user interface thread, one job at a time: progress and lines as signals, a
// cancel that also interrupts the server call under way, and the outcome handed back on the runner's
// thread. Windows own one; destroying it cancels a running job and waits for it, so a job never
// outlives the window whose data it uses.
class BackgroundRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobContext&)>;
    using Done = std::function<void(const JobResult&)>;

    explicit BackgroundRunner(QObject* parent = nullptr);
    ~BackgroundRunner() override;

    // Starts work on a thread of its own; done (if any) then runs on this object's thread, before the
    // finished signal. False, and nothing started, while another job runs. An exception of work
    // (fb::Error, std::exception) ends it as failed with its message.
    bool start(Work work, Done done = {});
    bool isRunning() const { return m_thread != nullptr; }
    // Asks the running job to stop: sets its flag and calls its cancel handler. No effect when idle.
    void cancel();
    // Waits until the running job ended and its outcome was delivered; false on time-out.
    bool wait(int msecs = -1);
    // Cancels the running job and waits for it to end; its outcome is dropped (nothing delivered). For
    // a window that closes or starts over.
    void stop();

signals:
    void progress(int percent, const QString& text);
    void line(const QString& text);
    // After done: the job ended (result tells how).
    void finished(const qm::core::JobResult& result);

private:
    void deliver();

    QThread* m_thread = nullptr;
    quint64 m_job = 0;
    std::shared_ptr<JobContext::Shared> m_shared;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::shared_ptr<JobResult> m_result;
    Done m_done;
};

} // namespace qm::core
