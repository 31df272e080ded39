#pragma once

#include "core/TItemKind.h"
#include "objects/ProcedureMetadata.h"
#include "shell/WindowRegistry.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace fb {
class Transaction;
}
namespace qm::core {
class BackgroundRunner;
class GridDataset;
} // namespace qm::core
namespace qm::widgets {
class DataGrid;
class SqlTextEdit;
} // namespace qm::widgets

namespace qm::objects {

struct ProcedureResult;

// The procedures window: the parameters, source, dependencies and CREATE PROCEDURE script of one
// stored procedure, read through the explorer's connection of its database in a transaction of its
// own. Saving runs ALTER PROCEDURE through RunDDL; running the procedure happens in the background
// with a stop command, its rows shown in the data grid.
class TfrmProcWnd : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProcWnd(const core::TItemKind& selected, QWidget* parent = nullptr);
    ~TfrmProcWnd() override;

    static std::vector<shell::WindowEntry> registrations();

    const QString& procedureName() const { return m_procedure; }
    const std::vector<ProcedureParameter>& inputs() const { return m_inputs; }
    const std::vector<ProcedureParameter>& outputs() const { return m_outputs; }
    ProcedureKind procedureKind() const { return m_kind; }
    // The body or a parameter grid holds edits not saved yet.
    bool hasUnsavedEdits() const;
    bool isRunning() const;
    // The statement of the last run.
    const QString& lastStatement() const { return m_lastStatement; }

    // Reads parameters, source and dependencies again and rebuilds the DDL tab.
    void LoadProcedure();
    void GenerateProcedureDDL();
    // Saves with ALTER PROCEDURE; true when the user committed. A refused save keeps the edits.
    bool SaveProcedure();
    // Runs the procedure (asking for its inputs first); the rows arrive later.
    void ExecuteProcedure();
    // Runs a statement of this procedure in the background (the window's own call after the dialog).
    void runStatement(const QString& sql);
    // Asks the running statement to stop.
    void stopRun();

    QToolButton* SpTBXItem2 = nullptr; // save
    QToolButton* SpTBXItem1 = nullptr; // run
    QToolButton* spStop = nullptr;
    QTabWidget* sptbxProcedimento = nullptr;
    QTabWidget* pgcParametros = nullptr;
    QTableWidget* grdInput = nullptr;
    QTableWidget* grdOutput = nullptr;
    QTableWidget* grdDependencias = nullptr;
    QLabel* lblNoDependencies = nullptr;
    widgets::SqlTextEdit* synDDL = nullptr;
    widgets::SqlTextEdit* synDDLCreate = nullptr;
    widgets::DataGrid* cxGrid4 = nullptr;
    QLabel* lblNoData = nullptr;

signals:
    // A run ended (rows shown, an error reported or stopped).
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildEditTab();
    QWidget* buildDependenciesTab();
    QWidget* buildResultsTab();
    QTableWidget* parameterGrid(const char* name, bool allEditable);
    void fillParameterGrid(QTableWidget* grid, const std::vector<ProcedureParameter>& parameters,
                           bool allEditable);
    void parameterEdited(QTableWidget* grid, int row, int column);
    void fillDependencies(const std::vector<ProcedureDependency>& rows);
    void FormShow();
    void FormActivate();
    void setRunning(bool running);
    void showRows(const ProcedureResult& result);

    core::TItemKind m_selected;
    QString m_procedure;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<core::GridDataset> m_dataset;
    core::BackgroundRunner* m_runner;
    std::vector<ProcedureParameter> m_inputs;
    std::vector<ProcedureParameter> m_outputs;
    ProcedureKind m_kind = ProcedureKind::Selectable;
    QString m_loadedBody;
    QString m_lastStatement;
    bool m_gridsEdited = false;
    bool m_shown = false;
    bool m_loading = false;
};

} // namespace qm::objects
