// The explorer tree of the main window: registered databases, connect and disconnect, the category
// lists, their refresh and the filter box.
#include "shell/TfrmPrincipal.h"

#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "fb/Error.h"
#include "shell/ExplorerCategories.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace qm::shell {

// Every tree item is taken to be a TExplorerNode; a null item, such as when there is no current
// item, gives a null record, so callers must check the result.
TItemKind* TfrmPrincipal::record(QTreeWidgetItem* item) {
    auto* node = static_cast<TExplorerNode*>(item);
    return node ? &node->record : nullptr;
}

TExplorerNode* TfrmPrincipal::selectedNode() const {
    return static_cast<TExplorerNode*>(m_tree->currentItem());
}

TItemKind* TfrmPrincipal::selectedRecord() const {
    return record(m_tree->currentItem());
}

// The top-level items are the database nodes, returned in tree order.
QList<TExplorerNode*> TfrmPrincipal::databaseNodes() const {
    QList<TExplorerNode*> list;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        list << static_cast<TExplorerNode*>(m_tree->topLevelItem(i));
    return list;
}

// Climbs to the top-level ancestor: an object node under a category under a database returns that
// database node, a database node returns itself, and null stays null.
TExplorerNode* TfrmPrincipal::databaseNodeOf(QTreeWidgetItem* item) const {
    while (item && item->parent())
        item = item->parent();
    return static_cast<TExplorerNode*>(item);
}

// The node gets a copy of the record, its ConnectionName as caption and icon 0, and goes at the
// end of the tree; nothing is written to the registrations file here.
TExplorerNode* TfrmPrincipal::AddDatabaseNode(const TItemKind& r) {
    auto* node = new TExplorerNode(r);
    node->setText(0, r.ConnectionName);
    node->setIcon(0, nodeIcon(0));
    m_tree->addTopLevelItem(node);
    return node;
}

