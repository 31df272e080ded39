/*
 * Shows one stored function. On its first show the window opens its own transaction and gives both
 * editors the table names plus the function's name. LoadFunction then fills the argument grid, the
 * return label, the body editor, the dependency grid and the "used by" list, and regenerates the
 * DDL tab. Saving runs an ALTER statement through RunDDL and reloads. Running a call uses a
 * BackgroundRunner on the transaction's attachment, shows the rows on the results tab and disables
 * Compile and Execute until it ends. Activation reloads only when there are no unsaved edits and
 * no run. The destructor stops the runner before it closes the dataset and rolls back.
 */
#include "objects/TfrmFunctionWnd.h"

#include "core/BackgroundRunner.h"
#include "core/GridDataset.h"
#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "objects/ObjectUsage.h"
#include "objects/ProcedureRun.h"
#include "objects/TfrmParametroProc.h"
#include "objects/WindowEdits.h"
#include "objects/WindowParts.h"
#include "tables/TableMetadata.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmFunctionWnd");
// The results tab is the fourth one added in buildUi (Edição 0, Dependências 1, DDL 2, Resultados
// 3).
constexpr int ResultsTab = 3;

} // namespace

TfrmFunctionWnd::TfrmFunctionWnd(const core::TItemKind& selected, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_function(selected.ObjectName.trimmed()),
      m_dataset(std::make_unique<core::GridDataset>()), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Função:"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    watchActivation(this, [this] { FormActivate(); });
}

TfrmFunctionWnd::~TfrmFunctionWnd() {
    // The runner is stopped before the dataset and transaction it may use are torn down. The grid
    // is detached before the dataset closes.
    m_runner->stop();
    cxGrid4->setDataset(nullptr);
    m_dataset->close();
    if (m_transaction && m_transaction->isActive()) {
        try {
            // Rollback errors are swallowed so that the destructor never throws.
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmFunctionWnd::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbFuncao"));
    SpTBXItem2 = windowToolButton("SpTBXItem2", QStringLiteral("Compilar Função"),
                                  style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpTBXItem1 = windowToolButton("SpTBXItem1", QStringLiteral("Executar Função"),
                                  style()->standardIcon(QStyle::SP_MediaPlay));
    spStop = windowToolButton("spStop", QStringLiteral("Parar Execução"),
                              style()->standardIcon(QStyle::SP_MediaStop));
    spStop->setEnabled(false);
    connect(SpTBXItem2, &QToolButton::clicked, this, [this] { SaveFunction(); });
    connect(SpTBXItem1, &QToolButton::clicked, this, &TfrmFunctionWnd::ExecuteFunction);
    connect(spStop, &QToolButton::clicked, this, &TfrmFunctionWnd::stopRun);
    bar->addWidget(SpTBXItem2);
    bar->addWidget(SpTBXItem1);
    bar->addWidget(spStop);
    layout->addWidget(bar);

    pgcFuncao = new QTabWidget;
    pgcFuncao->setObjectName(QStringLiteral("pgcFuncao"));
    pgcFuncao->addTab(buildEditTab(), QStringLiteral("Edição"));
    pgcFuncao->addTab(buildDependenciesTab(), QStringLiteral("Dependências"));
    auto* ddlPage = new QWidget;
    ddlPage->setObjectName(QStringLiteral("tsDDL"));
    synDDLCreate = new widgets::SqlTextEdit;
    synDDLCreate->setObjectName(QStringLiteral("synDDLCreate"));
    synDDLCreate->setReadOnly(true);
    (new QVBoxLayout(ddlPage))->addWidget(synDDLCreate);
    pgcFuncao->addTab(ddlPage, QStringLiteral("DDL"));
    pgcFuncao->addTab(buildResultsTab(), QStringLiteral("Resultados"));
    layout->addWidget(pgcFuncao);
    connect(pgcFuncao, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 2 is the DDL tab. It is regenerated on each visit from the editor's current body,
        // so unsaved edits show in the CREATE text.
        if (m_shown && index == 2)
            GenerateFunctionDDL();
    });
}

QWidget* TfrmFunctionWnd::buildEditTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsEdicao"));
    auto* layout = new QVBoxLayout(page);
    auto* splitter = new QSplitter(Qt::Vertical);
    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    grdArgumentos = new QTableWidget(0, 5);
    grdArgumentos->setObjectName(QStringLiteral("grdArgumentos"));
    grdArgumentos->setHorizontalHeaderLabels(
        {"Nome do Parâmetro", "Tipo do Parâmetro", "Tamanho do Campo", "Precisão", "Escala"});
    grdArgumentos->setProperty("qmColumnNames", QStringList{"param_Nome", "param_Tipo", "param_Tamanho",
                                                            "param_Precisao", "param_Escala"});
    grdArgumentos->verticalHeader()->hide();
    grdArgumentos->horizontalHeader()->setStretchLastSection(true);
    // The grid is display only; argument cells are written by LoadFunction.
    grdArgumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblRetorno = new QLabel;
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    lblRetorno->setTextInteractionFlags(Qt::TextSelectableByMouse);
    topLayout->addWidget(grdArgumentos);
    topLayout->addWidget(lblRetorno);
    splitter->addWidget(top);
    synDDL = new widgets::SqlTextEdit;
    synDDL->setObjectName(QStringLiteral("synDDL"));
    splitter->addWidget(synDDL);
    top->setMinimumHeight(150);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);
    return page;
}

