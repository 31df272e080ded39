#pragma once

#include "core/TItemKind.h"
#include "objects/FunctionMetadata.h"
#include "shell/WindowRegistry.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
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

// The functions window: the arguments, return type, body, dependencies and CREATE OR ALTER FUNCTION
// script of one stored function, read through the explorer's connection of its database in a
// transaction of its own. Saving runs ALTER FUNCTION through RunDDL; running the function asks for its
// arguments and shows SELECT name(...) FROM RDB$DATABASE in the data grid, in the background.
class TfrmFunctionWnd : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFunctionWnd(const core::TItemKind& selected, QWidget* parent = nullptr);
    ~TfrmFunctionWnd() override;

    static std::vector<shell::WindowEntry> registrations();

    const QString& functionName() const { return m_function; }
    const FunctionDefinition& definition() const { return m_definition; }
    bool hasUnsavedEdits() const;
    bool isRunning() const;
    const QString& lastStatement() const { return m_lastStatement; }

    void LoadFunction();
    void GenerateFunctionDDL();
    // Saves with ALTER FUNCTION; true when the user committed. A refused save keeps the edits.
    bool SaveFunction();
    // Runs the function (asking for its arguments first); the value arrives later.
    void ExecuteFunction();
    void runStatement(const QString& sql);
    void stopRun();

    QToolButton* SpTBXItem2 = nullptr; // save
    QToolButton* SpTBXItem1 = nullptr; // run
    QToolButton* spStop = nullptr;
    QTabWidget* pgcFuncao = nullptr;
    QTableWidget* grdArgumentos = nullptr;
    QLabel* lblRetorno = nullptr;
    widgets::SqlTextEdit* synDDL = nullptr;
    QTableWidget* grdDependencias = nullptr;
    QListWidget* lstUsadoPor = nullptr;
    widgets::SqlTextEdit* synDDLCreate = nullptr;
    widgets::DataGrid* cxGrid4 = nullptr;
    QLabel* lblNoData = nullptr;

signals:
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildEditTab();
    QWidget* buildDependenciesTab();
    QWidget* buildResultsTab();
    void FormActivate();
    void setRunning(bool running);
    void showRows(const ProcedureResult& result);

    core::TItemKind m_selected;
    QString m_function;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<core::GridDataset> m_dataset;
    core::BackgroundRunner* m_runner;
    FunctionDefinition m_definition;
    QString m_lastStatement;
    bool m_shown = false;
};

} // namespace qm::objects