// Checks each top-level record against both its ObjectName and its ConnectionName, so "vendas"
// matches a node registered as "VENDAS".
bool TfrmPrincipal::isConnectionNameTaken(const QString& connectionName) const {
    for (TExplorerNode* n : databaseNodes())
        if (n->record.ObjectName.compare(connectionName, Qt::CaseInsensitive) == 0 ||
            n->record.ConnectionName.compare(connectionName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Replaces the file object with one for the current home path, then adds one node per loaded
// record in file order. A partial read and an error can both be reported, one after the other.
void TfrmPrincipal::LoadRegisteredDatabases() {
    m_registrations = core::RegisteredDatabasesFile(core::home::databasesPath());
    core::RegisteredDatabases::LoadResult loaded = m_registrations.load();
    for (const TItemKind& r : loaded.databases)
        AddDatabaseNode(r);
    if (!loaded.backupPath.isEmpty())
        widgets::Ask::message(
            this,
            QStringLiteral("O arquivo de bases de dados registradas \"%1\" não pôde ser lido por completo. "
                           "Uma cópia dele foi guardada em \"%2\".")
                .arg(core::home::databasesPath(), loaded.backupPath),
            QStringLiteral("Bases de Dados Registradas"), widgets::Ask::Icon::Warning);
    if (!loaded.error.isEmpty())
        widgets::Ask::error(this, loaded.error);
}

// Only database records are written, and each one takes the node's current caption as its
// ConnectionName.
bool TfrmPrincipal::SaveRegisteredDatabases() {
    std::vector<TItemKind> list;
    for (TExplorerNode* n : databaseNodes())
        if (n->record.isDatabase()) {
            TItemKind r = n->record;
            r.ConnectionName = n->text(0);
            list.push_back(std::move(r));
        }
    // The home path may have changed since loading; in that case the save goes to a new file
    // object for the current path.
    if (m_registrations.path() != core::home::databasesPath())
        m_registrations = core::RegisteredDatabasesFile(core::home::databasesPath());
    QString error;
    if (!m_registrations.save(list, &error)) {
        widgets::Ask::error(this, error);
        return false;
    }
    return true;
}

// Unregistering asks once, and asks again when the node has children, which is how a connected
// database shows in the tree.
void TfrmPrincipal::UnregisterDatabase() {
    TExplorerNode* node = selectedNode();
    if (!node || !node->record.isDatabase())
        return;
    if (!widgets::Ask::question(this, QStringLiteral("Deseja desregistrar esta Base de Dados?"),
                                QStringLiteral("Deseja Cotinuar?"), widgets::Ask::Icon::Information))
        return;
    if (node->childCount() > 0) {
        if (!widgets::Ask::question(this, QStringLiteral("A Base de Dados está conectada. Deseja continuar?"),
                                    QStringLiteral("Deseja Continuar?"), widgets::Ask::Icon::Information))
            return;
        // DisconnectDatabase acts on the selected node, which is this node, so its windows close
        // and its children go before the node is deleted.
        DisconnectDatabase();
    }
    // The database is disconnected and its listing entry dropped even when the tree showed it as
    // not connected.
    node->record.Database->disconnect();
    m_listings.erase(node->record.DatabaseSerial);
    delete node;
    // Deleting the node removes it from the tree, so the save that follows writes the
    // registrations without it.
    SaveRegisteredDatabases();
    UpdateCommandStates();
}

// The connection name is not used. Only fb::Error is caught and shown here; a failure gives an
// empty optional.
std::optional<fb::Attachment> TfrmPrincipal::OpenListingConnection(const QString&,
                                                                   const core::ConnectionValues& values) {
    try {
        return fb::Attachment::attach(values.connectParams());
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
    }
    return std::nullopt;
}

// Reuses the cached listing for the database id while it is still attached. Otherwise it attaches
// with the Database's parameters and stores the new attachment over any stale entry. On failure
// the error is shown and null is returned.
fb::Attachment* TfrmPrincipal::listingFor(const TItemKind& r) {
    auto it = m_listings.find(r.databaseId());
    if (it != m_listings.end() && it->second->isAttached())
        return it->second.get();
    const auto& p = r.Database->params();
    try {
        auto attachment = std::make_unique<fb::Attachment>(fb::Attachment::attach(p));
        return (m_listings[r.databaseId()] = std::move(attachment)).get();
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
    }
    return nullptr;
}

// Looks up the category caption in the language's NODES section under nodesKey, passing the
// category's own text along.
QString TfrmPrincipal::categoryText(const core::ObjectKind& category) const {
    return core::lang().text(QStringLiteral("NODES"), category.nodesKey, category.text);
}

// Rebuilds the node from scratch: old children are deleted, the caption carries the count, and the
// node is bold only when there are names. With three names, categoryCaption gets 3 and three
// children are added in one call. Each child holds a copy of owner with ObjectName set to its
// name. A name with no entry in suffixes gets an empty suffix.
void TfrmPrincipal::fillCategory(QTreeWidgetItem* categoryNode, const core::ObjectKind& category,
                                 const QStringList& names, const TItemKind& owner,
                                 const QHash<QString, QString>& suffixes) {
    qDeleteAll(categoryNode->takeChildren());
    categoryNode->setText(0, categoryCaption(categoryText(category), int(names.size())));
    categoryNode->setIcon(0, nodeIcon(category.imageIndex));
    QFont font = m_tree->font();
    font.setBold(!names.isEmpty());
    categoryNode->setFont(0, font);
    const QIcon icon = nodeIcon(category.imageIndex);
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    TItemKind base = owner;
    for (const QString& name : names) {
        base.ObjectName = name;
        auto* node = new TExplorerNode(base);
        node->setText(0, objectNodeCaption(name, suffixes.value(name)));
        node->setIcon(0, icon);
        children << node;
    }
    categoryNode->addChildren(children);
}

// Tree updates are switched off while the node is rebuilt. On every exit they are set back to what
// they were before, not simply switched on.
void TfrmPrincipal::fillDatabaseNode(TExplorerNode* db) {
    widgets::BusyCursor busy;
    const bool updates = m_tree->updatesEnabled();
    m_tree->setUpdatesEnabled(false);
    qDeleteAll(db->takeChildren());
    const TItemKind& r = db->record;
    fb::Attachment* listing = listingFor(r);
    if (!listing) {
        m_tree->setUpdatesEnabled(updates);
        return;
    }
    // One transaction for the category queries; category by category, so that those read before a failing
    // query stay.
    QList<QTreeWidgetItem*> added;
    // The transaction is never committed here. All categories are read inside it, and a failure
    // ends the fill early.
    fb::Transaction tr(*listing, listingTransactionOptions());
    for (const core::ObjectKind& c : core::objectKinds()) {
        QStringList names;
        QHash<QString, QString> suffixes;
        try {
            names = readCategory(tr, c);
            suffixes = nodeSuffixes(tr, c);
        } catch (const fb::Error& e) {
            // The categories read before the failing query are still attached, so the tree shows a
            // partial but consistent listing.
            db->addChildren(added);
            m_tree->setUpdatesEnabled(updates);
            widgets::Ask::error(this, e.message());
            return;
        }
        // The category record comes from the database record, and object nodes copy it through
        // fillCategory's owner argument.
        auto* category = new TExplorerNode(r.child(c.text));
        fillCategory(category, c, names, category->record, suffixes);
        added << category;
    }
    db->addChildren(added);
    m_tree->setUpdatesEnabled(updates);
}

// Connecting only happens for a database node with no children. The listing connection is opened
// first, and if it fails, the early return skips both updates at the end.
void TfrmPrincipal::ConnectDatabase() {
    TExplorerNode* node = selectedNode();
    if (node && node->record.isDatabase() && node->childCount() == 0) {
        widgets::BusyCursor busy;
        TItemKind& r = node->record;
        auto listing = OpenListingConnection(r.ConnectionName, r.connection());
        if (!listing)
            return;
        // The cached listing is built from the attachment just opened, so fillDatabaseNode's
        // listingFor finds it attached and reuses it.
        m_listings[r.databaseId()] = std::make_unique<fb::Attachment>(*listing);
        fillDatabaseNode(node);
        try {
            // A failure of the database's own connection is only shown; the filled tree and the
            // listing stay.
            r.Database->connect();
        } catch (const fb::Error& e) {
            widgets::Ask::error(this, e.message());
        }
        node->setExpanded(true);
    }
    UpdateCommandStates();
    UpdateStatusBar();
}

// Children mean the database is connected. Its windows are closed by DatabaseSerial before the
// category nodes are deleted, so no window is left pointing at a deleted node.
void TfrmPrincipal::DisconnectDatabase() {
    TExplorerNode* node = selectedNode();
    if (node && node->record.isDatabase()) {
        if (node->childCount() > 0) {
            CloseDatabaseWindows(node->record.DatabaseSerial);
            qDeleteAll(node->takeChildren());
        }
        UpdateCommandStates();
        UpdateStatusBar();
        node->record.Database->disconnect();
        // The file is not held open once its database is disconnected.
        m_listings.erase(node->record.DatabaseSerial);
    }
    UpdateCommandStates();
}

// Pending events are handled before the disconnect. After it the node has no children, so
// ConnectDatabase refills it.
void TfrmPrincipal::ReconnectDatabase() {
    if (!selectedNode())
        return;
    QApplication::processEvents();
    DisconnectDatabase();
    ConnectDatabase();
}

// Nothing happens when the database is not connected (no children) or has no category whose Kind
// equals categoryText.
void TfrmPrincipal::RefreshCategory(const QString& categoryText, int32_t databaseId) {
    const core::ObjectKind* category = core::findObjectKind(categoryText);
    if (!category)
        return;
    TExplorerNode* db = nullptr;
    for (TExplorerNode* n : databaseNodes())
        if (n->childCount() > 0 && n->record.DatabaseSerial == databaseId) {
            db = n;
            break;
        }
    if (!db)
        return;
    TExplorerNode* categoryNode = nullptr;
    for (int i = 0; i < db->childCount(); ++i) {
        auto* c = static_cast<TExplorerNode*>(db->child(i));
        if (c->record.Kind == categoryText) {
            categoryNode = c;
            break;
        }
    }
    if (!categoryNode || !RefillCategoryNode(categoryNode))
        return;
    categoryNode->setExpanded(true);
}

// Names and suffixes are read and committed before the node is rebuilt, so a failed query leaves
// the old children in place.
bool TfrmPrincipal::RefillCategoryNode(QTreeWidgetItem* item) {
    TItemKind* r = record(item);
    const core::ObjectKind* category = r && r->isCategory() ? core::findObjectKind(r->Kind) : nullptr;
    if (!category)
        return false;
    widgets::BusyCursor busy;
    fb::Attachment* listing = listingFor(*r);
    if (!listing)
        return false;
    try {
        fb::Transaction tr(*listing, listingTransactionOptions());
        const QStringList names = readCategory(tr, *category);
        const QHash<QString, QString> suffixes = nodeSuffixes(tr, *category);
        tr.commit();
        fillCategory(item, *category, names, *r, suffixes);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return false;
    }
    return true;
}

// Requests are ignored while the program is closing. The pre-order walk reaches a database node
// before any of its descendants. DatabaseName must match exactly. An unknown path opens the
// register dialog with the file name as the connection name, so "/data/vendas.fdb" is proposed as
// "vendas.fdb".
void TfrmPrincipal::OpenDatabaseFromCommandLine(const QString& path) {
    if (Closing || path.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (record(*it)->DatabaseName == path) {
            m_tree->setCurrentItem(*it);
            if ((*it)->childCount() == 0)
                ConnectDatabase();
            return;
        }
    }
    RegisterDatabase(path, QFileInfo(path).fileName());
}

// Multi-selection lets every match be highlighted at once. Empty text clears the selection.
void TfrmPrincipal::applyFilter(const QString& text) {
    m_tree->setSelectionMode(QAbstractItemView::MultiSelection);
    QItemSelection selection;
    if (!text.isEmpty()) {
        // Neighbouring matches form one range, so that a large tree selects quickly.
        QModelIndex first, last;
        auto flush = [&] {
            if (first.isValid())
                selection.select(first, last);
            first = last = QModelIndex();
        };
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            // Only the caption is upper-cased; text is compared as given.
            if (item->text(0).toUpper().contains(text)) {
                const QModelIndex index = m_tree->indexFromItem(item);
                // Matches on consecutive rows under the same parent extend one range. Rows 2, 3
                // and 4 give one range, and a match on row 6 starts a new one.
                if (first.isValid() && index.parent() == last.parent() && index.row() == last.row() + 1)
                    last = index;
                else {
                    flush();
                    first = last = index;
                }
            }
        }
        flush();
    }
    m_tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Any click or key press on the tree ends the filter's multi-selection.
void TfrmPrincipal::setSingleSelection() {
    if (m_tree->selectionMode() != QAbstractItemView::SingleSelection)
        m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
}

// A double click connects an unconnected database, opens an object through its "Open:" opener, or
// else toggles expansion of a node that has children.
void TfrmPrincipal::treeDoubleClicked(QTreeWidgetItem* item) {
    setSingleSelection();
    TItemKind* r = record(item);
    if (!r)
        return;
    m_tree->setCurrentItem(item);
    if (r->isDatabase() && item->childCount() == 0)
        ConnectDatabase();
    else if (r->isObject())
        runOpener(QStringLiteral("Open:") + r->Kind);
    else if (item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
}

bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree || watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            setSingleSelection();
            break;
        case QEvent::KeyPress: {
            setSingleSelection();
            auto* key = static_cast<QKeyEvent*>(event);
            TItemKind* r = selectedRecord();
            const core::ObjectKind* k = r && r->isObject() ? core::findObjectKind(r->Kind) : nullptr;
            // Enter opens only objects whose kind sets openOnEnter, and the key is then consumed.
            // Every other event goes on to the base filter.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && k && k->openOnEnter) {
                runOpener(QStringLiteral("Open:") + r->Kind);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qm::shell
