#pragma once

#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"
#include "tables/TableDdl.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace fb {
class Transaction;
}

namespace qm::core {
class GridDataset;
class GridEnvironment;
} // namespace qm::core
namespace qm::widgets {
class DataGrid;
class SqlTextEdit;
} // namespace qm::widgets

namespace qm::tables {

using core::TItemKind;

// The table window: the fields, keys, data and CREATE TABLE text of one table, read through the
// explorer's connection of its database in a transaction of its own. Every structure change is a DDL
// text run through RunDDL; the window then reads again what it shows.
class TfrmBaseTableWnd : public QWidget {
    Q_OBJECT
public:
    // The selected explorer node's record: the table name and the connection data.
    explicit TfrmBaseTableWnd(const TItemKind& selected, QWidget* parent = nullptr);
    ~TfrmBaseTableWnd() override;

    // "Tabela: [name] : connection (location)", the title translated.
    static QString captionFor(const TItemKind& selected);

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    const QString& tableName() const { return m_table; }
    const std::vector<TableField>& fields() const { return m_fields; }
    const std::vector<TableKey>& keys() const { return m_keys; }
    const QString& pendingStatement() const { return m_pending; }
    const QString& pendingCaption() const { return m_pendingCaption; }
    // Whether the data transaction holds changes not yet committed.
    bool hasUnsavedData() const;

    void LoadFieldList();
    void LoadConstraintList(const QString& keyType);
    QStringList GetKeyFieldList(const QString& keyType);
    QStringList GenerateTableDDL();
    void LoadTableData();

    // Field-list commands.
    void newField();
    void editField();
    void deleteField();
    void copyFieldList();
    void reorderFields();
    // Writes a new column order (names in their new order) with ALTER COLUMN ... POSITION.
    bool writeFieldOrder(const QStringList& names);

    // Key commands of the active "Restrições" sub-tab.
    void newKey();
    void dropSelectedKey();
    void spCompileClick();
    void commitData();
    void rollbackData();

    QTabWidget* TabControl = nullptr;
    QTabWidget* pgcRestricoes = nullptr;
    QToolButton* spCompile = nullptr;
    QTableWidget* grdCampos = nullptr;
    QTableWidget* grdChavePr = nullptr;
    QTableWidget* grdChaveEst = nullptr;
    QTableWidget* grdChavesUnicas = nullptr;
    QMenu* SpTBXPopupMenu1 = nullptr;
    QMenu* spppChavePr = nullptr;
    QMenu* sppChaveEst = nullptr;
    QMenu* spChavesUnicas = nullptr;
    widgets::DataGrid* cxGrid2 = nullptr;
    widgets::SqlTextEdit* synDDL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildFieldsTab();
    QWidget* buildKeysTab();
    QWidget* buildDataTab();
    QTableWidget* keyGrid(const char* name, bool foreign);
    QMenu* keyMenu(QTableWidget* grid, const char* name, const QString& newText, const QString& dropText);
    void FormShow();
    void TabControlActiveTabChange();
    void cancelNewKey();
    void rebuildPending();
    void updateFieldMenu();
    void updateKeyMenu(QMenu* menu);
    QString activeKeyType() const;
    QTableWidget* activeKeyGrid() const;
    int currentFieldRow() const;
    // The field editor for a new column (no field) or for the given one; runs what it returns.
    void runFieldEditor(const TableField* field);
    bool runDdl(const QString& text, const QString& caption);
    // Runs a read; a server error is shown and false returned.
    bool guarded(const std::function<void()>& read);
    TableMetadata metadata();
    bool endDataTransaction(bool commit);

    TItemKind m_selected;
    QString m_table;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<core::GridDataset> m_dataset;
    std::vector<TableField> m_fields;
    std::vector<TableKey> m_keys;
    QStringList m_primaryKeyFields;
    QStringList m_foreignKeyFields;
    QStringList m_tableNames;
    QString m_countWord;
    // The key row being added: its grid row and type; the pending statement and caption.
    QTableWidget* m_newKeyGrid = nullptr;
    int m_newKeyRow = -1;
    QString m_newKeyType;
    QString m_pending;
    QString m_pendingCaption;
    bool m_shown = false;
    bool m_dataChanged = false;
};

} // namespace qm::tables
