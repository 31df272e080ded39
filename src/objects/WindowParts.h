#pragma once

#include "objects/ProcedureMetadata.h"

#include <QString>
#include <vector>

class QIcon;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QWidget;

namespace qm::core {
class GridDataset;
}
namespace qm::widgets {
class DataGrid;
}

namespace qm::objects {

struct ProcedureResult;

// Pieces the procedure and function windows share.

// A tool-bar button with its object name, hint and picture.
QToolButton* windowToolButton(const char* name, const QString& hint, const QIcon& icon);
// A grid cell; editable only when asked.
QTableWidgetItem* gridCell(const QString& text, bool editable = false);

// The "Dependências" grid (grdDependencias) of the fields an object's code uses.
QTableWidget* dependencyGrid();
void fillDependencyGrid(QTableWidget* grid, const std::vector<ProcedureDependency>& rows);

// The "Resultados" tab (tsResultados): the data grid cxGrid4 over the dataset and the label lblNoData
// shown while running or when nothing came back.
QWidget* resultsTab(core::GridDataset* dataset, widgets::DataGrid*& grid, QLabel*& noData);
// Shows the rows of a run: each column as wide as its name (9 pixels a character) and never narrower
// than its title; the label when there are none.
void showRunRows(core::GridDataset* dataset, widgets::DataGrid* grid, QLabel* noData,
                 const ProcedureResult& result);

} // namespace qm::objects
