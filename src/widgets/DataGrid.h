#pragma once

#include "core/GridDataset.h"
#include "core/GridFilterModel.h"
#include "core/GridGroupModel.h"
#include "core/GridSettings.h"
#include "core/GridSummaries.h"
#include "widgets/DataGridPrint.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolBar;
class QTreeView;
class QHBoxLayout;

namespace qm::widgets {

class DataGridBand;
class DataGridChart;

// The data grid every window uses for rows: a window binds its dataset (setDataset) and gets browsing,
// editing (when the dataset has an update table), sorting, the filter row and filter box, grouping,
// footer and group summaries, record count, the chart view, printing and the file exports.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class FilterBox { WhenNotEmpty, Always };
    enum class Export { Spreadsheet, Xml, Html, Text };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(core::GridDataset* dataset);
    core::GridDataset* dataset() const { return m_dataset; }
    // Settings and messages: the filter row is shown per FILTRA_RAPIDA, with message 4 as its hint. The
    // program's own ("Config.ini" and the messages file) unless a test hands another.
    void setEnvironment(const core::GridEnvironment* environment);
    void setReportCaption(const QString& caption) { m_caption = caption; }
    const QString& reportCaption() const { return m_caption; }
    // The word after the number on "Contar Registros" ("registros" in Portuguese).
    void setRecordCountWord(const QString& word) { m_countWord = word; }
    // Headers of NOT NULL columns are bold.
    // Bold column titles (the owner's NOT NULL columns): kept while the dataset opens the same columns
    // again (a reload after commit or rollback), dropped when other columns come.
    void setColumnBold(int column, bool bold);
    bool isColumnBold(int column) const { return m_boldColumns.contains(column); }

    // The grid's questions and messages, through Ask. The filter is Qt's ("Arquivo XML (*.xml)").
    QString askSaveFileName(const QString& title, const QString& filter, const QString& suffix);
    void showMessage(const QString& text);
    void showError(const QString& text);

    // Loads every row (the grid leaves grid mode), with a progress dialog that can cancel; true when
    // all rows are loaded.
    bool ensureAllRows();

    void setGroupColumns(const std::vector<int>& columns);
    const std::vector<int>& groupColumns() const { return m_groups.groupColumns(); }
    void setSummaryKind(core::SummaryKind kind); // None hides the footer
    core::SummaryKind summaryKind() const { return m_summaryKind; }
    QString footerText(int column) const;
    void setColumnFilter(int column, const QString& text);
    FilterBox filterBoxMode() const { return m_filterBoxMode; }

    // The current row of the dataset, -1 when none; moving there selects it in the view.
    int currentRow() const;
    void setCurrentRow(int datasetRow);
    // Dataset rows in the order the grid shows them (filtered, sorted, groups flattened).
    std::vector<int> rowsShown() const;
    // The position of the current row among the rows shown, -1 when none.
    int rowPosition() const { return position(); }
    // Opens the dataset's last query again (after the owner closed it and ended its transaction) and
    // returns to the row position, reading batches up to it. Errors are shown.
    void reload(int rowPosition);

    // The exports without the file dialog.
    bool exportTo(Export format, const QString& fileName);
    bool exportChart(const QString& fileName, const char* format);
    DataGridPrintout printout() const;
    bool isChartShown() const;

    QToolBar* toolBar() const { return m_toolBar; }
    QTreeView* view() const { return m_view; }
    DataGridChart* chart() const { return m_chart; }
    QAction* action(const QString& objectName) const;

signals:
    void currentRowChanged(int datasetRow);

private:
    QAction* addAction(QToolBar* bar, const char* name, const QString& text, const QString& hint = {});
    void buildToolBar();
    void datasetReset();
    void rebuildBands();
    void useModel();
    void updateNavigation();
    void updateFilterBox();
    void updateFooter();
    void scheduleFooter();
    void cancelPending();
    int position() const;
    void moveTo(int position);
    void run(const std::function<void()>& f);
    void toggleFilterBox();
    void applyFilterRow();
    void toggleSummaries(bool checked);
    void chooseSummary(core::SummaryKind kind);
    void applySummaries();
    void spanGroupRows();
    void showGridView();
    void showChartView();
    void refreshChart();
    void askExport(Export format);
    void askChartExport(bool jpeg);
    void countRecords();
    void sortIndicatorChanged(int column, Qt::SortOrder order);
    void rowChanged();

    QPointer<core::GridDataset> m_dataset; // owned by the window; may go first
    const core::GridEnvironment* m_environment = nullptr;
    core::GridFilterModel m_filter;
    core::GridGroupModel m_groups;
    QString m_caption = QStringLiteral("Impressão da Visualização Atual");
    QString m_countWord = QStringLiteral("registros");
    QString m_countCaption; // the count button's caption before any count
    QSet<int> m_boldColumns;
    QStringList m_boldColumnsOf; // the column names the bold marks were set for
    core::SummaryKind m_summaryKind = core::SummaryKind::Sum;
    bool m_summariesOn = false;
    FilterBox m_filterBoxMode = FilterBox::WhenNotEmpty;
    bool m_fitColumns = false;
    std::vector<fb::Value> m_drillPath;
    std::vector<QMetaObject::Connection> m_datasetConnections;

    QToolBar* m_toolBar = nullptr;
    QToolBar* m_viewBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTreeView* m_view = nullptr;
    DataGridChart* m_chart = nullptr;
    QWidget* m_groupBox = nullptr;
    QHBoxLayout* m_groupButtons = nullptr;
    QComboBox* m_groupAdd = nullptr;
    DataGridBand* m_filterRow = nullptr;
    DataGridBand* m_footer = nullptr;
    QWidget* m_filterBox = nullptr;
    QCheckBox* m_filterActive = nullptr;
    QLabel* m_filterHint = nullptr;
    QLabel* m_filterText = nullptr;
    QLabel* m_fetchError = nullptr;
    QTimer* m_footerTimer = nullptr;
    QTimer* m_filterTimer = nullptr;
    QActionGroup* m_summaryGroup = nullptr;
};

} // namespace qm::widgets
