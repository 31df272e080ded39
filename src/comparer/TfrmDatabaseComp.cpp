/*
 * Dialog that compares two databases. It builds an options page with two read-only database
 * fields, each filled through a replaceable picker, plus one check box per object kind, which
 * edits m_objects. start copies the chosen connections and kinds into a CompareRun, and into a
 * ScriptVerify when verifying. It runs them as one job on a BackgroundRunner, and log lines,
 * errors and progress are posted back through the job. The completion callback calls runFinished,
 * which clears the run, writes the verification report and, on a normal run, hands the script and
 * a warning to m_handOver and accepts. cancelRun, closeEvent and reject all reach the running job.
 */
#include "comparer/TfrmDatabaseComp.h"

#include "comparer/CompareRun.h"
#include "comparer/ScriptVerify.h"
#include "comparer/TfrmSelectDatabase.h"
#include "core/BackgroundRunner.h"
#include "core/Language.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "shell/ModalDialog.h"
#include "widgets/Ask.h"
#include "widgets/Icons.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::comparer {

namespace {

// Serves both as the window title and as the caption of the "select both databases" message.
const QString Caption = QStringLiteral("Comparador de Bases de Dados");

// name becomes the check box's object name, text its label (UTF-8), and object the kind the box
// adds to or removes from m_objects.
struct CheckBoxEntry {
    const char* name;
    const char* text;
    TCompareObject object;
};

// The options page's check boxes, in their order on the page.
const CheckBoxEntry CheckBoxEntries[] = {
    {"SpTBXCheckBox1", "Domínios", TCompareObject::coDomain},
    {"SpTBXCheckBox2", "Funções", TCompareObject::coFunction},
    {"SpTBXCheckBox3", "Geradores", TCompareObject::coGenerator},
    {"SpTBXCheckBox4", "Exceções", TCompareObject::coException},
    {"SpTBXCheckBox5", "Tabelas", TCompareObject::coTable},
    {"SpTBXCheckBox10", "Visualizações", TCompareObject::coView},
    {"SpTBXCheckBox9", "Procedimentos", TCompareObject::coProcedure},
    {"SpTBXCheckBox8", "Automatismos", TCompareObject::coTrigger},
    {"SpTBXCheckBox7", "Índices", TCompareObject::coIndex},
    {"SpTBXCheckBox6", "Roles", TCompareObject::coRole},
    {"SpTBXCheckBox15", "Privilégios", TCompareObject::coGrant},
    {"SpTBXCheckBox14", "Privilégios de Role", TCompareObject::coRoleGrant},
    {"SpTBXCheckBox13", "Privilégios de Usuário", TCompareObject::coUserGrant},
    {"SpTBXCheckBox12", "Privilégio de Objetos", TCompareObject::coObjGrant},
    {"SpTBXCheckBox11", "Chaves Primárias", TCompareObject::coPrimaryKey},
    {"SpTBXCheckBox20", "Chaves Estrangeiras", TCompareObject::coForeignKey},
    {"SpTBXCheckBox19", "Chaves Únicas", TCompareObject::coUnique},
    {"SpTBXCheckBox18", "'Checksums'", TCompareObject::coCheck},
    {"SpTBXCheckBox17", "Regras", TCompareObject::coRule},
    {"SpTBXCheckBox16", "Padrão", TCompareObject::coDefault},
    {"SpTBXCheckBox25", "Controle Padrão", TCompareObject::coCtrDefault},
    {"SpTBXCheckBox24", "Pacotes", TCompareObject::coPackage},
    {"SpTBXCheckBox23", "Descrições", TCompareObject::coDescription},
    {"SpTBXCheckBox26", "Incrementos de Sequências", TCompareObject::coSequenceIncrement},
    {"SpTBXCheckBox27", "Funções PSQL", TCompareObject::coPsqlFunction},
    {"SpTBXCheckBox28", "Automatismos de Banco de Dados", TCompareObject::coDatabaseTrigger},
    {"SpTBXCheckBox29", "Automatismos de DDL", TCompareObject::coDdlTrigger},
};

} // namespace

