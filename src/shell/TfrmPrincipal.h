#pragma once

#include "core/ObjectKinds.h"
#include "core/RegisteredDatabases.h"
#include "core/TItemKind.h"
#include "shell/StartupSettings.h"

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

namespace qm::widgets {
class TWBButton;
}

namespace qm::shell {

class WindowHost;
using core::TItemKind;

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

    // The host windows reach the program through; the window registry opens windows on it.
    WindowHost* host() const { return m_host; }
    // Runs the registered opener of a command for the selected node; false when none is registered.
    bool runOpener(const QString& command);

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
                                                        const core::ConnectionValues& values);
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
    // Finds the open window with exactly that caption.
    static int handleOf(const QWidget* form);
    void AddWindowButton(const QString& caption, int imageIndex, int32_t databaseId, QWidget* form);
    void RemoveWindowButton(int windowHandle);
    QWidget* FindChildWindow(const QString& caption) const;
    void activateForm(QWidget* form);
    void CloseDatabaseWindows(int32_t databaseId);
    QList<QWidget*> childWindows() const;
    QStringList ChildWindowList;
    QToolBar* windowBar() const { return m_windowBar; }
    QMdiArea* mdiArea() const { return m_mdi; }
    widgets::TWBButton* SelectedWindowButton = nullptr;

    void UpdateCommandStates();
    void UpdateStatusBar();
    void ApplyGridLook(QWidget* window) const;

    const StartupSettings& settings() const { return m_settings; }
    QString GridSkin() const { return m_settings.GridSkin; }
    QString QuickFilter() const { return m_settings.QuickFilter; }
    bool Closing = false;
    // Ends the program on a termination signal: the child windows close, the registrations are saved,
    // nothing is asked (a save that fails is said on the standard error).
    void closeForTermination();

    // The icons of the explorer levels and windows.
    static QIcon nodeIcon(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowHost* makeHost();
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
    void fillCategory(QTreeWidgetItem* categoryNode, const core::ObjectKind& category,
                      const QStringList& names, const TItemKind& owner,
                      const QHash<QString, QString>& suffixes = {});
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
    void closeAllChildWindows();
    QString categoryText(const core::ObjectKind& category) const;

    StartupSettings m_settings;
    WindowHost* m_host = nullptr;
    core::RegisteredDatabasesFile m_registrations; // merges with what other instances write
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
    QActionGroup* m_themes = nullptr;
    QHash<QString, QAction*> m_actions;
    // Listing connections by database serial, opened at connect.
    std::map<int32_t, std::unique_ptr<fb::Attachment>> m_listings;
    int m_nextHandle = 1;
};

} // namespace qm::shell
