#pragma once

#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace fb {
class Transaction;
}

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::objects {

class WorkListModel;

// The shape every work-list window shares (generators, domains, exceptions, UDFs): a save button
// (SpTBXItem1), a tab control whose first page is the grid cxGrid1 of the rows with its navigator bar,
// and two read-only DDL pages (the current row, all rows). Rows come from the explorer's connection of
// the database, read in the window's own transaction; every change runs through RunDDL. A window with
// pending rows asks before it closes, and nothing it does on activation touches them.
class TfrmWorkList : public QWidget {
    Q_OBJECT
public:
    // What the window names its pieces and says; most windows share the defaults.
    struct Names {
        QString form;         // object name and form section ("frmGeradoresWnd")
        QString caption;      // default caption ("Geradores")
        QString kind;         // the explorer category the window changes
        QString gridTab;      // caption of the grid page
        QString saveCaption;  // caption of the save's DDL dialog
        QString dropKeywords; // what drops a row's object, before its name ("DROP GENERATOR ")
        QString dropCaption;  // caption of the drop's DDL dialog, before the row's name
        QString tabs = QStringLiteral("SpTBXTabControl1"); // the tab control
        QString ddlTab = QStringLiteral("DDL");            // caption of the current row's DDL page
        QString ddlEdit = QStringLiteral("synDDLUnica");   // its SQL text control
        QString allTab = QStringLiteral("Todas as DDL");   // caption of the page of all rows
        QString allEdit = QStringLiteral("SynMemo1");      // its SQL text control
        QString emptyText = QStringLiteral(" ");           // what the grid shows without rows
        QString saveHint = QStringLiteral("Compilar");     // the save button's hint
    };

    ~TfrmWorkList() override;

    const core::TItemKind& record() const { return m_record; }
    WorkListModel* model() const { return m_model; }
    // The current grid row, -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    // Saves every pending row; true when the user committed.
    bool save();
    // Drops the object of a row (a row never saved just goes); true when the row went.
    bool deleteRow(int row);

    QToolButton* SpTBXItem1 = nullptr;
    QTabWidget* tabs = nullptr;
    QTableView* cxGrid1 = nullptr;
    QToolBar* navigator = nullptr;
    widgets::SqlTextEdit* ddlEdit = nullptr;
    widgets::SqlTextEdit* allEdit = nullptr;

protected:
    TfrmWorkList(const core::TItemKind& selected, WorkListModel* model, Names names, QWidget* parent);

    // The commands of a work-list window kind: "Open:<kind>" adds the node's object to the database's
    // window, "New:<kind>" starts a new row there.
    template <class Window>
    static std::vector<shell::WindowEntry> entries(const QString& kind, const QString& title,
                                                   const QString& form, void (Window::*add)(const QString&),
                                                   void (Window::*addNew)()) {
        shell::WindowEntry open;
        open.command = QStringLiteral("Open:") + kind;
        open.scope = shell::WindowScope::Database;
        open.title = title;
        open.formSection = form;
        open.needs = shell::WindowEntry::Needs::Object;
        open.create = [](const shell::OpenRequest& request) { return new Window(*request.record); };
        open.present = [add](QWidget* w, const shell::OpenRequest& request) {
            (static_cast<Window*>(w)->*add)(request.record->ObjectName);
        };
        shell::WindowEntry create = open;
        create.command = QStringLiteral("New:") + kind;
        create.needs = shell::WindowEntry::Needs::Record;
        create.present = [addNew](QWidget* w, const shell::OpenRequest&) {
            (static_cast<Window*>(w)->*addNew)();
        };
        return {open, create};
    }

    // Adds a page after the grid (before the DDL pages, which finishUi adds).
    void addPage(QWidget* page, const QString& caption);
    // Adds the DDL pages, translates the window and shows the grid page. The constructor of each window
    // calls it last.
    void finishUi();
    // The grid column an editor of its own edits: a drop-down list, a multi-line text, an integer text.
    void setChoiceColumn(int column, const QStringList& items);
    void setMemoColumn(int column);
    void setIntegerTextColumn(int column);
    // Gives the grid columns their widths: the ones listed as given, the others as wide as their
    // captions; no column is narrower than its caption. Called after finishUi (translated captions).
    void setColumnWidths(const std::vector<std::pair<int, int>>& widths);

    // The window's transaction on the explorer's connection of the database (started on demand).
    fb::Transaction& transaction();
    // Runs a read (or any server work); a server error is shown and false returned.
    bool guarded(const std::function<void()>& work);
    // RunDDL on the window's connection values.
    bool runDdl(const QString& text, const QString& caption);
    // Tells the explorer that the window's category changed.
    void categoryChanged();
    // Asks before running a script that drops objects in use; true to go on.
    bool confirmDrops(const QString& subject, int dependedOnType, const QStringList& names);

    // What differs per window.
    // Before the script is built (refusals, warnings); false stops the save.
    virtual bool prepareSave() { return true; }
    virtual QString saveScript() const = 0;
    // After a committed save: the rows become unchanged.
    virtual void afterSave() = 0;
    // The navigator's insert: a new row of the kind.
    virtual void insertRow() = 0;
    // The current row changed (the exceptions window fills its message page).
    virtual void currentRowChanged(int row);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Writes the value of an open cell editor into its row.
    void commitEditor();

private:
    void buildUi();
    QWidget* buildGridPage();
    void updateCommands();
    void showDdlPage();
    void moveTo(int row);

    core::TItemKind m_record;
    WorkListModel* m_model;
    Names m_names;
    std::unique_ptr<fb::Transaction> m_transaction;
    QLabel* m_emptyText = nullptr;
    QWidget* m_ddlPage = nullptr;
    QWidget* m_allPage = nullptr;
    QStringList m_objectNames;
    bool m_namesRead = false;
};

} // namespace qm::objects
