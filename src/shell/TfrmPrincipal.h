#pragma once

#include "shell/RegisteredDatabases.h"
#include "shell/StartupSettings.h"
#include "shell/TItemKind.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTreeWidgetItem>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace fb {
class Attachment;
}

namespace qm {

namespace sqltools {
class TfrmSQLEditor;
class TfrmScriptExecute;
struct ScriptConnection;
} // namespace sqltools

class TWBButton;
struct ExplorerCategory;

// A node of the explorer tree with its connection record.
class TExplorerNode : public QTreeWidgetItem {
public:
    explicit TExplorerNode(TItemKind record) : record(std::move(record)) {}
    TItemKind record;
};

// The main window: the explorer tree docked at the left, child windows in the MDI area, the window bar
// with one button per child window, menus, tool bars and the status bar.
class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Creates the main window: reads "Config.ini" of the program home (first-run language choice),
    // opens the language files and translates itself. systemLanguageId is the user's language
    // identifier (pt_BR 1046); -1 takes it from the locale.
    explicit TfrmPrincipal(int languageId = -1, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    static TfrmPrincipal* instance();

    // --- window openers -----------------------------------------------------------------------------
    // Windows of later parts plug in here, keyed by command: "CreateDatabase", "New:<category text>"
    // (e.g. "New:Tabelas"), "Open:<category text>" (double-click on an object node), "SQLEditor",
    // "QueryBuilder", "ScriptExecutor", "DatabaseComparer", "Backup", "Restore", "Options", "About",
    // "GrantManager", "DatabaseInfo". Menu items of a command stay disabled until its opener exists.
    using Opener = std::function<void(TfrmPrincipal& main, const TItemKind* selected)>;
    static void registerOpener(const QString& command, Opener opener);
    static bool hasOpener(const QString& command);
    // Runs the opener of a command for the selected node; false when none is registered.
    bool runOpener(const QString& command);

    // Windows of later parts register here with one call each; the shell composes the caption, reuses
    // an open window of exactly that caption, enters the window in the window list and gives it its
    // window-bar button. A factory builds the window for a node's record (it reads what it needs from
    // the record: connection values, object name, database identifier).
    using WindowFactory = std::function<QWidget*(const TItemKind& record)>;
    // An object window (table, view, procedure, trigger): "Open:<category>", used by the double-click,
    // Enter on a table and the category menu's edit item.
    static void registerObjectWindow(const QString& categoryText, const QString& portugueseTitle,
                                     const QString& formSection, WindowFactory create);
    // A per-database window (generators, domains, indexes, exceptions, UDFs): "Open:<category>" tells
    // it to show the node's object, "New:<category>" to start a new one. For generators also
    // "Edit:Geradores" (the category menu's edit item).
    struct DatabaseWindow {
        QString categoryText;
        QString portugueseTitle;
        QString formSection;
        WindowFactory create;
        std::function<void(QWidget* window, const QString& objectName)> showObject;
        std::function<void(QWidget* window)> startNew;
    };
    static void registerDatabaseWindow(DatabaseWindow window);
    // The grant manager: opens only for a node with a server version (message 1 otherwise).
    static void registerGrantManager(WindowFactory create);
    // A creation window ("New:<category>"): always a new window with the fixed button text; an empty
    // button text opens the window modal, without a button.
    static void registerCreationWindow(const QString& categoryText, const QString& buttonText,
                                       WindowFactory create);

    // A tool window ("QueryBuilder"): always a new window, the tool caption, the title on its button.
    static void registerToolWindow(const QString& command, const QString& portugueseTitle,
                                   const QString& formSection, WindowFactory create);
    // Modal dialogs: "DatabaseInfo" runs only with a node selected; "Backup" only when the tree has
    // nodes, selecting the first one when none is selected.
    using DialogRunner = std::function<void(TfrmPrincipal& main, const TItemKind& record)>;
    static void registerDatabaseInfo(DialogRunner run);
    static void registerBackup(DialogRunner run);

    // The SQL editor on a node's database (null when it cannot connect; the error has been shown), and
    // the script executor with a script and, optionally, its own target (the comparer's).
    sqltools::TfrmSQLEditor* OpenSqlEditor(const TItemKind& record);
    sqltools::TfrmScriptExecute* OpenScriptExecutor(const QString& script = {},
                                                    const sqltools::ScriptConnection* target = nullptr);

    // The common steps of those openers, also usable directly.
    QWidget* OpenObjectWindow(const TItemKind& record, const QString& portugueseTitle,
                              const QString& formSection, const WindowFactory& create);
    // Returns the window with the per-database caption, new or found; created tells which.
    QWidget* OpenDatabaseWindow(const TItemKind& record, const QString& caption, const QString& buttonText,
                                const WindowFactory& create, bool* created = nullptr);
    // The window of "Editar Gerador": the most recent generators window still open, else a new one.
    QWidget* lastGeneratorsWindow() const;

    // Routes the message and file hooks of the SQL tools, the DDL dialog and the data grid to Ask and
    // registers the openers of the windows that exist. Run once at start (the constructor does).
    static void InstallToolWiring();

    // --- explorer ------------------------------------------------------------------------------------
    QTreeWidget* tree() const { return m_tree; }
    TExplorerNode* selectedNode() const;
    TItemKind* selectedRecord() const;
    static TItemKind* record(QTreeWidgetItem* item);
    QList<TExplorerNode*> databaseNodes() const;
    TExplorerNode* databaseNodeOf(QTreeWidgetItem* item) const;

    TExplorerNode* AddDatabaseNode(const TItemKind& record);
    void LoadRegisteredDatabases();
    bool SaveRegisteredDatabases();
    void UnregisterDatabase();
    // True when a database with that connection name (any letter case) is registered.
    bool isConnectionNameTaken(const QString& connectionName) const;

    void ConnectDatabase();
    void DisconnectDatabase();
    void ReconnectDatabase();
    void RefreshCategory(const QString& categoryText, int32_t databaseId);
    // Re-reads one category node in place (its children, caption, icon and bold state) from the database
    // of its record. False when the listing failed (the error has been shown).
    bool RefillCategoryNode(QTreeWidgetItem* categoryNode);
    // Opens a listing connection; on failure shows the server's message (title "Erro") and returns none.
    std::optional<fb::Attachment> OpenListingConnection(const QString& connectionName,
                                                        const QString& databasePath,
                                                        const QString& serverName, const QString& userName,
                                                        const QString& password,
                                                        const QString& clientLibrary);
    void OpenDatabaseFromCommandLine(const QString& path);
    // Register dialog, modal; the fields preset when given.
    void RegisterDatabase(const QString& databasePath = {}, const QString& connectionName = {});

    // --- child windows -------------------------------------------------------------------------------
    // Shows a new child window in the MDI area (deleted when closed, given the grid look), enters it in
    // ChildWindowList with its database identifier and gives it a window-bar button with the caption and
    // picture (icons::node index); the button goes when the window is destroyed. The window translates
    // itself (TranslateForm) when it is created. Returns the window's handle.
    // withButton false: the window gets no window-bar button.
    int OpenChildWindow(QWidget* form, const QString& buttonCaption, int imageIndex, int32_t databaseId,
                        bool withButton = true);
    static int handleOf(const QWidget* form);
    void AddWindowButton(const QString& caption, int imageIndex, int32_t databaseId, QWidget* form);
    void RemoveWindowButton(int windowHandle);
    QWidget* FindChildWindow(const QString& caption) const;
    void CloseDatabaseWindows(int32_t databaseId);
    QList<QWidget*> childWindows() const;
    QStringList ChildWindowList;
    QToolBar* windowBar() const { return m_windowBar; }
    QMdiArea* mdiArea() const { return m_mdi; }
    TWBButton* SelectedWindowButton = nullptr;

    void UpdateCommandStates();
    void UpdateStatusBar();
    void ApplyGridLook(QWidget* window) const;

    const StartupSettings& settings() const { return m_settings; }
    QString GridSkin() const { return m_settings.GridSkin; }
    QString QuickFilter() const { return m_settings.QuickFilter; }
    bool Closing = false;

    // The icons of the explorer levels and windows.
    static QIcon nodeIcon(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createExplorer();
    void createStatusBar();
    void createWindowMenu();
    void createThemes();
    QAction* makeAction(const QString& name, const QString& text, const QString& icon = {},
                        const QKeySequence& shortcut = {}, const QString& command = {});

public:
    QAction* action(const QString& name) const;
    QMenu* categoryMenu(const QString& categoryText) const { return m_categoryMenus.value(categoryText); }

private:
    void setEnabled(const QStringList& names, bool on);
    void fillDatabaseNode(TExplorerNode* db);
    void fillCategory(QTreeWidgetItem* categoryNode, const ExplorerCategory& category,
                      const QStringList& names, const TItemKind& owner);
    fb::Attachment* listingFor(const TItemKind& record);
    void applyFilter(const QString& text);
    void setSingleSelection();
    void treeDoubleClicked(QTreeWidgetItem* item);
    void createCategoryMenus();
    void showCategoryMenu(const TItemKind& record, const QPoint& globalPos);
    void prepareCategoryMenu(const TItemKind& record);
    void dropSelectedObject();
    void refreshSelectedCategory();
    void windowBarMenu(const QPoint& pos);
    void activateForm(QWidget* form);
    void closeAllChildWindows();
    QString categoryText(const ExplorerCategory& category) const;

    StartupSettings m_settings;
    RegisteredDatabasesFile m_registrations; // merges with what other instances write
    QMdiArea* m_mdi = nullptr;
    QDockWidget* m_explorerPanel = nullptr;
    QLineEdit* m_filter = nullptr;
    QTreeWidget* m_tree = nullptr;
    QToolBar* m_toolbarDb = nullptr;
    QToolBar* m_toolbarTools = nullptr;
    QToolBar* m_toolbarUsers = nullptr;
    QToolBar* m_windowBar = nullptr;
    QActionGroup* m_windowGroup = nullptr;
    QLabel* m_status[3] = {};
    QMenu* m_windowMenu = nullptr;
    QMenu* m_dbPopup = nullptr;
    QHash<QString, QMenu*> m_categoryMenus; // by category text
    QList<QPointer<QWidget>> m_generatorWindows;
    QActionGroup* m_themes = nullptr;
    QHash<QString, QAction*> m_actions;
    // Listing connections by database serial, opened at connect.
    std::map<int32_t, std::unique_ptr<fb::Attachment>> m_listings;
    int m_nextHandle = 1;
};

} // namespace qm