QWidget* TfrmFunctionWnd::buildDependenciesTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDependencias"));
    auto* layout = new QVBoxLayout(page);
    grdDependencias = dependencyGrid();
    auto* usedBy = new QLabel(QStringLiteral("Usada por:"));
    usedBy->setObjectName(QStringLiteral("lblUsadoPor"));
    lstUsadoPor = new QListWidget;
    lstUsadoPor->setObjectName(QStringLiteral("lstUsadoPor"));
    layout->addWidget(grdDependencias, 2);
    layout->addWidget(usedBy);
    layout->addWidget(lstUsadoPor, 1);
    return page;
}

QWidget* TfrmFunctionWnd::buildResultsTab() {
    return resultsTab(m_dataset.get(), cxGrid4, lblNoData);
}

void TfrmFunctionWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // With no database, m_transaction stays null, so LoadFunction, SaveFunction, ExecuteFunction
    // and FormActivate all return at once.
    if (!m_selected.Database)
        return;
    widgets::BusyCursor busy;
    try {
        m_selected.Database->connect();
        m_transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment());
        m_transaction->start();
        // The highlighter gets every table name plus the function's own name.
        QStringList names = tables::TableMetadata(*m_transaction, {}).FillTableNames();
        names << m_function;
        synDDL->setObjectNames(names);
        synDDLCreate->setObjectNames(names);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    LoadFunction();
}

void TfrmFunctionWnd::FormActivate() {
    // Unsaved edits are never replaced, nor is anything read while a run uses the connection.
    if (!m_shown || !m_transaction || hasUnsavedEdits() || isRunning())
        return;
    LoadFunction();
}

bool TfrmFunctionWnd::hasUnsavedEdits() const {
    // False before the first load and for a function that was not found, so those windows close
    // without a question.
    return m_transaction && m_definition.found && synDDL->text() != m_definition.body;
}

bool TfrmFunctionWnd::isRunning() const {
    return m_runner->isRunning();
}

