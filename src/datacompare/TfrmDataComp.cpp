/*
 * Lets the user pick a master and a target database, lists the tables both hold with a choice of
 * key, compares them in the background and hands the resulting script to a script executor window.
 * Choosing either database calls loadTables, which clears earlier results and the script. runClick
 * builds a DataCompareRun from the checked rows and starts it on the BackgroundRunner, whose job
 * posts progress and per-table counts back to the window. runFinished keeps the script only when
 * the run ended without error or cancellation and found differences. updateCommands follows each
 * state change so the commands match whether a run is active and whether a script exists.
 */
#include "datacompare/TfrmDataComp.h"

#include "comparer/TfrmSelectDatabase.h"
#include "core/BackgroundRunner.h"
#include "core/Language.h"
#include "fb/Error.h"
#include "shell/ModalDialog.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/Icons.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::datacompare {

namespace {

const QString Caption = QStringLiteral("Comparador de Dados");

} // namespace

TfrmDataComp::TfrmDataComp(QWidget* parent) : QDialog(parent), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(QStringLiteral("frmDataComp"));
    setWindowTitle(Caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbDataComp"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actRun = toolbar->addAction(widgets::icons::node(25), QStringLiteral("Comparar"));
    actRun->setObjectName(QStringLiteral("actRun"));
    actCancel = toolbar->addAction(QStringLiteral("Parar"));
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actScript = toolbar->addAction(QStringLiteral("Abrir Script no Executor"));
    actScript->setObjectName(QStringLiteral("actScript"));
    connect(actRun, &QAction::triggered, this, &TfrmDataComp::runClick);
    connect(actCancel, &QAction::triggered, this, &TfrmDataComp::cancelRun);
    connect(actScript, &QAction::triggered, this, &TfrmDataComp::scriptClick);
    layout->addWidget(toolbar);

    auto* databases = new QGroupBox(QStringLiteral(" Bases de Dados "), this);
    databases->setObjectName(QStringLiteral("gbDatabases"));
    auto* dbLayout = new QGridLayout(databases);
    // Builds one row of the grid: a label, a read-only path field written back through the `field`
    // reference, and a folder button. The button calls pick with `source`, which is true for the
    // master row.
    auto addField = [&](int row, const QString& labelName, const QString& labelText, const QString& name,
                        QLineEdit*& field, bool source) {
        auto* label = new QLabel(labelText, databases);
        label->setObjectName(labelName);
        field = new QLineEdit(databases);
        field->setObjectName(name);
        field->setReadOnly(true);
        auto* button = new QToolButton(databases);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        connect(button, &QToolButton::clicked, this, [this, source] { pick(source); });
        dbLayout->addWidget(label, row, 0);
        dbLayout->addWidget(field, row, 1);
        dbLayout->addWidget(button, row, 2);
    };
    addField(0, QStringLiteral("lblSourceD"), QStringLiteral("Base de Dados Mestre:"),
             QStringLiteral("edtSourceD"), edtSourceD, true);
    addField(1, QStringLiteral("lblTargetD"), QStringLiteral("Base de Dados Alvo:"),
             QStringLiteral("edtTargetD"), edtTargetD, false);
    layout->addWidget(databases);

    tvTables = new QTreeWidget(this);
    tvTables->setObjectName(QStringLiteral("tvTables"));
    tvTables->setRootIsDecorated(false);
    tvTables->setHeaderLabels({QStringLiteral("Tabela"), QStringLiteral("Chave"), QStringLiteral("Inseridos"),
                               QStringLiteral("Atualizados"), QStringLiteral("Excluídos"),
                               QStringLiteral("Situação")});
    tvTables->setProperty("qmColumnNames", QStringList{"colTable", "colKey", "colInserted", "colUpdated",
                                                       "colDeleted", "colState"});
    tvTables->header()->setStretchLastSection(true);
    layout->addWidget(tvTables, 1);

    chkWithoutDelete = new QCheckBox(QStringLiteral("Não excluir as linhas que só o alvo tem"), this);
    chkWithoutDelete->setObjectName(QStringLiteral("chkWithoutDelete"));
    layout->addWidget(chkWithoutDelete);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    layout->addWidget(pbProgress);

    // The picker and the hand-over are held as function members, so pick and scriptClick go
    // through them; pick does nothing while m_picker is empty.
    m_picker = [](QWidget* owner) { return comparer::TfrmSelectDatabase::choose(owner); };
    // The script goes to a new script executor window, connected to the target.
    m_handOver = [](const QString& script, const core::ConnectionValues& target) {
        // With no host instance nothing opens, yet scriptClick still accepts the dialog.
        if (shell::WindowHost* host = shell::WindowHost::instance()) {
            shell::OpenRequest request;
            request.text = script;
            request.target = target;
            host->open(QStringLiteral("ScriptExecutor"), request);
        }
    };
    resize(720, 520);
    // No tables are loaded yet, so Run starts disabled.
    updateCommands();
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

TfrmDataComp::~TfrmDataComp() {
    // The run reports into this window: it is stopped before the window goes.
    m_runner->stop();
}

// Changing either side reloads the list, which stays empty until both sides are chosen.
void TfrmDataComp::setSource(const TItemKind& record) {
    m_source = record.connection();
    edtSourceD->setText(m_source->location());
    loadTables();
}

void TfrmDataComp::setTarget(const TItemKind& record) {
    m_target = record.connection();
    edtTargetD->setText(m_target->location());
    loadTables();
}

void TfrmDataComp::pick(bool source) {
    if (isRunning() || !m_picker)
        return;
    // A picker that returns no record leaves both sides unchanged.
    if (const std::optional<TItemKind> record = m_picker(this))
        source ? setSource(*record) : setTarget(*record);
}

void TfrmDataComp::edtSourceDButtonClick() {
    pick(true);
}

void TfrmDataComp::edtTargetDButtonClick() {
    pick(false);
}

// The tables both databases hold, checked when they have a key to match rows by.
void TfrmDataComp::loadTables() {
    tvTables->clear();
    // The script is cleared first so a script from an earlier pair of databases cannot be handed
    // over for the new one.
    m_script.clear();
    updateCommands();
    if (!m_source || !m_target)
        return;
    std::vector<ComparableTable> tables;
    try {
        widgets::BusyCursor busy;
        tables = DataCompareRun::comparableTables(m_source->connectParams(), m_target->connectParams());
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    for (const ComparableTable& t : tables) {
        auto* item = new QTreeWidgetItem(tvTables, {t.table});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Tables without a key start unchecked but can still be checked; their combo is then empty
        // and runClick sends an empty key name.
        item->setCheckState(ColTable, t.keys.isEmpty() ? Qt::Unchecked : Qt::Checked);
        auto* keys = new QComboBox(tvTables);
        keys->addItems(t.keys);
        // The combo is only enabled when there is a choice, that is, two or more keys.
        keys->setEnabled(t.keys.size() > 1);
        tvTables->setItemWidget(item, ColKey, keys);
        if (t.keys.isEmpty())
            item->setText(ColState, QStringLiteral("sem chave primária ou única"));
    }
    for (int c = 0; c < tvTables->columnCount(); ++c)
        tvTables->resizeColumnToContents(c);
    // The key column holds combo boxes, which the view does not measure.
    int keyWidth = tvTables->columnWidth(ColKey);
    // Widens the key column to the widest combo's size hint plus 8 pixels, never narrowing what
    // resizeColumnToContents gave.
    for (int i = 0; i < tvTables->topLevelItemCount(); ++i)
        if (QWidget* keys = tvTables->itemWidget(tvTables->topLevelItem(i), ColKey))
            keyWidth = qMax(keyWidth, keys->sizeHint().width() + 8);
    tvTables->setColumnWidth(ColKey, keyWidth);
    lblStatus->setText(QStringLiteral("%1 tabelas em comum").arg(tables.size()));
    updateCommands();
}

// Linear search on the table column; the first row whose text matches wins, and nullptr means the
// table is not listed.
QTreeWidgetItem* TfrmDataComp::itemOf(const QString& table) const {
    for (int i = 0; i < tvTables->topLevelItemCount(); ++i)
        if (tvTables->topLevelItem(i)->text(ColTable) == table)
            return tvTables->topLevelItem(i);
    return nullptr;
}

void TfrmDataComp::showTable(const TableDifference& difference) {
    QTreeWidgetItem* item = itemOf(difference.table);
    if (!item)
        return;
    // A skipped table shows only the reason; its count columns stay blank because runClick cleared
    // them.
    if (!difference.skipped.isEmpty()) {
        item->setText(ColState, QStringLiteral("não comparada: %1").arg(difference.skipped));
        return;
    }
    item->setText(ColInserted, QString::number(difference.inserted));
    item->setText(ColUpdated, QString::number(difference.updated));
    item->setText(ColDeleted, QString::number(difference.deleted));
    item->setText(ColState, difference.differs() ? QStringLiteral("diferente") : QStringLiteral("igual"));
}

void TfrmDataComp::updateCommands() {
    const bool running = isRunning();
    // Run needs at least one listed table, and Open Script needs a script kept by runFinished.
    actRun->setEnabled(!running && tvTables->topLevelItemCount() > 0);
    actCancel->setEnabled(running);
    actScript->setEnabled(!running && !m_script.isEmpty());
    tvTables->setEnabled(!running);
    chkWithoutDelete->setEnabled(!running);
}

void TfrmDataComp::runClick() {
    if (isRunning())
        return;
    if (!m_source || !m_target) {
        widgets::Ask::message(
            this,
            QStringLiteral("Selecione a base de dados mestre e a base de dados alvo antes de "
                           "comparar os dados."),
            Caption, widgets::Ask::Icon::Warning);
        return;
    }
    auto run = std::make_shared<DataCompareRun>();
    run->master = m_source->connectParams();
    run->target = m_target->connectParams();
    run->withoutDelete = chkWithoutDelete->isChecked();
    for (int i = 0; i < tvTables->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tvTables->topLevelItem(i);
        // Unchecked rows are not sent and keep whatever results they showed before.
        if (item->checkState(ColTable) != Qt::Checked)
            continue;
        // Clears the counts and state of each checked row so results from an earlier run do not
        // linger beside the new ones.
        for (int c = ColInserted; c <= ColState; ++c)
            item->setText(c, {});
        // A missing combo gives an empty key name.
        const auto* keys = qobject_cast<QComboBox*>(tvTables->itemWidget(item, ColKey));
        run->tables.push_back({item->text(ColTable), keys ? keys->currentText() : QString()});
    }
    if (run->tables.empty()) {
        widgets::Ask::message(this, QStringLiteral("Marque ao menos uma tabela para comparar."), Caption,
                              widgets::Ask::Icon::Warning);
        return;
    }
    m_script.clear();
    pbProgress->setValue(0);
    lblStatus->setText(QStringLiteral("Comparando..."));
    // m_run is kept so cancelRun can reach the run from the window; runFinished releases it.
    m_run = run;
    // The result is shared by the job and the finish callback, and the shared pointer keeps it
    // alive for both.
    auto result = std::make_shared<DataCompareResult>();
    m_runner->start(
        [this, run, result](core::JobContext& job) {
            // Widgets are touched only inside job.post, never directly from the run's callbacks.
            run->onProgress = [&job, this](int percent, const QString& text) {
                job.post([this, percent, text] {
                    pbProgress->setValue(percent);
                    lblStatus->setText(text);
                });
            };
            run->onTable = [&job, this](const TableDifference& difference) {
                // The copy is posted with its statements emptied, so only the counts travel to the
                // window.
                TableDifference counts = difference;
                // The statements stay with the run: the window shows only the counts.
                counts.rows.clear();
                counts.deferred.clear();
                counts.unlinked.clear();
                counts.deletes.clear();
                job.post([this, counts] { showTable(counts); });
            };
            // Cancelling through the runner reaches the same run->cancel that the Stop command
            // calls.
            job.setCancelHandler([run] { run->cancel(); });
            *result = run->run();
        },
        [this, result](const core::JobResult& outcome) { runFinished(*result, outcome); });
    // Called after starting so Run is disabled and Stop enabled while the job is active.
    updateCommands();
}

bool TfrmDataComp::isRunning() const {
    return m_runner->isRunning();
}

void TfrmDataComp::cancelRun() {
    // Does nothing when no run is active; the status only says the run is stopping, and
    // runFinished reports the end.
    if (m_run && isRunning()) {
        m_run->cancel();
        lblStatus->setText(QStringLiteral("Parando..."));
    }
}

void TfrmDataComp::runFinished(const DataCompareResult& result, const core::JobResult& outcome) {
    m_run.reset();
    // The checks go in order: an error first, then cancellation reported by either the run or the
    // runner, then equal data, and only then a script. So a cancelled or failed run never leaves a
    // script behind.
    if (!outcome.ok) {
        lblStatus->setText(QStringLiteral("Erro: %1").arg(outcome.error));
        pbProgress->setValue(0);
        widgets::Ask::error(this, outcome.error);
    } else if (result.cancelled || outcome.cancelled) {
        lblStatus->setText(QStringLiteral("Comparação interrompida."));
        pbProgress->setValue(0);
    } else if (!result.differs()) {
        lblStatus->setText(QStringLiteral("Os dados das tabelas comparadas são iguais."));
    } else {
        // The script arrives as UTF-8 bytes and is decoded with its explicit size.
        m_script = QString::fromUtf8(result.script.data(), qsizetype(result.script.size()));
        lblStatus->setText(
            QStringLiteral("Há diferenças: abra o script no executor para aplicá-las ao alvo."));
    }
    updateCommands();
}

void TfrmDataComp::scriptClick() {
    // Handing over needs a finished script and a target connection; the dialog is accepted only
    // after the hand-over.
    if (isRunning() || m_script.isEmpty() || !m_target)
        return;
    if (m_handOver)
        m_handOver(m_script, *m_target);
    accept();
}

void TfrmDataComp::closeEvent(QCloseEvent* event) {
    // A running comparison is stopped first; the window closes when the worker has ended.
    if (isRunning()) {
        cancelRun();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmDataComp::reject() {
    // Escape or Cancel during a run only asks the run to stop and keeps the dialog open.
    if (isRunning()) {
        cancelRun();
        return;
    }
    QDialog::reject();
}

// Registers a single entry for the DataComparer command as a dialog that needs nothing from the
// request; each open runs a new modal TfrmDataComp.
std::vector<shell::WindowEntry> TfrmDataComp::registrations() {
    shell::WindowEntry entry;
    entry.command = QStringLiteral("DataComparer");
    entry.scope = shell::WindowScope::Dialog;
    entry.needs = shell::WindowEntry::Needs::Nothing;
    entry.create = [](const shell::OpenRequest&) -> QWidget* {
        return shell::runModalDialog<TfrmDataComp>();
    };
    return {entry};
}

} // namespace qm::datacompare
