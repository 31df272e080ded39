/*
 * Shows and edits one stored procedure and runs it with its rows in a grid. The first show
 * connects the item's database, starts a transaction owned by the window and loads parameters,
 * source and dependencies. Later activations reload only when nothing is unsaved and no run is
 * under way. Grid edits go through parameterEdited into m_inputs and m_outputs, and the body lives
 * in synDDL. The DDL tab, the save statement and the run dialog are all composed from these
 * in-memory values. Runs go through the BackgroundRunner on the transaction's attachment, and
 * setRunning keeps the run, save and stop buttons in step until the finish handler fires.
 */
#include "objects/TfrmProcWnd.h"

#include "core/BackgroundRunner.h"
#include "core/GridDataset.h"
#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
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

// Used both as the window's object name and as the form section in registrations.
const QString Section = QStringLiteral("frmProcWnd");

// Parameter grid columns.
enum ParameterColumn { PName, PType, PLength, PPrecision, PScale };

} // namespace

// The runner is given the window as its parent, so Qt deletes it with the window; it is not held
// in a smart pointer.
TfrmProcWnd::TfrmProcWnd(const core::TItemKind& selected, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_procedure(selected.ObjectName.trimmed()),
      m_dataset(std::make_unique<core::GridDataset>()), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Procedimento:"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    watchActivation(this, [this] { FormActivate(); });
}

TfrmProcWnd::~TfrmProcWnd() {
    // The runner is stopped first because its finish handler writes to the grid and dataset
    // released below. The grid is detached before the dataset closes.
    m_runner->stop();
    cxGrid4->setDataset(nullptr);
    m_dataset->close();
    // Rollback errors are swallowed so the destructor never throws.
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmProcWnd::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbProcedimento"));
    SpTBXItem2 = windowToolButton("SpTBXItem2", QStringLiteral("Compilar Procedimento"),
                                  style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpTBXItem1 = windowToolButton("SpTBXItem1", QStringLiteral("Executar Procedimento"),
                                  style()->standardIcon(QStyle::SP_MediaPlay));
    spStop = windowToolButton("spStop", QStringLiteral("Parar Execução"),
                              style()->standardIcon(QStyle::SP_MediaStop));
    spStop->setEnabled(false);
    connect(SpTBXItem2, &QToolButton::clicked, this, [this] { SaveProcedure(); });
    connect(SpTBXItem1, &QToolButton::clicked, this, &TfrmProcWnd::ExecuteProcedure);
    connect(spStop, &QToolButton::clicked, this, &TfrmProcWnd::stopRun);
    bar->addWidget(SpTBXItem2);
    bar->addWidget(SpTBXItem1);
    bar->addWidget(spStop);
    layout->addWidget(bar);

    // Tab indexes follow the addTab order below: 0 edit, 1 dependencies, 2 DDL, 3 results.
    sptbxProcedimento = new QTabWidget;
    sptbxProcedimento->setObjectName(QStringLiteral("sptbxProcedimento"));
    sptbxProcedimento->addTab(buildEditTab(), QStringLiteral("Edição"));
    sptbxProcedimento->addTab(buildDependenciesTab(), QStringLiteral("Dependências"));
    auto* ddlPage = new QWidget;
    ddlPage->setObjectName(QStringLiteral("tsDDL"));
    auto* ddlLayout = new QVBoxLayout(ddlPage);
    synDDLCreate = new widgets::SqlTextEdit;
    synDDLCreate->setObjectName(QStringLiteral("synDDLCreate"));
    synDDLCreate->setReadOnly(true);
    ddlLayout->addWidget(synDDLCreate);
    sptbxProcedimento->addTab(ddlPage, QStringLiteral("DDL"));
    sptbxProcedimento->addTab(buildResultsTab(), QStringLiteral("Resultados"));
    layout->addWidget(sptbxProcedimento);
    // The m_shown check keeps the script from being built before the first load.
    connect(sptbxProcedimento, &QTabWidget::currentChanged, this, [this](int index) {
        // The script follows the edits made since it was built.
        if (m_shown && index == 2)
            GenerateProcedureDDL();
    });
}

// Both parameter grids come from this builder. allEditable false limits editing to a double-click
// or a key press, while true allows any trigger. One cellChanged handler serves both grids, told
// apart by the captured grid pointer.
QTableWidget* TfrmProcWnd::parameterGrid(const char* name, bool allEditable) {
    auto* grid = new QTableWidget(0, 5);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(
        {"Nome do Parâmetro", "Tipo do Parâmetro", "Tamanho do Campo", "Precisão", "Escala"});
    grid->setProperty("qmColumnNames", QStringList{"param_Nome", "param_Tipo", "param_Tamanho",
                                                   "param_Precisao", "param_Escala"});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(allEditable ? QAbstractItemView::AllEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed);
    connect(grid, &QTableWidget::cellChanged, this,
            [this, grid](int row, int column) { parameterEdited(grid, row, column); });
    return grid;
}

QWidget* TfrmProcWnd::buildEditTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsEdicao"));
    auto* layout = new QVBoxLayout(page);
    auto* splitter = new QSplitter(Qt::Vertical);
    pgcParametros = new QTabWidget;
    pgcParametros->setObjectName(QStringLiteral("pgcParametros"));
    grdInput = parameterGrid("grdInput", false);
    grdOutput = parameterGrid("grdOutput", true);
    auto* inputPage = new QWidget;
    inputPage->setObjectName(QStringLiteral("tsEntrada"));
    (new QVBoxLayout(inputPage))->addWidget(grdInput);
    auto* outputPage = new QWidget;
    outputPage->setObjectName(QStringLiteral("tsSaida"));
    (new QVBoxLayout(outputPage))->addWidget(grdOutput);
    pgcParametros->addTab(inputPage, QStringLiteral("Parâmetros de Entrada"));
    pgcParametros->addTab(outputPage, QStringLiteral("Parâmetros de Saída"));
    splitter->addWidget(pgcParametros);
    synDDL = new widgets::SqlTextEdit;
    synDDL->setObjectName(QStringLiteral("synDDL"));
    splitter->addWidget(synDDL);
    // Room for a handful of parameters above the body.
    pgcParametros->setMinimumHeight(190);
    // With stretch factors 2 and 3, spare height is split two fifths to the parameter tabs and
    // three fifths to the body editor.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);
    return page;
}

