#pragma once

#include "services/BackupRestore.h"

#include <QDialog>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace qm::core {
class BackgroundRunner;
struct JobResult;
} // namespace qm::core

namespace qm::services {

// What the backup and restore windows share: a settings page and the page "'Status' do Processo" with
// the service's report, a progress bar, and start, stop and close buttons. The service runs on the
// background runner; its report streams into the status text; closing while it runs asks first and
// stops it.
class TfrmServiceBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmServiceBase() override;

    bool isRunning() const;
    // Asks the running service to stop ("Parar").
    void stopRun();
    // Waits until the running service ended and its outcome was shown; false on time-out (tests).
    bool waitForRun(int msecs = -1);

    QTabWidget* pgServico;
    QWidget* tsSettings;
    QWidget* tsStatus;
    QPlainTextEdit* mmStatus;
    QProgressBar* pbProgress;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnClose;

protected:
    TfrmServiceBase(QWidget* parent, const QString& objectName, const QString& caption,
                    const QString& startText);

    // Runs the work on the runner: the status page comes forward, the report streams into it, and
    // the outcome is shown (doneText on success).
    void startRun(std::function<void(const RunHooks&)> work, const QString& doneText);
    // A text of the window's section of the language file.
    QString text(const QString& key, const QString& portuguese) const;

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void appendLines(const QStringList& lines);
    void runEnded(const core::JobResult& result, const std::optional<ServiceRunError>& failure,
                  const QString& doneText);
    void updateButtons();
    // Asked when the window closes during a run: true (and the run stopped) when it may close.
    bool stopBeforeClosing();
    QString describe(const ServiceRunError& e) const;

    core::BackgroundRunner* m_runner;
};

} // namespace qm::services
