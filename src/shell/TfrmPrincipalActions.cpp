// The explorer's object actions: the category context menus, their relabelling, the DROP commands and
// the refresh items.
#include "shell/TfrmPrincipal.h"

#include "ddl/TfrmExecuteScript.h"
#include "shell/ObjectActions.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace qm::shell {

void TfrmPrincipal::createCategoryMenus() {
    for (const core::ObjectKind& m : core::objectKinds()) {
        auto* menu = new QMenu(this);
        menu->setObjectName(m.menu);
        // The creation item opens what the main menu's creation item of the category opens.
        menu->addAction(makeAction(m.newItem, m.newText, {}, {}, m.newCommand()));
        menu->addAction(makeAction(m.editItem, m.editText, {}, {}, m.editCommand));
        QAction* drop = makeAction(m.deleteItem, m.deleteText);
        connect(drop, &QAction::triggered, this, &TfrmPrincipal::dropSelectedObject);
        menu->addAction(drop);
        menu->addSeparator();
        QAction* refresh = makeAction(m.refreshItem, QStringLiteral("Atualizar"));
        connect(refresh, &QAction::triggered, this, &TfrmPrincipal::refreshSelectedCategory);
        menu->addAction(refresh);
        m_categoryMenus.insert(m.text, menu);
    }
}

void TfrmPrincipal::prepareCategoryMenu(const TItemKind& r) {
    const core::ObjectKind* m = core::findObjectKind(r.Kind);
    if (!m)
        return;
    const bool onObject = r.isObject();
    const QString tail = onObject ? r.ObjectName : QStringLiteral("...");
    QAction* edit = action(m->editItem);
    QAction* drop = action(m->deleteItem);
    edit->setText(editPrefix(*m) + tail);
    drop->setText(deletePrefix(*m) + tail);
    // The edit item also needs its window; the creation item follows the main menu's rule.
    setEnabled({m->editItem}, onObject);
    drop->setEnabled(onObject);
    action(m->refreshItem)->setEnabled(!onObject);
    setEnabled({m->newItem}, true);
}

void TfrmPrincipal::showCategoryMenu(const TItemKind& r, const QPoint& globalPos) {
    prepareCategoryMenu(r);
    if (QMenu* menu = m_categoryMenus.value(r.Kind))
        menu->popup(globalPos);
}

void TfrmPrincipal::dropSelectedObject() {
    const TItemKind* selected = selectedRecord();
    if (!selected || !selected->isObject())
        return;
    // The node goes away with the refresh: work on a copy.
    const TItemKind r = *selected;
    const DropCommand drop = dropCommand(r.Kind, r.ObjectName);
    if (drop.statement.isEmpty())
        return;
    ddl::RunDDL(r.DatabaseName, r.UserName, r.Password, r.ServerName, drop.statement, drop.captionSuffix,
                r.Database ? r.Database->LibraryName() : QString(), true);
    RefreshCategory(r.Kind, r.databaseId());
}

void TfrmPrincipal::refreshSelectedCategory() {
    QTreeWidgetItem* item = m_tree->currentItem();
    const TItemKind* r = record(item);
    if (!r || !r->isCategory())
        return;
    if (RefillCategoryNode(item))
        item->setExpanded(true);
}

} // namespace qm::shell