QWidget* TfrmProcWnd::buildDependenciesTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDependencias"));
    auto* layout = new QVBoxLayout(page);
    grdDependencias = dependencyGrid();
    lblNoDependencies = new QLabel(QStringLiteral("Nenhuma dependência neste procedimento."));
    lblNoDependencies->setObjectName(QStringLiteral("lblNoDependencies"));
    lblNoDependencies->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblNoDependencies);
    layout->addWidget(grdDependencias);
    return page;
}

QWidget* TfrmProcWnd::buildResultsTab() {
    // cxGrid4 and lblNoData are passed to resultsTab together with the dataset; runStatement,
    // showRows and the destructor use them afterwards.
    return resultsTab(m_dataset.get(), cxGrid4, lblNoData);
}

void TfrmProcWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmProcWnd::FormShow() {
    // m_shown is set before any check, so a window without a database, or whose connect fails, is
    // not tried again on a later show.
    m_shown = true;
    if (!m_selected.Database)
        return;
    widgets::BusyCursor busy;
    try {
        m_selected.Database->connect();
        m_transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment());
        m_transaction->start();
        QStringList names = tables::TableMetadata(*m_transaction, {}).FillTableNames();
        // The editors receive the table names plus this procedure's own name.
        names << m_procedure;
        synDDL->setObjectNames(names);
        synDDLCreate->setObjectNames(names);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    LoadProcedure();
}

void TfrmProcWnd::FormActivate() {
    // Unsaved edits are never replaced, nor is anything read while a run uses the connection.
    if (!m_shown || !m_transaction || hasUnsavedEdits() || isRunning())
        return;
    LoadProcedure();
}

bool TfrmProcWnd::hasUnsavedEdits() const {
    // The body counts as edited only once a transaction exists, since m_loadedBody is filled by a
    // load through it.
    return m_gridsEdited || (m_transaction && synDDL->text() != m_loadedBody);
}

bool TfrmProcWnd::isRunning() const {
    return m_runner->isRunning();
}

