#pragma once

#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"
#include "tables/IndexList.h"

#include <QWidget>
#include <memory>

class QTabWidget;
class QTableView;
class QToolButton;

namespace fb {
class Transaction;
}

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::tables {

class TfrmComboDelegate;
class TfrmNavigatorBar;

// The indexes window of one database: the indexes opened from the explorer and new ones as rows,
// edited in place and saved together by "Compilar" as one script of DROP, CREATE and ALTER INDEX run
// through RunDDL. Reads through the explorer's connection of the database in a transaction of its own.
class TfrmIndexes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIndexes(const core::TItemKind& record, QWidget* parent = nullptr);
    ~TfrmIndexes() override;

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    IndexList* indexList() const { return m_list; }
    int currentRow() const;

    // What the explorer asks: show an index (added as a row unless listed), start a new one.
    void AddIndex(const QString& name);
    void NewIndexRow();
    // "Compilar": every pending change in one script.
    void SaveIndexes();
    // The navigator's delete: a new row goes at once; an index is dropped through RunDDL.
    void DeleteIndexRow();
    // The field picker for the current row.
    void openFieldPicker();
    void GenerateIndexDDL();
    void GenerateAllIndexesDDL();

    QToolButton* spCompilar = nullptr;
    QTabWidget* pgcIndices = nullptr;
    QTableView* grdIndices = nullptr;
    TfrmNavigatorBar* navigator = nullptr;
    widgets::SqlTextEdit* synExpressao = nullptr;
    widgets::SqlTextEdit* synDDLUnica = nullptr;
    widgets::SqlTextEdit* SynMemo1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* textPage(const char* pageName, widgets::SqlTextEdit*& edit, const char* editName, bool readOnly);
    void currentRowChanged();
    void tabChanged(int index);
    void refused(const QString& message);
    // The read transaction (null when the database cannot be reached; the error has been shown).
    fb::Transaction* transaction();
    void selectRow(int row);
    // The index of that name as the database holds it (see AddIndex).
    std::optional<IndexRow> readIndex(fb::Transaction& transaction, const QString& name);

    core::TItemKind m_record;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<IndexReader> m_reader;
    // Every index, read once for indexes added one after another (see readIndex).
    std::optional<QHash<QString, IndexRow>> m_catalogue;
    int m_burst = 0;
    IndexList* m_list;
    TfrmComboDelegate* m_tables = nullptr;
    bool m_tablesRead = false;
    bool m_showingExpression = false;
};

} // namespace qm::tables
