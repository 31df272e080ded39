// Child windows of the main window: the MDI area, the window list and the window bar.
#include "shell/TfrmPrincipal.h"

#include "core/Language.h"
#include "shell/ChildPlacement.h"
#include "shell/TfrmRegistrarBase.h"
#include "shell/WindowHost.h"
#include "widgets/Icons.h"
#include "widgets/TWBButton.h"
#include "widgets/TranslateForm.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace qm::shell {

namespace {

// A dynamic property on each child form holds its handle; handleOf reads it, and a form without it
// reads as 0.
const char* const HandleProperty = "qmWindowHandle";

// What windows reach of the main window.
class PrincipalHost : public WindowHost {
public:
    explicit PrincipalHost(TfrmPrincipal* main) : WindowHost(main), m_main(main) {}

    // A negative image index stands for the generic window image.
    void addChild(QWidget* form, const ChildWindow& child) override {
        m_main->OpenChildWindow(form, child.buttonText,
                                child.imageIndex < 0 ? widgets::icons::WindowImage : child.imageIndex,
                                child.databaseId, child.withButton);
    }
    QList<QWidget*> childWindows() const override { return m_main->childWindows(); }
    void activate(QWidget* form) override { m_main->activateForm(form); }
    const TItemKind* selectedRecord() const override { return m_main->selectedRecord(); }
    // Returns false on an empty tree. Otherwise it selects the first top-level item when nothing
    // is selected, and reports whether a record is selected afterwards.
    bool selectFirstWhenNoneSelected() override {
        QTreeWidget* tree = m_main->tree();
        if (tree->topLevelItemCount() == 0)
            return false;
        if (!m_main->selectedRecord())
            tree->setCurrentItem(tree->topLevelItem(0));
        return m_main->selectedRecord() != nullptr;
    }
    QWidget* dialogParent() const override { return m_main; }

    // Refuses when no database node has the record's serial, when that node has children, or when
    // another node already uses the connection name. Otherwise it writes the record and caption to
    // the node and saves. reason is filled only when it is given, and is set empty when saving
    // fails.
    bool updateRegistration(const TItemKind& record, QString* reason) override {
        auto refuse = [reason](const QString& text) {
            if (reason)
                *reason = text;
            return false;
        };
        TExplorerNode* node = nullptr;
        // With several matches, the last one in databaseNodes order is kept.
        for (TExplorerNode* n : m_main->databaseNodes())
            if (n->record.isDatabase() && n->record.DatabaseSerial == record.databaseId())
                node = n;
        if (!node)
            return refuse(QStringLiteral("A base de dados não está mais registrada."));
        if (node->childCount() > 0)
            return refuse(QStringLiteral("A base de dados está conectada."));
        // Two registrations under one name would share one section of the file.
        const QString& name = record.ConnectionName;
        // Compared case-insensitively with both the other nodes' object name and caption, so
        // "vendas" is refused when a node reads "VENDAS". The node being edited is skipped, so
        // keeping its own name passes.
        for (TExplorerNode* n : m_main->databaseNodes())
            if (n != node && (n->record.ObjectName.compare(name, Qt::CaseInsensitive) == 0 ||
                              n->text(0).compare(name, Qt::CaseInsensitive) == 0))
                return refuse(
                    QStringLiteral("Já existe uma base de dados registrada com o nome de conexão \"%1\". "
                                   "Escolha outro nome.")
                        .arg(name));
        const TItemKind old = node->record;
        const QString oldCaption = node->text(0);
        node->record = record;
        node->setText(0, record.ConnectionName);
        // The node is changed first and then saved, and on failure both the record and the caption
        // are restored.
        if (!m_main->SaveRegisteredDatabases()) {
            // The file keeps the old values, and so does the node (the reason has been shown).
            node->record = old;
            node->setText(0, oldCaption);
            return refuse({});
        }
        m_main->UpdateStatusBar();
        return true;
    }
    // Prefills the path and a name derived from it, then sets the server by finding the dialog's
    // line edit by its object name. The dialog's result is not read here, since registering
    // happens inside the dialog.
    void registerDatabase(const QString& serverName, const QString& databasePath) override {
        TfrmRegistrarBase dialog(m_main, databasePath, TfrmRegistrarBase::connectionNameFor(databasePath));
        if (auto* server = dialog.findChild<QLineEdit*>(QStringLiteral("edtServer")))
            server->setText(serverName);
        dialog.exec();
    }

private:
    TfrmPrincipal* m_main;
};

} // namespace

