#pragma once

#include "core/TItemKind.h"
#include "objects/GrantMatrix.h"
#include "objects/UserAdmin.h"
#include "shell/WindowRegistry.h"

#include <QModelIndex>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QTableView;
class QToolBar;
class QToolButton;

namespace fb {
class Transaction;
}
namespace qm::core {
class BackgroundRunner;
class JobContext;
} // namespace qm::core
namespace qm::widgets {
class BusyCursor;
}

namespace qm::objects {

// The grant manager: the privileges of one grantee (a user, role, view, trigger, procedure, function or
// package) on the tables, views, procedures, functions and packages of a database, as a matrix. Cells
// and the tool bar grant and revoke at once, in the window's own transaction on the explorer's
// connection, committed when another grantee is chosen and when the window closes. The server's users
// are listed from SEC$USERS and managed with CREATE/ALTER/DROP USER through the DDL dialog. Server work
// runs in the background; the grid always shows what the database holds after each operation.
class TfrmGrantManager : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGrantManager(const core::TItemKind& selected, QWidget* parent = nullptr);
    ~TfrmGrantManager() override;

    // The "GrantManager" command, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    GrantMatrix* matrix() const { return m_matrix; }
    GranteeKind granteeKind() const;
    // The selected grantee, empty when none.
    QString grantee() const;
    // Whether statements ran since the last commit.
    bool pendingCommit() const { return m_pending; }
    bool isBusy() const;
    // Waits until the server work under way (and what it starts) is done; false on time-out.
    bool waitIdle(int msecs = 60000);

    // The handlers of the controls.
    void cbGrantsToChange();
    void lstViewSelectItem();
    void spFilterObjChange();
    void cellClick(const QModelIndex& index);
    void cellDblClick(const QModelIndex& index);
    void TogglePrivilege();
    void LoadPrivileges();
    // The tool-bar operations: a column (last clicked cell), the current row, or everything shown.
    void grantColumn(GrantAction action);
    void grantRow(GrantAction action);
    void grantAll(GrantAction action);
    // Users.
    void newUser();
    void changePassword();
    void dropUser();
    void grantRoleToUser();

    QComboBox* cbGrantsTo = nullptr;
    QListWidget* lstView = nullptr;
    QComboBox* spFilterObj = nullptr;
    QTableView* cxGrid1 = nullptr;
    QToolBar* tbPrivileges = nullptr;
    QMenu* ppUsers = nullptr;
    QProgressBar* pbProgress = nullptr;
    QToolButton* btnStop = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildLeftPanel();
    QWidget* buildRightPanel();
    QAction* addOperation(const char* name, const QString& hint, const QIcon& icon,
                          const std::function<void()>& run);
    QAction* addUserAction(const char* name, const QString& text, const std::function<void()>& run);
    void FormShow();
    void fillGrantees(const QString& select = {});
    // Runs work on the window's transaction in the background; done follows on this thread.
    void startJob(std::function<void(core::JobContext&)> work, std::function<void(const QString& error)> done,
                  bool withProgress = false);
    void setBusy(bool busy, bool withProgress);
    // Runs the statements of a plan for the current grantee, then reads back what the grantee holds.
    void runPlan(const GrantPlan& plan);
    void updateUserActions();
    bool endTransaction();
    // The rights of the connected user over the server's users; false (and the reason shown) when they
    // cannot be read.
    bool readRights(UserAdmin::Rights& rights);
    // True when the rights allow creating and dropping users; else says why.
    bool mayManageUsers(const UserAdmin::Rights& rights);
    bool runUserDdl(const QString& text, const QString& shown, const QString& caption);
    QString text(const char* key, const QString& portuguese) const;

    core::TItemKind m_selected;
    std::unique_ptr<fb::Transaction> m_transaction;
    core::BackgroundRunner* m_runner = nullptr;
    std::unique_ptr<widgets::BusyCursor> m_busyCursor;
    GrantMatrix* m_matrix = nullptr;
    QList<QAction*> m_operations;
    QList<QAction*> m_userActions;
    QWidget* m_left = nullptr;
    QWidget* m_userPanel = nullptr;
    QLabel* m_progressText = nullptr;
    QModelIndex m_lastClicked;
    int m_lastColumn = -1;
    bool m_pending = false;
    bool m_shown = false;
};

} // namespace qm::objects
