#pragma once

#include "comparer/TObjs.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace qm::comparer {

// What one comparison of two databases produced.
struct CompareRunResult {
    bool cancelled = false;
    bool hasWork = false;    // the script holds statements to run
    QString script;          // the rendered difference script
    bool differs = false;    // statements, or comments on differences the script cannot change
    QStringList differences; // the texts of those statements and comments, in order
    QStringList errors;      // reader and comparer errors, in order
};

// One comparison for the comparer window: reads the master, then the target (all kinds of objects),
// compares the chosen kinds and renders the script that turns the target into the master. run() may
// be called on any thread; cancel() from any other. The callbacks are called on the running thread.
class CompareRun {
public:
    TConnectionOptions master;
    TConnectionOptions target;
    QString masterText; // how the log names the databases
    QString targetText;
    TCompareObjects kinds = allCompareObjects();

    std::function<void(const QString&)> onLog;
    std::function<void(const QString&)> onError;
    std::function<void(int percent)> onProgress;

    CompareRunResult run();
    // Stops the run at its next log line or progress step.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

private:
    void log(const QString& line);
    void step(int percent);
    std::atomic_bool m_cancelled{false};
};

} // namespace qm::comparer