// Each call makes a new host bound to this window.
WindowHost* TfrmPrincipal::makeHost() {
    return new PrincipalHost(this);
}

// A null form gives 0.
int TfrmPrincipal::handleOf(const QWidget* form) {
    return form ? form->property(HandleProperty).toInt() : 0;
}

// Sub-windows without a widget are skipped, and the order follows the MDI area's list.
QList<QWidget*> TfrmPrincipal::childWindows() const {
    QList<QWidget*> list;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget())
            list << sub->widget();
    return list;
}

// Gives the form a new handle and sets delete-on-close on both the form and its sub-window. It
// then places the window, records it against its database, optionally adds a bar button, and
// returns the handle.
int TfrmPrincipal::OpenChildWindow(QWidget* form, const QString& buttonCaption, int imageIndex,
                                   int32_t databaseId, bool withButton) {
    const int handle = m_nextHandle++;
    form->setProperty(HandleProperty, handle);
    form->setAttribute(Qt::WA_DeleteOnClose);
    ApplyGridLook(form);
    QMdiSubWindow* sub = m_mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(nodeIcon(imageIndex));
    // A window opens at its preferred size, at least a useful working size, within the area, as the
    // next step of a cascade: its title and tool bar are never under another window or off the area.
    const QSize area = m_mdi->viewport()->size();
    // A size hint of 500x300 becomes 640x420, and then 648x452 once 8 and 32 pixels are added.
    const QSize wanted = form->sizeHint().expandedTo(QSize(640, 420)) + QSize(8, 32);
    // addSubWindow has already run, so subtracting 1 counts only the windows opened before this
    // one.
    const int before = int(m_mdi->subWindowList().size()) - 1;
    sub->setGeometry(
        placeChildWindow(area, wanted, before, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4));
    // Entries read "handle,databaseId", such as "7,3"; CloseDatabaseWindows parses them.
    ChildWindowList << QString::number(handle) + u',' + QString::number(databaseId);
    if (withButton)
        AddWindowButton(buttonCaption, imageIndex, databaseId, form);
    // Keyed by handle rather than by pointer, since the form is being destroyed when this runs.
    connect(form, &QObject::destroyed, this, [this, handle] { RemoveWindowButton(handle); });
    form->show();
    return handle;
}

// The bar is shown again only if the toggle action is checked. Every button after the first is
// preceded by a separator tagged with the database id. The new button is clicked at once so that
// it becomes the current one.
void TfrmPrincipal::AddWindowButton(const QString& caption, int imageIndex, int32_t databaseId,
                                    QWidget* form) {
    if (m_windowBar->isHidden() && action(QStringLiteral("SpTBXItem25"))->isChecked())
        m_windowBar->show();
    if (!m_windowBar->actions().isEmpty())
        m_windowBar->addAction(widgets::makeWindowBarSeparator(databaseId, m_windowBar));
    auto* button =
        new widgets::TWBButton(nodeIcon(imageIndex), caption, form, databaseId, handleOf(form), m_windowBar);
    m_windowGroup->addAction(button);
    connect(button, &widgets::TWBButton::activateForm, this, &TfrmPrincipal::activateForm);
    m_windowBar->addAction(button);
    button->click();
}

void TfrmPrincipal::activateForm(QWidget* form) {
    if (!form)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    // A window that is closing has left the area already.
    if (sub && m_mdi->subWindowList().contains(sub)) {
        if (sub->isMinimized())
            sub->showNormal();
        m_mdi->setActiveSubWindow(sub);
    }
}

