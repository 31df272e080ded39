#pragma once

#include "core/ConnectionValues.h"
#include "shell/WindowRegistry.h"
#include "sqltools/ScriptExecutor.h"

#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace qm::core {
class BackgroundRunner;
}
namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::sqltools {

class TFindText;
class TReplaceText;

// The script executor: one SQL script in a text control, run against one database statement by
// statement (each committed by the script engine), every reported error listed under "Resultados".
// It opens a connection of its own when shown: to the database of the explorer's selected node, then
// (when the opener handed one) to the handed database, which wins. The main window shows it in a
// sub-window that is freed when it closes.
class TfrmScriptExecute : public QWidget {
    Q_OBJECT
public:
    explicit TfrmScriptExecute(QWidget* parent = nullptr);
    ~TfrmScriptExecute() override;

    // Opened with a ready script (data export, comparer).
    void setScript(const QString& text);
    // Opened by the comparer: the script and its target, connected at once.
    void openWithTarget(const QString& text, const core::ConnectionValues& target);
    // A banner above the script when its verification on a copy of the target found problems
    // (details: what it found); an empty text hides it.
    void setVerificationWarning(const QString& details);

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    ScriptExecutor& executor() { return m_executor; }
    bool errorFlag() const { return m_errorFlag; }
    // A run works on a thread of its own; the window stays usable (stop, close) meanwhile.
    bool isRunning() const;

    widgets::SqlTextEdit* synSQL;
    QToolBar* SpTBXToolbar1;
    QAction* SpTBXItem1;    // run (F9)
    QAction* SpTBXItemStop; // stop a run before its next statement
    QProgressBar* pbProgress;
    QFrame* pnlVerifyWarning; // the banner of a script that failed its verification
    QLabel* lblVerifyWarning;
    QLabel* lblVerifyDetails;
    QAction* mnuOpen;
    QAction* mnuSave;
    QAction* mnuCut;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QAction* mnuSelectAll;
    QAction* mnuFind;
    QAction* mnuReplace;
    QAction* mnuGoto;
    TFindText* FindText1;       // the SQL editor's search dialog, on the script
    TReplaceText* ReplaceText1; // and its replace dialog
    QMenu* subEdit;
    QMenu* SpTBXPopupMenu1;
    QAction* mnuOpenpp;
    QAction* mnuSavepp;
    QAction* mnuCutpp;
    QAction* mnuCopypp;
    QAction* mnuPastepp;
    QAction* mnuSelectAllpp;
    QAction* mnuFindpp;
    QAction* mnuReplacepp;
    QAction* mnuGotopp;
    QTabWidget* pgResults;
    QTableView* cxGrid1;
    QStandardItemModel* jvScript; // LINHA, SCRIPT, STATUS, MESSAGE

    void SpTBXItem1Click(); // run the script
    void mnuOpenClick();
    void mnuSaveClick();
    void mnuFindClick();
    void mnuReplaceClick();
    void mnuGotoClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void connectTo(const core::ConnectionValues& connection);
    void sqlExecScriptErrorMessage(const ScriptError& error);
    void finishRun();
    void updateCommands();
    void cxGrid1DblClick();
    QAction* command(const QString& name, const QString& text, const QKeySequence& shortcut);

    core::BackgroundRunner* m_runner;
    ScriptExecutor m_executor;
    std::optional<core::ConnectionValues> m_handed;
    bool m_errorFlag = false;
    bool m_shown = false;
    QString m_caption; // the window's caption in the current language
    bool m_closeAfterRun = false;
    int m_runLineOffset = 0; // line of the selection's start, for the error rows
    QString m_fileCharset;   // the set the opened file was read in, and is saved in (empty: UTF-8)
};

} // namespace qm::sqltools