// The runner is parented to the dialog. buildOptions has to run before updateCommands, which
// enables tsOptions and the actions. TranslateForm is called last, once every widget exists and
// has its object name.
TfrmDatabaseComp::TfrmDatabaseComp(QWidget* parent)
    : QDialog(parent), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(QStringLiteral("frmDatabaseComp"));
    setWindowTitle(Caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("SpTBXToolbar1"));
    SpTBXItem1 = toolbar->addAction(widgets::icons::node(25), QStringLiteral("Executar"));
    SpTBXItem1->setObjectName(QStringLiteral("SpTBXItem1"));
    SpTBXItemVerify = toolbar->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                         QStringLiteral("Verificar script"));
    SpTBXItemVerify->setObjectName(QStringLiteral("SpTBXItemVerify"));
    SpTBXItemCancel = toolbar->addAction(QStringLiteral("Cancelar"));
    SpTBXItemCancel->setObjectName(QStringLiteral("SpTBXItemCancel"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(SpTBXItem1, &QAction::triggered, this, &TfrmDatabaseComp::SpTBXItem1Click);
    connect(SpTBXItemVerify, &QAction::triggered, this, &TfrmDatabaseComp::SpTBXItemVerifyClick);
    connect(SpTBXItemCancel, &QAction::triggered, this, &TfrmDatabaseComp::cancelRun);
    layout->addWidget(toolbar);

    pgMain = new QTabWidget(this);
    pgMain->setObjectName(QStringLiteral("pgMain"));
    tsOptions = buildOptions();
    pgMain->addTab(tsOptions, QStringLiteral("Opções"));
    tsLog = new QWidget;
    tsLog->setObjectName(QStringLiteral("tsLog"));
    synSQL = new QPlainTextEdit(tsLog);
    synSQL->setObjectName(QStringLiteral("synSQL"));
    synSQL->setReadOnly(true);
    synSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    synSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* logLayout = new QVBoxLayout(tsLog);
    logLayout->addWidget(synSQL);
    pgMain->addTab(tsLog, QStringLiteral("Log"));
    // The options page is shown first; start switches to the log page.
    pgMain->setCurrentWidget(tsOptions);
    layout->addWidget(pgMain);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // Runs scale their percentages into this 0 to 100 range; see the share computed in start.
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    layout->addWidget(pbProgress);

    // Default picker; setPicker can replace it, and pick refuses to run when it is empty.
    m_picker = [](QWidget* owner) { return TfrmSelectDatabase::choose(owner); };
    // The script goes to a new script executor window, connected to the target.
    m_handOver = [](const QString& script, const core::ConnectionValues& target, const QString& warning) {
        // With no WindowHost instance, nothing opens, but runFinished still accepts the dialog
        // afterwards.
        if (shell::WindowHost* host = shell::WindowHost::instance()) {
            shell::OpenRequest request;
            request.text = script;
            request.target = target;
            request.warning = warning;
            host->open(QStringLiteral("ScriptExecutor"), request);
        }
    };
    resize(560, 520);
    updateCommands();
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Also runs when the dialog is destroyed after runModalDialog or accept.
TfrmDatabaseComp::~TfrmDatabaseComp() {
    // The run reports into this window: it is stopped before the window goes.
    m_runner->stop();
}

// The page is created without a parent; addTab in the constructor reparents it to pgMain.
QWidget* TfrmDatabaseComp::buildOptions() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsOptions"));
    auto* pageLayout = new QVBoxLayout(page);

    auto* databases = new QGroupBox(QStringLiteral(" Opções de Bases de Dados "), page);
    databases->setObjectName(QStringLiteral("SpTBXGroupBox1"));
    auto* dbLayout = new QGridLayout(databases);
    // The label spans both columns of row; the field and its browse button share row+1. That is
    // why the two fields start at rows 0 and 2.
    auto addField = [&](int row, const QString& labelName, const QString& labelText, const QString& name,
                        QLineEdit*& field, void (TfrmDatabaseComp::*click)()) {
        auto* label = new QLabel(labelText, databases);
        label->setObjectName(labelName);
        field = new QLineEdit(databases);
        field->setObjectName(name);
        field->setReadOnly(true);
        auto* button = new QToolButton(databases);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        connect(button, &QToolButton::clicked, this, click);
        dbLayout->addWidget(label, row, 0, 1, 2);
        dbLayout->addWidget(field, row + 1, 0);
        dbLayout->addWidget(button, row + 1, 1);
    };
    addField(0, QStringLiteral("lblSourceD"), QStringLiteral("Base de Dados a Comparar:"),
             QStringLiteral("edtSourceD"), edtSourceD, &TfrmDatabaseComp::edtSourceDButtonClick);
    addField(2, QStringLiteral("lblTargetD"), QStringLiteral("Base de Dados a ser Comparada:"),
             QStringLiteral("edtTargetD"), edtTargetD, &TfrmDatabaseComp::edtTargetDButtonClick);
    pageLayout->addWidget(databases);

    auto* objects = new QGroupBox(QStringLiteral(" Objetos a serem Comparados "), page);
    objects->setObjectName(QStringLiteral("SpTBXGroupBox2"));
    auto* objLayout = new QGridLayout(objects);
    int i = 0;
    for (const CheckBoxEntry& entry : CheckBoxEntries) {
        auto* box = new QCheckBox(QString::fromUtf8(entry.text), objects);
        box->setObjectName(QString::fromLatin1(entry.name));
        // setChecked does not emit clicked, so checking every box here leaves m_objects at its
        // default, allCompareObjects(). Only user clicks edit the set.
        box->setChecked(true);
        const TCompareObject object = entry.object;
        connect(box, &QCheckBox::clicked, this, [this, object](bool checked) {
            if (checked)
                m_objects.insert(object);
            else
                m_objects.erase(object);
        });
        checkBoxes[object] = box;
        // Three boxes per row: entry 7 lands at row 2, column 1, and the 27 entries fill 9 rows.
        objLayout->addWidget(box, i / 3, i % 3);
        ++i;
    }
    pageLayout->addWidget(objects);
    chkVerify = new QCheckBox(QStringLiteral("Verificar o script numa cópia da base alvo antes de entregá-lo "
                                             "ao executor"),
                              page);
    chkVerify->setObjectName(QStringLiteral("chkVerify"));
    pageLayout->addWidget(chkVerify);
    pageLayout->addStretch();
    return page;
}

// Copies only location, user, password and client library from the registered record.
TConnectionOptions TfrmDatabaseComp::connectionOf(const TItemKind& record) {
    TConnectionOptions c;
    c.DatabaseName = record.location();
    c.UserName = record.UserName;
    c.Password = record.Password;
    c.ClientLibrary = record.ClientLibrary;
    return c;
}

void TfrmDatabaseComp::setSource(const TItemKind& record) {
    m_source = connectionOf(record);
    edtSourceD->setText(m_source->DatabaseName);
}

void TfrmDatabaseComp::setTarget(const TItemKind& record) {
    m_target = connectionOf(record);
    edtTargetD->setText(m_target->DatabaseName);
}

// Returns false while a run is going, without a picker, or when the picker returns nothing. field
// selects source or target, and slot must be the matching optional, because it is read right after
// setSource or setTarget fills it. A failed test connection still returns true.
bool TfrmDatabaseComp::pick(QLineEdit* field, std::optional<TConnectionOptions>& slot) {
    if (isRunning() || !m_picker)
        return false;
    const std::optional<TItemKind> record = m_picker(this);
    if (!record)
        return false;
    if (field == edtSourceD)
        setSource(*record);
    else
        setTarget(*record);
    // The connection is tried at once so that a wrong password shows now, not in the middle of a run;
    // the field keeps the chosen database either way.
    try {
        fb::Attachment::attach(slot->values().connectParams());
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
    }
    return true;
}

void TfrmDatabaseComp::edtSourceDButtonClick() {
    pick(edtSourceD, m_source);
}

void TfrmDatabaseComp::edtTargetDButtonClick() {
    pick(edtTargetD, m_target);
}

// Keeps the newest line in view after each append.
void TfrmDatabaseComp::appendLog(const QString& line) {
    synSQL->appendPlainText(line);
    QScrollBar* bar = synSQL->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Disabling tsOptions while running locks the check boxes and browse buttons. pick checks
// isRunning as well.
void TfrmDatabaseComp::updateCommands() {
    SpTBXItem1->setEnabled(!isRunning());
    SpTBXItemVerify->setEnabled(!isRunning());
    SpTBXItemCancel->setEnabled(isRunning());
    tsOptions->setEnabled(!isRunning());
}

// Runs verification only when chkVerify is ticked, and always hands the script over.
void TfrmDatabaseComp::SpTBXItem1Click() {
    start(chkVerify->isChecked(), true);
}

// Verification only: the report goes to the log, nothing is handed over, and the dialog stays
// open.
void TfrmDatabaseComp::SpTBXItemVerifyClick() {
    start(true, false);
}

// A second start while running is ignored, and both connections must have been chosen. The options
// are copied into the run objects, so later edits cannot reach the worker. m_run and m_verify are
// kept only so cancelRun can reach them. result and report are shared by the job and the
// completion callback: the worker fills them and the callback reads them.
void TfrmDatabaseComp::start(bool verify, bool handOver) {
    if (isRunning())
        return;
    if (!m_source || !m_target) {
        widgets::Ask::message(
            this,
            QStringLiteral("Selecione a base de dados a comparar e a base de dados a ser comparada "
                           "antes de executar a comparação."),
            Caption, widgets::Ask::Icon::Warning);
        return;
    }
    synSQL->clear();
    pgMain->setCurrentWidget(tsLog);
    pbProgress->setValue(0);

    auto run = std::make_shared<CompareRun>();
    run->master = *m_source;
    run->target = *m_target;
    run->masterText = edtSourceD->text();
    run->targetText = edtTargetD->text();
    run->kinds = m_objects;
    m_run = run;
    std::shared_ptr<ScriptVerify> check;
    if (verify) {
        check = std::make_shared<ScriptVerify>();
        check->master = *m_source;
        check->target = *m_target;
        check->kinds = m_objects;
    }
    m_verify = check;
    auto result = std::make_shared<CompareRunResult>();
    auto report = std::make_shared<VerifyReport>();
    m_runner->start(
        [this, run, check, result, report](core::JobContext& job) {
            // The reports reach the window through the runner, in order.
            auto log = [&job, this](const QString& line) { job.post([this, line] { appendLog(line); }); };
            // With a verification the comparison fills the first 40% of the bar.
            const int share = check ? 40 : 100;
            run->onLog = log;
            // Each error both goes into the log and opens an error box.
            run->onError = [&job, this](const QString& text) {
                job.post([this, text] {
                    appendLog(QStringLiteral("Erro: ") + text);
                    widgets::Ask::error(this, text);
                });
            };
            run->onProgress = [&job, this, share](int percent) {
                job.post([this, percent, share] { pbProgress->setValue(percent * share / 100); });
            };
            // A cancel through the runner stops both parts, so a verification already under way
            // also ends.
            job.setCancelHandler([run, check] {
                run->cancel();
                if (check)
                    check->cancel();
            });
            *result = run->run();
            // Verification needs the finished script, so it runs only after a comparison that was
            // not cancelled.
            if (!check || result->cancelled)
                return;
            log(QStringLiteral("Verificando o script numa cópia de ") + run->targetText);
            check->script = result->script;
            check->onLog = log;
            check->onProgress = [&job, this](int percent) {
                job.post([this, percent] { pbProgress->setValue(40 + percent * 60 / 100); });
            };
            *report = check->run();
        },
        [this, result, report, verify, handOver](const core::JobResult& outcome) {
            // A failed job is recorded as one more error, and runFinished still runs, so the
            // command buttons come back.
            if (!outcome.ok) {
                result->errors << outcome.error;
                appendLog(QStringLiteral("Erro: ") + outcome.error);
            }
            // The report counts only when a verification was asked for; otherwise runFinished gets
            // null.
            runFinished(*result, verify ? report.get() : nullptr, handOver);
        });
    updateCommands();
}

bool TfrmDatabaseComp::isRunning() const {
    return m_runner->isRunning();
}

// Only asks the job to stop and logs it. The command buttons change back later, when the
// completion callback reaches runFinished.
void TfrmDatabaseComp::cancelRun() {
    if (m_run && isRunning()) {
        m_run->cancel();
        if (m_verify)
            m_verify->cancel();
        appendLog(QStringLiteral("Cancelando..."));
    }
}

// Resets the run pointers and buttons before anything else, so a cancelled or verify-only run
// leaves the dialog ready for another start.
void TfrmDatabaseComp::runFinished(const CompareRunResult& result, const VerifyReport* report,
                                   bool handOver) {
    m_run.reset();
    m_verify.reset();
    updateCommands();
    // A cancel in either stage resets the bar to 0, skips the report and hand-over, and leaves the
    // dialog open.
    if (result.cancelled || (report && report->cancelled)) {
        appendLog(QStringLiteral("Comparação cancelada."));
        pbProgress->setValue(0);
        return;
    }
    QString warning;
    if (report) {
        for (const QString& line : report->lines())
            appendLog(line);
        // A failure text takes precedence over the counts. Otherwise, with 2 errors in 30
        // statements, 1 remaining difference and no isql-fb -x blocks, the warning reads "2
        // erro(s) em 30 instrução(ões) executada(s); 1 diferença(s) restante(s); 0 bloco(s) ...".
        if (!report->passed())
            warning = !report->failure.isEmpty()
                          ? QStringLiteral("A verificação não pôde ser feita: ") + report->failure
                          : QStringLiteral("%1 erro(s) em %2 instrução(ões) executada(s); %3 diferença(s) "
                                           "restante(s); %4 bloco(s) do isql-fb -x diferente(s).")
                                .arg(report->errors.size())
                                .arg(report->statementsRun)
                                .arg(report->remaining.size())
                                .arg(report->extractDifferences.size());
        // Added even when the verification passed, joined to any earlier warning by one space.
        if (report->dataLoss())
            warning += (warning.isEmpty() ? QString() : QStringLiteral(" ")) +
                       QStringLiteral("O script apaga dados (veja o relatório).");
    }
    if (!handOver) {
        pbProgress->setValue(100);
        return;
    }
    // m_target is set here, because start refuses to run without it. The dialog is accepted even
    // when no hand-over function is set.
    if (m_handOver)
        m_handOver(result.script, m_target->values(), warning);
    accept();
}

// The event is refused while running; cancelRun only asks the job to stop.
void TfrmDatabaseComp::closeEvent(QCloseEvent* event) {
    // A running comparison is cancelled first; the window closes when the worker has stopped.
    if (isRunning()) {
        cancelRun();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and other reject paths only cancel a run; they close the dialog only when nothing is
// running.
void TfrmDatabaseComp::reject() {
    if (isRunning()) {
        cancelRun();
        return;
    }
    QDialog::reject();
}

// One entry, "DatabaseComparer", with no needs. Its create ignores the OpenRequest and opens the
// dialog through shell::runModalDialog.
std::vector<shell::WindowEntry> TfrmDatabaseComp::registrations() {
    shell::WindowEntry comparer;
    comparer.command = QStringLiteral("DatabaseComparer");
    comparer.scope = shell::WindowScope::Dialog;
    comparer.needs = shell::WindowEntry::Needs::Nothing;
    comparer.create = [](const shell::OpenRequest&) -> QWidget* {
        return shell::runModalDialog<TfrmDatabaseComp>();
    };
    return {comparer};
}

} // namespace qm::comparer