void TfrmFunctionWnd::LoadFunction() {
    if (!m_transaction)
        return;
    widgets::BusyCursor busy;
    try {
        // Every read is done before any control changes. An error therefore leaves the previous
        // contents and m_definition as they were.
        FunctionMetadata meta(*m_transaction, m_function);
        FunctionDefinition definition = meta.definition();
        const std::vector<ProcedureDependency> dependencies = meta.dependencies();
        const QStringList users = objectUsers(*m_transaction, m_function, dependedOn::Function);
        m_definition = std::move(definition);
        grdArgumentos->setRowCount(int(m_definition.arguments.size()));
        for (int row = 0; row < int(m_definition.arguments.size()); ++row) {
            const ProcedureParameter& p = m_definition.arguments[size_t(row)];
            const QStringList cells{p.name, p.typeText(), p.lengthText(), p.precisionText(), p.scaleText()};
            for (int c = 0; c < cells.size(); ++c)
                grdArgumentos->setItem(row, c, gridCell(cells[c]));
        }
        grdArgumentos->resizeColumnsToContents();
        lblRetorno->setText(QStringLiteral("Retorna: ") + m_definition.returns.typeText() +
                            (m_definition.deterministic ? QStringLiteral(" DETERMINISTIC") : QString()));
        synDDL->setText(m_definition.body);
        fillDependencyGrid(grdDependencias, dependencies);
        lstUsadoPor->clear();
        lstUsadoPor->addItems(users);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    // Skipped when the load failed, so the DDL tab keeps its last text.
    GenerateFunctionDDL();
}

void TfrmFunctionWnd::GenerateFunctionDDL() {
    // The read-only editor is made writable just for setText.
    synDDLCreate->setReadOnly(false);
    synDDLCreate->setText(
        m_definition.found
            ? generateFunctionDdl(m_function, m_definition, synDDL->text()).join(QStringLiteral("\r\n"))
            : QString());
    synDDLCreate->setReadOnly(true);
}

bool TfrmFunctionWnd::SaveFunction() {
    if (!m_transaction || !m_definition.found || isRunning())
        return false;
    // The statement combines the stored definition (arguments and return) with the body currently
    // in the editor.
    const QString text = alterFunctionStatement(m_function, m_definition, synDDL->text());
    bool saved = false;
    try {
        // Exceptions from RunDDL are caught and leave saved false.
        saved =
            ddl::RunDDL(m_selected.connection(), text, QStringLiteral("EDITAR FUNÇÃO ") + m_function, false);
    } catch (const std::exception&) {
        // The DDL dialog reports the server's errors itself.
    }
    // A refused save keeps what the user typed; a saved one shows what the database now holds.
    if (saved) {
        // The body is recorded first, so if the reload below fails, hasUnsavedEdits still sees the
        // editor as saved.
        m_definition.body = synDDL->text();
        LoadFunction();
    }
    return saved;
}

void TfrmFunctionWnd::ExecuteFunction() {
    if (!m_transaction || !m_definition.found || isRunning())
        return;
    // With no arguments the call runs directly, without the parameter dialog.
    if (m_definition.arguments.empty()) {
        runStatement(procedureCall(m_function, ProcedureKind::Function, {}));
        return;
    }
    QStringList names;
    QStringList types;
    QStringList sizes;
    // The three lists run in parallel, in argument order, as setParameters expects.
    for (const ProcedureParameter& p : m_definition.arguments) {
        names << p.name;
        types << p.typeName;
        sizes << p.sizeText();
    }
    TfrmParametroProc dialog(this);
    dialog.setProcedure(m_function, ProcedureKind::Function);
    dialog.setParameters(names, types, sizes);
    dialog.exec();
    // A cancelled dialog runs nothing.
    if (!dialog.isAccepted())
        return;
    runStatement(dialog.sqlText());
}

void TfrmFunctionWnd::runStatement(const QString& sql) {
    if (!m_transaction || isRunning())
        return;
    m_lastStatement = sql;
    // The results tab is shown and the old rows are cleared before the job starts, with a running
    // message in their place.
    pgcFuncao->setCurrentIndex(ResultsTab);
    m_dataset->close();
    lblNoData->setText(QStringLiteral("Executando..."));
    lblNoData->show();
    setRunning(true);
    // The worker writes into the shared result and the completion callback reads it. Sharing keeps
    // it alive for both lambdas.
    auto result = std::make_shared<ProcedureResult>();
    // The attachment is captured by value, so the worker does not touch m_transaction.
    const fb::Attachment attachment = m_transaction->attachment();
    m_runner->start(
        [attachment, sql, result](core::JobContext& job) { *result = runProcedure(attachment, sql, job); },
        [this, result](const core::JobResult& r) {
            // Whatever the outcome, the buttons are re-enabled and runFinished is emitted. A
            // failure shows no rows; a cancel shows a message on the label, and any other error
            // opens a dialog.
            setRunning(false);
            if (r.ok) {
                showRows(*result);
            } else {
                showRows({});
                if (r.cancelled)
                    lblNoData->setText(QStringLiteral("Execução interrompida."));
                else
                    widgets::Ask::error(this, r.error);
            }
            emit runFinished();
        });
}

void TfrmFunctionWnd::showRows(const ProcedureResult& result) {
    showRunRows(m_dataset.get(), cxGrid4, lblNoData, result);
}

void TfrmFunctionWnd::stopRun() {
    // This only asks the job to stop. The buttons reset when the completion callback runs.
    m_runner->cancel();
}

void TfrmFunctionWnd::setRunning(bool running) {
    // Stop is usable only while a run is going, and Compile and Execute only while none is.
    spStop->setEnabled(running);
    SpTBXItem1->setEnabled(!running);
    SpTBXItem2->setEnabled(!running);
}

void TfrmFunctionWnd::closeEvent(QCloseEvent* event) {
    // The discard question comes first. A refused close returns here, so a run in progress keeps
    // going.
    if (hasUnsavedEdits() && !confirmDiscardEdits(this)) {
        event->ignore();
        return;
    }
    if (isRunning()) {
        // A closing window cancels its run and waits for the runner to stop before the close goes
        // ahead.
        m_runner->cancel();
        m_runner->stop();
    }
    QWidget::closeEvent(event);
}

std::vector<shell::WindowEntry> TfrmFunctionWnd::registrations() {
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Funcoes;
    open.scope = shell::WindowScope::Object;
    open.title = QStringLiteral("Função");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    // The entry needs an object, and the request's record supplies the function's name.
    open.create = [](const shell::OpenRequest& request) { return new TfrmFunctionWnd(*request.record); };
    return {open};
}

} // namespace qm::objects
