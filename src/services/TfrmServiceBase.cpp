/*
 * Builds the shared dialog of the service windows and drives one service run at a time on a
 * background runner. startRun brings the status page forward, sets the bar to busy and hands the
 * caller's work to the runner. The work gets hooks that send its report lines back to the window
 * in batches through the job's post, and that tell it whether a stop was asked. A ServiceRunError
 * thrown by the work is kept in a slot shared with the completion callback, so runEnded can turn
 * it into a translated message. Closing or rejecting goes through stopBeforeClosing, which asks
 * before stopping a live run.
 */
#include "services/TfrmServiceBase.h"

#include "core/BackgroundRunner.h"
#include "core/Language.h"
#include "services/LineBatcher.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::services {

// m_runner is made in the initializer list because the updateButtons call at the end already reads
// the run state. That call sets the idle state: start enabled, stop disabled, settings editable,
// bar hidden. Subclasses fill tsSettings.
TfrmServiceBase::TfrmServiceBase(QWidget* parent, const QString& objectName, const QString& caption,
                                 const QString& startText)
    : QDialog(parent), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    pgServico = new QTabWidget(this);
    pgServico->setObjectName(QStringLiteral("pgServico"));
    tsSettings = new QWidget;
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    pgServico->addTab(tsSettings, QStringLiteral("Configurações"));
    tsStatus = new QWidget;
    tsStatus->setObjectName(QStringLiteral("tsStatus"));
    auto* statusLayout = new QVBoxLayout(tsStatus);
    mmStatus = new QPlainTextEdit(tsStatus);
    mmStatus->setObjectName(QStringLiteral("mmStatus"));
    mmStatus->setReadOnly(true);
    mmStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmStatus->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    statusLayout->addWidget(mmStatus);
    pbProgress = new QProgressBar(tsStatus);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // Range 0..1 at value 0 is an empty bar. startRun switches it to 0..0 (busy), and runEnded
    // sets it back to 0..1, filling it only on success.
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    statusLayout->addWidget(pbProgress);
    pgServico->addTab(tsStatus, QStringLiteral("'Status' do Processo"));
    layout->addWidget(pgServico);

    auto* buttons = new QHBoxLayout;
    btnStart = new QPushButton(startText, this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnStop = new QPushButton(QStringLiteral("Parar"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnClose = new QPushButton(QStringLiteral("Fechar"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnStop, &QPushButton::clicked, this, &TfrmServiceBase::stopRun);
    // Fechar goes through the overridden reject, so it also asks before stopping a run.
    connect(btnClose, &QPushButton::clicked, this, &TfrmServiceBase::reject);
    updateButtons();
}

TfrmServiceBase::~TfrmServiceBase() {
    // The run reports into this window: it ends before the window goes.
    m_runner->stop();
}

QString TfrmServiceBase::text(const QString& key, const QString& portuguese) const {
    return core::lang().text(widgets::formSection(this), key, portuguese);
}

bool TfrmServiceBase::isRunning() const {
    return m_runner->isRunning();
}

bool TfrmServiceBase::waitForRun(int msecs) {
    return m_runner->wait(msecs);
}

// This is the one place that ties the widgets to the run state. It is called after a start, after
// a stop before closing and at the end of a run, so the settings page cannot be edited while a run
// uses it.
void TfrmServiceBase::updateButtons() {
    const bool running = isRunning();
    btnStart->setEnabled(!running);
    btnStop->setEnabled(running);
    tsSettings->setEnabled(!running);
    pbProgress->setVisible(running);
}

// The lines are joined into a single append, so a batch costs one update of the text.
void TfrmServiceBase::appendLines(const QStringList& lines) {
    mmStatus->appendPlainText(lines.join(u'\n'));
}

// A second start while one runs is ignored. failure is shared by both lambdas because the
// completion callback receives only a JobResult. The work lambda records the typed error there
// before it rethrows.
void TfrmServiceBase::startRun(std::function<void(const RunHooks&)> work, const QString& doneText) {
    if (isRunning())
        return;
    mmStatus->clear();
    pgServico->setCurrentWidget(tsStatus);
    pbProgress->setRange(0, 0); // busy: the server does not tell how far it is
    auto failure = std::make_shared<std::optional<ServiceRunError>>();
    m_runner->start(
        [this, work = std::move(work), failure](core::JobContext& job) {
            // Lines reach the window in batches, in order with the outcome.
            LineBatcher batch(
                [&job, this](const QStringList& lines) { job.post([this, lines] { appendLines(lines); }); });
            RunHooks hooks;
            hooks.onLine = [&batch](const QString& line) { batch.add(line); };
            // stopRequested answers whether the job was cancelled, which stopRun asks for through
            // cancel.
            hooks.stopRequested = [&job] { return job.cancelled(); };
            try {
                work(hooks);
            } catch (const ServiceRunError& e) {
                *failure = e;
                // The error is rethrown so the runner still ends the job as failed; only the copy
                // in failure keeps its reason and path.
                throw;
            }
        },
        [this, failure, doneText](const core::JobResult& result) { runEnded(result, *failure, doneText); });
    updateButtons();
}

// Does nothing when idle. Stop is disabled at once, so repeated clicks do nothing, and the
// updateButtons in runEnded keeps it disabled once the run is over.
void TfrmServiceBase::stopRun() {
    if (!isRunning())
        return;
    m_runner->cancel();
    btnStop->setEnabled(false);
    appendLines({text(QStringLiteral("msgStopping"), QStringLiteral("Interrompendo..."))});
}

// Picks the translated text by reason. TargetExists carries only the path, while the other three
// reasons add the server's detail on the next line. A reason not handled by the switch falls back
// to the error's own message.
QString TfrmServiceBase::describe(const ServiceRunError& e) const {
    // The language file holds one line per text; the server's detail follows on a line of its own.
    auto withDetail = [&e](const QString& head) { return head + u'\n' + e.detail(); };
    switch (e.reason()) {
    case ServiceRunError::Reason::TargetExists:
        return text(QStringLiteral("msgTargetExists"), QStringLiteral("A base de dados \"%1\" já existe."))
            .arg(e.path());
    case ServiceRunError::Reason::Incomplete:
        return withDetail(text(QStringLiteral("msgIncomplete"),
                               QStringLiteral("A restauração não terminou: a base de dados restaurada está "
                                              "incompleta e foi descartada. Nenhuma base de dados foi "
                                              "substituída.")));
    case ServiceRunError::Reason::ReplaceRefused:
        return withDetail(
            text(QStringLiteral("msgReplaceRefused"),
                 QStringLiteral("A base de dados \"%1\" não pôde ser substituída e continua como estava."))
                .arg(e.path()));
    case ServiceRunError::Reason::CopyKept:
        return withDetail(text(QStringLiteral("msgCopyKept"),
                               QStringLiteral("A base de dados restaurada não pôde ser posta no lugar do "
                                              "destino. Ela foi mantida em \"%1\"."))
                              .arg(e.path()));
    }
    return e.message();
}

// failure is filled only when the work threw a ServiceRunError; any other failure shows
// result.error. cancelled is tested before ok, so a stopped run reports the interruption and no
// error box. Example: reason TargetExists with path "a.fdb" appends and shows "A base de dados
// "a.fdb" já existe." with the Portuguese text.
void TfrmServiceBase::runEnded(const core::JobResult& result, const std::optional<ServiceRunError>& failure,
                               const QString& doneText) {
    pbProgress->setRange(0, 1);
    pbProgress->setValue(result.ok ? 1 : 0);
    updateButtons();
    if (result.cancelled) {
        appendLines({text(QStringLiteral("msgStopped"), QStringLiteral("Operação interrompida."))});
    } else if (!result.ok) {
        const QString message = failure ? describe(*failure) : result.error;
        appendLines({message});
        widgets::Ask::error(this, message);
    } else {
        appendLines({doneText});
    }
}

// Returns true at once when idle. A "No" answer leaves both the run and the window as they are. A
// "Yes" answer calls stop under a busy cursor, the same call the destructor relies on to end the
// run before the window goes.
bool TfrmServiceBase::stopBeforeClosing() {
    if (!isRunning())
        return true;
    if (!widgets::Ask::question(
            this,
            text(QStringLiteral("msgCloseRunning"),
                 QStringLiteral("O serviço ainda está em execução. Deseja interrompê-lo e "
                                "fechar a janela?")),
            windowTitle()))
        return false;
    widgets::BusyCursor busy;
    m_runner->stop();
    updateButtons();
    return true;
}

// Both the title bar's close and reject (Escape, Fechar) go through stopBeforeClosing; ignoring
// the event keeps the window open.
void TfrmServiceBase::closeEvent(QCloseEvent* event) {
    if (!stopBeforeClosing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmServiceBase::reject() {
    if (!stopBeforeClosing())
        return;
    QDialog::reject();
}

} // namespace qm::services
