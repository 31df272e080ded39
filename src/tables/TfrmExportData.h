#pragma once

#include "sqltools/TCampos.h"
#include "tables/DataExport.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace qm::core {
class BackgroundRunner;
class GridDataset;
} // namespace qm::core

namespace qm::tables {

// The data export: turns every row of a query result of the SQL editor into an INSERT or UPDATE script
// for a file, the clipboard or a new script executor. The query runs again in the editor's transaction
// on a background job that streams the statements out, with a progress dialog that can stop it.
class TfrmExportData : public QDialog {
    Q_OBJECT
public:
    // The result's column descriptors in result order, and the result whose query is exported.
    TfrmExportData(const std::vector<sqltools::TCampos>& columns, core::GridDataset* result,
                   QWidget* parent = nullptr);
    ~TfrmExportData() override;

    // The options as the controls hold them.
    ExportOptions options() const;
    const std::vector<ExportField>& fields() const { return m_fields; }
    bool isExporting() const;

    // "Exportar": checks the options, then exports in the background; the window closes once the
    // script has been delivered.
    void exportClick();
    // Sets one check column ("I", "U" or "W": grid columns 0, 1, 2) on every row.
    void setAllChecked(int column, bool checked);

    QComboBox* spExportinto = nullptr;
    QComboBox* spExportas = nullptr;
    QLineEdit* edtFileName = nullptr;
    QToolButton* btnFileName = nullptr;
    QLineEdit* edtTableName = nullptr;
    QTabWidget* pgcExport = nullptr;
    QTableWidget* grdCampos = nullptr;
    QMenu* ppMarcar = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QProgressDialog* progress = nullptr; // while exporting

public slots:
    void reject() override;

private:
    void buildUi();
    void fillFieldList();
    void exportIntoChange();
    void exportAsChange();
    void browseFile();
    void gridContextMenu(const QPoint& at);
    void showProblem(ExportProblem problem);
    void finished(qint64 rows, const QString& text, bool toFile);

    std::vector<ExportField> m_fields;
    core::GridDataset* m_result;
    core::BackgroundRunner* m_runner;
    int m_menuColumn = 0;
};

} // namespace qm::tables
