#pragma once

#include "core/TItemKind.h"
#include "objects/ViewMetadata.h"
#include "shell/WindowRegistry.h"

#include <QWidget>
#include <memory>
#include <vector>

class QTabWidget;
class QTableWidget;
class QToolButton;

namespace fb {
class Transaction;
}
namespace qm::core {
class GridDataset;
}
namespace qm::widgets {
class DataGrid;
class SqlTextEdit;
} // namespace qm::widgets

namespace qm::objects {

// The views window: the view as an editable CREATE VIEW statement, its columns and its rows, read
// through the explorer's connection of its database in a transaction of its own. Saving runs the
// statement as CREATE OR ALTER VIEW through RunDDL, so the view keeps its privileges, descriptions and
// dependents.
class TfrmViewsWnd : public QWidget {
    Q_OBJECT
public:
    explicit TfrmViewsWnd(const core::TItemKind& selected, QWidget* parent = nullptr);
    ~TfrmViewsWnd() override;

    static std::vector<shell::WindowEntry> registrations();

    const QString& viewName() const { return m_view; }
    const std::vector<ViewField>& fields() const { return m_fields; }
    // The statement holds edits not saved yet.
    bool hasUnsavedEdits() const;

    // Rebuilds the statement from the database, unless it holds unsaved edits.
    void LoadViewDDL();
    void LoadViewFields();
    void LoadViewData();
    // Saves the statement; true when the user committed.
    bool SaveView();

    QToolButton* SpTBXItem2 = nullptr; // "Compilar Visão"
    QTabWidget* SpTBXTabControl1 = nullptr;
    widgets::SqlTextEdit* synDDL = nullptr;
    QTableWidget* cxGrid1 = nullptr;
    widgets::DataGrid* cxGrid2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void FormShow();
    void FormActivate();
    void tabChanged(int index);

    core::TItemKind m_selected;
    QString m_view;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<core::GridDataset> m_dataset;
    std::vector<ViewField> m_fields;
    QString m_loadedText;
    bool m_shown = false;
};

} // namespace qm::objects
