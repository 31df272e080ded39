#pragma once

#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"
#include "tables/NewTableColumns.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;

namespace fb {
class Transaction;
}

namespace qm::tables {

class TfrmAutoInc;
class TfrmComboDelegate;
class TfrmNavigatorBar;

// The new-table window: the columns of a table to be created, one grid row each, compiled into one
// CREATE TABLE (with the auto-increment statements of a generator-fed column) through RunDDL.
class TfrmNewTable : public QWidget {
    Q_OBJECT
public:
    // The explorer node the window was opened for: its database's connection values and identifier.
    explicit TfrmNewTable(const core::TItemKind& record, QWidget* parent = nullptr);
    ~TfrmNewTable() override;

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    QString tableName() const;
    NewTableColumns* columnList() const { return m_columns; }
    // The CREATE TABLE text of the rows as they stand.
    QString ddlText() const;

    // Navigator commands and "Compilar Tabela".
    void appendColumn();
    void deleteColumn();
    void compileClick();

    QLineEdit* spedtTableName = nullptr;
    QToolButton* spCompilar = nullptr;
    QTabWidget* pgcNewTable = nullptr;
    QTableView* grdCampos = nullptr;
    TfrmNavigatorBar* navigator = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void tableNameChange();
    // "AutoIncremento" ticked on a row: the auto-increment dialog decides its scheme.
    void autoIncrementRequested(int row);
    // The window's read transaction on the explorer's connection of the database (null when the
    // database cannot be reached; the error has been shown).
    fb::Transaction* transaction();

    core::TItemKind m_record;
    std::unique_ptr<fb::Transaction> m_transaction;
    NewTableColumns* m_columns;
    TfrmComboDelegate* m_charsets = nullptr;
    bool m_charsetsRead = false;
    bool m_compiled = false;
};

} // namespace qm::tables