// The bar holds B0, S, B1, S, B2 as AddWindowButton lays it out. Removing B1 at index 2 leaves B0,
// S, S, B2, then drops the separator at 1 and clicks B0 at 0. Removing B0 drops the separator now
// at 0 and clicks B1. Removing B2 at 4 drops the separator at 3 and clicks B1 at 2.
void TfrmPrincipal::RemoveWindowButton(int windowHandle) {
    auto items = [this] { return m_windowBar->actions(); };
    auto remove = [this](QAction* a) {
        if (a == SelectedWindowButton)
            SelectedWindowButton = nullptr;
        m_windowBar->removeAction(a);
        a->deleteLater();
    };
    auto clickAt = [&](qsizetype i) {
        const auto list = items();
        if (i >= 0 && i < list.size())
            if (auto* b = qobject_cast<widgets::TWBButton*>(list[i]))
                b->click();
    };
    QList<QAction*> list = items();
    qsizetype i = -1;
    for (qsizetype k = 0; k < list.size(); ++k)
        if (!list[k]->isSeparator() && widgets::windowBarTag(list[k]) == windowHandle) {
            i = k;
            break;
        }
    if (i >= 0) {
        remove(list[i]);
        // The list is re-read after every removal, because the indexes shift.
        list = items();
        if (list.size() > 1 && i >= 2)
            remove(list[i - 1]);
        list = items();
        if (!list.isEmpty()) {
            if (i < list.size() && list[i]->isSeparator()) {
                remove(list[i]);
                list = items();
                if (i < list.size() && qobject_cast<widgets::TWBButton*>(list[i]))
                    clickAt(i);
            }
            if (i >= 2)
                clickAt(i - 2);
        }
    }
    if (items().isEmpty())
        m_windowBar->hide();
}

// Matches titles exactly and case-sensitively, and the first such window wins.
QWidget* TfrmPrincipal::FindChildWindow(const QString& caption) const {
    for (QWidget* w : childWindows())
        if (w->windowTitle() == caption)
            return w;
    return nullptr;
}

// Closes every window recorded for the database, then removes that database's buttons and tagged
// separators. It strips any separators left at the front, clicks the last remaining button, and
// hides an empty bar.
void TfrmPrincipal::CloseDatabaseWindows(int32_t databaseId) {
    for (const QString& entry : ChildWindowList) {
        const int handle = entry.section(u',', 0, 0).toInt();
        // section from index 1 takes everything after the first comma.
        const int32_t id = entry.section(u',', 1).toInt();
        if (id != databaseId)
            continue;
        for (QWidget* w : childWindows())
            if (handleOf(w) == handle) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                    sub->close();
                else
                    w->close();
                break;
            }
    }
    auto remove = [this](QAction* a) {
        if (a == SelectedWindowButton)
            SelectedWindowButton = nullptr;
        m_windowBar->removeAction(a);
        a->deleteLater();
    };
    // actions() returns a copy, so removing actions inside the loop does not disturb the
    // iteration.
    for (QAction* a : m_windowBar->actions()) {
        auto* b = qobject_cast<widgets::TWBButton*>(a);
        if ((b && b->DatabaseId() == databaseId) ||
            (a->isSeparator() && widgets::windowBarTag(a) == databaseId))
            remove(a);
    }
    // Removing the first database's group can leave a separator at the front.
    while (!m_windowBar->actions().isEmpty() && m_windowBar->actions().constFirst()->isSeparator())
        remove(m_windowBar->actions().constFirst());
    const auto rest = m_windowBar->actions();
    for (qsizetype k = rest.size() - 1; k >= 0; --k)
        if (auto* b = qobject_cast<widgets::TWBButton*>(rest[k])) {
            b->click();
            break;
        }
    if (m_windowBar->actions().isEmpty())
        m_windowBar->hide();
}

void TfrmPrincipal::closeAllChildWindows() {
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        sub->close();
}

// Only a point over a window button opens the menu. The button is kept as SelectedWindowButton for
// the menu's commands, and the menu's item takes its text and icon.
void TfrmPrincipal::windowBarMenu(const QPoint& pos) {
    auto* button = qobject_cast<widgets::TWBButton*>(m_windowBar->actionAt(pos));
    if (!button)
        return;
    SelectedWindowButton = button;
    QAction* selected = action(QStringLiteral("spSelectedItem"));
    selected->setText(button->text());
    selected->setIcon(button->icon());
    m_windowMenu->popup(m_windowBar->mapToGlobal(pos));
}

} // namespace qm::shell