void TfrmProcWnd::LoadProcedure() {
    if (!m_transaction)
        return;
    widgets::BusyCursor busy;
    try {
        // All four reads go into locals before any member changes, so a failed read leaves the
        // grids, body and kind as they were. parameters(0) feeds the input list and parameters(1)
        // the output list.
        ProcedureMetadata meta(*m_transaction, m_procedure);
        std::vector<ProcedureParameter> inputs = meta.parameters(0);
        std::vector<ProcedureParameter> outputs = meta.parameters(1);
        const ProcedureSource source = meta.source();
        const std::vector<ProcedureDependency> dependencies = meta.dependencies();
        m_inputs = std::move(inputs);
        m_outputs = std::move(outputs);
        m_kind = source.kind;
        // While m_loading is true, parameterEdited ignores any change made as the grids and body
        // are refilled.
        m_loading = true;
        fillParameterGrid(grdInput, m_inputs, false);
        fillParameterGrid(grdOutput, m_outputs, true);
        // m_loadedBody gets the same text that is put in the editor, so hasUnsavedEdits is false
        // right after a load.
        m_loadedBody = source.text;
        synDDL->setText(source.text);
        m_loading = false;
        m_gridsEdited = false;
        fillDependencies(dependencies);
    } catch (const fb::Error& e) {
        // Also reset on failure; otherwise later grid edits would never be recorded.
        m_loading = false;
        widgets::Ask::error(this, e.message());
        return;
    }
    // The script is rebuilt only after a successful load.
    GenerateProcedureDDL();
}

void TfrmProcWnd::fillParameterGrid(QTableWidget* grid, const std::vector<ProcedureParameter>& parameters,
                                    bool allEditable) {
    // Signals are blocked so refilling never reaches parameterEdited. setRowCount(0) discards the
    // old items before the new row count is set.
    const QSignalBlocker block(grid);
    grid->setRowCount(0);
    grid->setRowCount(int(parameters.size()));
    for (int row = 0; row < int(parameters.size()); ++row) {
        const ProcedureParameter& p = parameters[size_t(row)];
        // The name cell is passed true in both grids. The type and size cells take allEditable,
        // which is false for the inputs and true for the outputs.
        grid->setItem(row, PName, gridCell(p.name, true));
        grid->setItem(row, PType, gridCell(p.typeName, allEditable));
        grid->setItem(row, PLength, gridCell(p.lengthText(), allEditable));
        grid->setItem(row, PPrecision, gridCell(p.precisionText(), allEditable));
        grid->setItem(row, PScale, gridCell(p.scaleText(), allEditable));
    }
    grid->resizeColumnsToContents();
}

void TfrmProcWnd::parameterEdited(QTableWidget* grid, int row, int column) {
    if (m_loading)
        return;
    // The grid pointer picks the list to update, and a row beyond the end of that list is ignored.
    std::vector<ProcedureParameter>& list = grid == grdInput ? m_inputs : m_outputs;
    if (row < 0 || row >= int(list.size()))
        return;
    ProcedureParameter& p = list[size_t(row)];
    // The numeric columns go through toInt, so " 30 " becomes 30, and empty or non-numeric text
    // becomes 0.
    const QString text = grid->item(row, column) ? grid->item(row, column)->text().trimmed() : QString();
    switch (column) {
    case PName:
        p.name = text;
        break;
    // Type, length, precision and scale changes set typeEdited; a name change does not.
    case PType:
        p.typeName = text;
        p.typeEdited = true;
        break;
    case PLength:
        p.length = text.toInt();
        p.typeEdited = true;
        break;
    case PPrecision:
        p.precision = text.toInt();
        p.typeEdited = true;
        break;
    case PScale:
        p.scale = text.toInt();
        p.typeEdited = true;
        break;
    // Any other column returns before m_gridsEdited is set, so it never counts as an unsaved edit.
    default:
        return;
    }
    m_gridsEdited = true;
}

void TfrmProcWnd::fillDependencies(const std::vector<ProcedureDependency>& rows) {
    fillDependencyGrid(grdDependencias, rows);
    // With no dependencies, the label takes the place of the grid.
    lblNoDependencies->setVisible(rows.empty());
    grdDependencias->setVisible(!rows.empty());
}

void TfrmProcWnd::GenerateProcedureDDL() {
    synDDLCreate->setReadOnly(false);
    // Built from the in-memory parameters and the editor's body, so unsaved edits appear in the
    // script. Its lines are joined with CR LF.
    synDDLCreate->setText(
        generateProcedureDdl(m_procedure, m_inputs, m_outputs, synDDL->text()).join(QStringLiteral("\r\n")));
    synDDLCreate->setReadOnly(true);
}

