#pragma once

#include "core/ConnectionValues.h"
#include "shell/WindowRegistry.h"
#include "sqltools/SqlEditorSession.h"
#include "sqltools/SqlHistory.h"
#include "sqltools/TCampos.h"
#include "widgets/SqlTextEdit.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;

namespace qm::core {
class BackgroundRunner;
class GridDataset;
class GridEnvironment;
} // namespace qm::core
namespace qm::widgets {
class DataGrid;
}

namespace qm::sqltools {

class TfrmSQLEditor;
class TFindText;
class TReplaceText;

// An editor page's text control, which keeps its window's editing commands up to date.
class TSynMemoEx : public widgets::SqlTextEdit {
    Q_OBJECT
public:
    explicit TSynMemoEx(TfrmSQLEditor* owner, QWidget* parent = nullptr);
    TfrmSQLEditor* owner() const { return m_owner; }

protected:
    // Ctrl+N adds an editor page wherever the focus is in the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfrmSQLEditor* m_owner;
};

// The check button of one editor page in the editors bar.
class TNewButton : public QToolButton {
    Q_OBJECT
public:
    TNewButton(int number, QWidget* page, QWidget* parent = nullptr);
    int number() const { return m_number; }
    QWidget* page() const { return m_page; }
    TSynMemoEx* editor() const;

    QAction* barAction = nullptr; // the button's place in the bar
    QAction* separator = nullptr; // the separator after it

signals:
    void rightClicked(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_number;
    QWidget* m_page;
};

// The SQL editor: numbered editor pages, statements run one at a time by kind (off the screen's thread,
// with a command that stops them), results in the data grid, the plan, a history, and the window's own
// transaction that only the user commits or rolls back.
class TfrmSQLEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSQLEditor(QWidget* parent = nullptr);
    ~TfrmSQLEditor() override;

    // Opens the database with the values (throws fb::Error), captions the window and starts it.
    void setConnection(const core::ConnectionValues& connection);
    // The same on an attachment already open (the explorer's connection of that database).
    void setConnection(const core::ConnectionValues& connection, const fb::Attachment& attachment);
    // "Editor SQL: alias (server:path)", or without "server:" for a local database.
    static QString captionFor(const core::ConnectionValues& connection);
    // Puts the text into the active editor and runs it, as the query builder does.
    void runSql(const QString& sql);

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    // The settings and messages the result grid reads (filter row and its hint).
    void setGridEnvironment(const core::GridEnvironment* environment);

    SqlEditorSession* session() const { return m_session.get(); }
    TSynMemoEx* activeEditor() const;
    TNewButton* activeButton() const;
    QList<TNewButton*> editorButtons() const;
    bool isRunning() const { return m_running; }
    const QStringList& parameterNames() const { return m_parameterNames; }
    SqlHistory* history() const { return m_history; }
    core::GridDataset* result() const { return m_dataset.get(); }

    // The commands.
    void SpTBXItem1Click(); // Compilar
    void SpTBXItem3Click(); // Gravar Transação
    void SpTBXItem2Click(); // Cancelar Transação
    void spPrepareSQLClick();
    void spCancelRunClick();
    void openFile();
    void saveFile();
    void addEditor();
    void clearEditor();
    void deleteEditor(TNewButton* button);
    void deleteAllEditors();
    void historyStep(bool forward);
    // What a right click on an editor button does: clicks it and shows the editors-bar menu there.
    void editorButtonRightClicked(TNewButton* button, const QPoint& globalPos);
    // Enables the editing commands for the active editor's text, selection and the clipboard.
    void updateEditCommands();

    QToolBar* SpTBXToolbar1;
    QMenu* submnuEdit;
    QMenu* spSQLEditor;
    QMenu* spConsultas;
    QToolBar* spSQLButtons;
    QTabWidget* pgcSQL;
    QWidget* tsEditar;
    QWidget* tsResultados;
    QWidget* tsHistorico;
    QStackedWidget* pages;
    QPlainTextEdit* mmMessages;
    QPlainTextEdit* mmCampos;
    widgets::DataGrid* cxGrid1;
    QTableView* grdHistorico;
    widgets::SqlTextEdit* synHistorico;
    QLabel* lblRunning;
    QProgressBar* pbRunning;
    TFindText* FindText1;
    TReplaceText* ReplaceText1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* makeAction(const char* name, const QString& text, const QKeySequence& shortcut = {});
    void buildCommands();
    void buildPages();
    void start(const core::ConnectionValues& connection, const fb::Attachment& attachment);
    void selectEditor(TNewButton* button);
    // Takes an editor's button, its separator and its page away.
    void removeEditor(TNewButton* button);
    void endTransaction(const QString& caption, const QString& question, bool commit);
    QString statementText() const;
    void setRunning(bool running);
    void classified(const StatementInfo& info, const QString& wholeText);
    void finishRun(const QString& wholeText);
    void showError(const QString& message);
    void showResultsTab(bool visible);
    void showQueryResult(const StatementInfo& info);
    void waitForFirstRows(const QString& wholeText);
    QStringList columnsOf(const QString& table) const;
    // "Exportar Dados": the data export window over the shown result, modal.
    void exportData();
    void stopRunningWork();

    std::unique_ptr<SqlEditorSession> m_session;
    std::unique_ptr<core::GridDataset> m_dataset;
    SqlHistory* m_history;
    QButtonGroup* m_buttons;
    TNewButton* m_rightClicked = nullptr;
    int m_nextEditor = 0;
    QStringList m_objectNames;
    QStringList m_parameterNames;
    bool m_running = false;
    core::BackgroundRunner* m_runner;
    QTimer* m_fetchWatch;
    int m_resultsIndex = 1;
};

} // namespace qm::sqltools
