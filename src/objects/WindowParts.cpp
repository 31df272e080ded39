/*
 * Builds and fills the widgets that the procedure and function windows share: tool buttons,
 * read-only grid cells, the dependency grid and the results tab. dependencyGrid and resultsTab
 * create their widgets. fillDependencyGrid and showRunRows later refill them from a run or from
 * metadata: resultsTab hands back the data grid and label through reference parameters, and the
 * caller passes them to showRunRows.
 */
#include "objects/WindowParts.h"

#include "core/GridDataset.h"
#include "objects/ProcedureRun.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qm::objects {

QToolButton* windowToolButton(const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton;
    // The object name lets the button be looked up by name.
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    return b;
}

QTableWidgetItem* gridCell(const QString& text, bool editable) {
    auto* cell = new QTableWidgetItem(text);
    if (!editable)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

QTableWidget* dependencyGrid() {
    auto* grid = new QTableWidget(0, 2);
    grid->setObjectName(QStringLiteral("grdDependencias"));
    grid->setHorizontalHeaderLabels({"Tabela de Dependência", "Campo de Dependência"});
    grid->setProperty("qmColumnNames", QStringList{"dep_Tabela", "dep_Campo"});
    // With no edit triggers the grid stays read-only even for cells that would allow editing.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void fillDependencyGrid(QTableWidget* grid, const std::vector<ProcedureDependency>& rows) {
    // Setting the count to zero first discards every old item before the grid is sized to the new
    // rows.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        grid->setItem(row, 0, gridCell(rows[size_t(row)].object));
        grid->setItem(row, 1, gridCell(rows[size_t(row)].fields));
    }
    // Columns are sized to their contents, then the last one is stretched again to fill the width.
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
}

QWidget* resultsTab(core::GridDataset* dataset, widgets::DataGrid*& grid, QLabel*& noData) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsResultados"));
    auto* layout = new QVBoxLayout(page);
    grid = new widgets::DataGrid;
    grid->setObjectName(QStringLiteral("cxGrid4"));
    grid->setDataset(dataset);
    noData = new QLabel(QStringLiteral("Nenhum dado retornado."));
    noData->setObjectName(QStringLiteral("lblNoData"));
    noData->setAlignment(Qt::AlignCenter);
    // The label sits above the grid in the same column layout.
    layout->addWidget(noData);
    layout->addWidget(grid);
    return page;
}

void showRunRows(core::GridDataset* dataset, widgets::DataGrid* grid, QLabel* noData,
                 const ProcedureResult& result) {
    // The rows are loaded first so that the header sections exist before they are resized.
    dataset->setRows(result.columns, result.rows);
    QHeaderView* header = grid->view()->header();
    for (int c = 0; c < int(result.columns.size()); ++c) {
        const QString name = result.columns[size_t(c)].alias.trimmed();
        // An alias "TOTAL" gives 5 × 9 = 45 pixels. If the section's size hint is 60, the width is
        // 60.
        header->resizeSection(c, std::max(9 * int(name.size()), header->sectionSizeHint(c)));
    }
    // Restores the label's no-data text, which may have been changed while the procedure ran.
    noData->setText(QStringLiteral("Nenhum dado retornado."));
    // The label stays visible only when the run returned no rows.
    noData->setVisible(result.rows.empty());
}

} // namespace qm::objects