bool TfrmProcWnd::SaveProcedure() {
    // Nothing is saved without a transaction or while a run is using the connection.
    if (!m_transaction || isRunning())
        return false;
    const QString text = alterProcedureStatement(m_procedure, m_inputs, m_outputs, synDDL->text());
    bool saved = false;
    try {
        saved = ddl::RunDDL(m_selected.connection(), text,
                            QStringLiteral("EDITAR PROCEDIMENTO ") + m_procedure, false);
    } catch (const std::exception&) {
        // The DDL dialog reports the server's errors itself.
    }
    // A refused save keeps what the user typed; a saved one shows what the database now holds.
    if (saved) {
        // The saved body becomes the loaded one before the reload. If the reload fails, the window
        // still does not count the saved text as unsaved.
        m_gridsEdited = false;
        m_loadedBody = synDDL->text();
        LoadProcedure();
    }
    return saved;
}

void TfrmProcWnd::ExecuteProcedure() {
    if (!m_transaction || isRunning())
        return;
    // A procedure without inputs is called at once with an empty value list, and the dialog is
    // skipped.
    if (m_inputs.empty()) {
        runStatement(procedureCall(m_procedure, m_kind, {}));
        return;
    }
    QStringList names;
    QStringList types;
    QStringList sizes;
    // The dialog gets parallel lists in parameter order, taken from m_inputs, which may hold grid
    // edits not yet saved.
    for (const ProcedureParameter& p : m_inputs) {
        names << p.name;
        types << p.typeName;
        sizes << p.sizeText();
    }
    TfrmParametroProc dialog(this);
    dialog.setProcedure(m_procedure, m_kind);
    dialog.setParameters(names, types, sizes);
    // The dialog is modal. Only an Ok that composed a statement leads to a run, which uses the
    // text on its SQL tab.
    dialog.exec();
    if (!dialog.isAccepted())
        return;
    runStatement(dialog.sqlText());
}

void TfrmProcWnd::runStatement(const QString& sql) {
    // Checked again because this method is public and can be called without going through
    // ExecuteProcedure.
    if (!m_transaction || isRunning())
        return;
    m_lastStatement = sql;
    // Switches to the results tab, index 3.
    sptbxProcedimento->setCurrentIndex(3);
    // The current columns are kept before the dataset closes, so a failed or stopped run can show
    // them with no rows.
    const std::vector<fb::Column> previous = m_dataset->columns();
    m_dataset->close();
    lblNoData->setText(QStringLiteral("Executando..."));
    lblNoData->show();
    setRunning(true);
    // The job writes the result through this shared pointer and the finish handler reads it. The
    // job captures the attachment, the statement and the result, not the window.
    auto result = std::make_shared<ProcedureResult>();
    const fb::Attachment attachment = m_transaction->attachment();
    m_runner->start(
        [attachment, sql, result](core::JobContext& job) { *result = runProcedure(attachment, sql, job); },
        [this, result, previous](const core::JobResult& r) {
            // The buttons are restored and runFinished is emitted on every outcome.
            setRunning(false);
            if (r.ok) {
                showRows(*result);
            } else {
                // The grid keeps its columns and shows no rows.
                showRows({previous, {}});
                if (r.cancelled)
                    lblNoData->setText(QStringLiteral("Execução interrompida."));
                else
                    widgets::Ask::error(this, r.error);
            }
            emit runFinished();
        });
}

void TfrmProcWnd::showRows(const ProcedureResult& result) {
    showRunRows(m_dataset.get(), cxGrid4, lblNoData, result);
}

void TfrmProcWnd::stopRun() {
    // This only asks the runner to cancel. The finish handler in runStatement shows its stopped
    // message when the result comes back marked cancelled.
    m_runner->cancel();
}

void TfrmProcWnd::setRunning(bool running) {
    // Stop is enabled only while a run is under way, and run and save only while none is.
    spStop->setEnabled(running);
    SpTBXItem1->setEnabled(!running);
    SpTBXItem2->setEnabled(!running);
}

void TfrmProcWnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open with its edits.
    if (hasUnsavedEdits() && !confirmDiscardEdits(this)) {
        event->ignore();
        return;
    }
    // A run under way is stopped before the window goes.
    if (isRunning()) {
        m_runner->cancel();
        m_runner->stop();
    }
    QWidget::closeEvent(event);
}

std::vector<shell::WindowEntry> TfrmProcWnd::registrations() {
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Procedimentos;
    open.scope = shell::WindowScope::Object;
    open.title = QStringLiteral("Procedimento");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    // The single entry builds the window from the request's record, which the entry declares
    // through Needs::Object.
    open.create = [](const shell::OpenRequest& request) { return new TfrmProcWnd(*request.record); };
    return {open};
}

} // namespace qm::objects
