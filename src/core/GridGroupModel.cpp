/*
 * Presents the rows of a GridFilterModel as a tree: one group node per distinct value of each
 * grouping column, with the filter model's rows as leaves under the deepest group. rebuild
 * discards the tree and grows it again from the filter model, after each change of filter model,
 * grouping columns or summary kind and on the filter model's structural signals. Leaves read,
 * write and take flags through the filter model; group rows compute their caption and summaries
 * from the dataset rows they collect. m_leafOfProxyRow links filter rows back to leaves for change
 * notices and lookups.
 */
#include "core/GridGroupModel.h"

#include <algorithm>
#include <map>

namespace qm::core {

// One tree node, used as the index's internal pointer. A node with level >= 0 is a group, one with
// proxyRow >= 0 is a data row, and the root has neither.
struct GridGroupModel::Node {
    Node* parent = nullptr;
    int row = 0;       // position among the parent's children
    int proxyRow = -1; // data rows: the filter model's row
    int level = -1;    // group rows: the grouping level
    fb::Value key;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<int> datasetRows; // group rows: every row below
    bool isGroup() const { return level >= 0; }
};

GridGroupModel::GridGroupModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

GridGroupModel::~GridGroupModel() = default;

void GridGroupModel::setFilterModel(GridFilterModel* model) {
    // Connections to a previous filter model are dropped first so its signals no longer rebuild
    // this tree.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_filter = model;
    if (model) {
        // Any change in the filter model's row set or order rebuilds the whole tree; header
        // changes are passed on as they come.
        const auto reset = [this] { rebuild(); };
        m_connections = {
            connect(model, &QAbstractItemModel::modelReset, this, reset),
            connect(model, &QAbstractItemModel::layoutChanged, this, reset),
            connect(model, &QAbstractItemModel::rowsInserted, this, reset),
            connect(model, &QAbstractItemModel::rowsRemoved, this, reset),
            connect(model, &QAbstractItemModel::dataChanged, this, &GridGroupModel::sourceDataChanged),
            connect(model, &QAbstractItemModel::headerDataChanged, this,
                    &QAbstractItemModel::headerDataChanged),
        };
    }
    rebuild();
}

void GridGroupModel::setGroupColumns(const std::vector<int>& columns) {
    m_groupColumns = columns;
    rebuild();
}

void GridGroupModel::setSummaryKind(SummaryKind kind) {
    m_summary = kind;
    rebuild();
}

void GridGroupModel::rebuild() {
    // The reset brackets the whole rebuild, so no view holds an index into the old nodes when they
    // are freed.
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_leafOfProxyRow.clear();
    GridDataset* ds = m_filter ? m_filter->dataset() : nullptr;
    if (ds) {
        const int rows = m_filter->rowCount();
        m_leafOfProxyRow.assign(size_t(rows), nullptr);
        std::vector<int> columns;
        // Grouping columns outside the dataset are skipped.
        for (int c : m_groupColumns)
            if (c >= 0 && c < ds->columnCount())
                columns.push_back(c);
        // Group nodes by key per parent, kept in value order.
        const auto less = [](const fb::Value& a, const fb::Value& b) { return compareValues(a, b) < 0; };
        // For each parent, its groups keyed by value in compareValues order, so a row's group is
        // found without scanning the children.
        std::map<Node*, std::map<fb::Value, Node*, decltype(less)>> groups;
        for (int p = 0; p < rows; ++p) {
            const int dsRow = m_filter->mapToSource(m_filter->index(p, 0)).row();
            Node* parent = m_root.get();
            // One level per grouping column: the group is created on first sight and the dataset
            // row is added to every group on the path, so an outer group's datasetRows holds all
            // rows of its inner groups.
            for (size_t level = 0; level < columns.size(); ++level) {
                const fb::Value& key = ds->value(dsRow, columns[level]);
                auto& byKey = groups.try_emplace(parent, less).first->second;
                auto it = byKey.find(key);
                if (it == byKey.end()) {
                    auto node = std::make_unique<Node>();
                    node->parent = parent;
                    node->level = int(level);
                    node->key = key;
                    it = byKey.emplace(key, node.get()).first;
                    parent->children.push_back(std::move(node));
                }
                it->second->datasetRows.push_back(dsRow);
                parent = it->second;
            }
            auto leaf = std::make_unique<Node>();
            leaf->parent = parent;
            leaf->proxyRow = p;
            m_leafOfProxyRow[size_t(p)] = leaf.get();
            parent->children.push_back(std::move(leaf));
        }
        // Groups in value order, data rows in the order shown; then number the children.
        std::vector<Node*> stack{m_root.get()};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            // Siblings are all groups or all leaves, so the first child decides. Groups were
            // appended in first-seen order and are sorted here: values B, A, B give children B, A,
            // sorted to A, B, with B holding two rows. Leaves keep the filter model's order.
            if (!n->children.empty() && n->children.front()->isGroup())
                std::stable_sort(n->children.begin(), n->children.end(), [](const auto& a, const auto& b) {
                    return compareValues(a->key, b->key) < 0;
                });
            // row is each node's position in its parent, which index and parent pass to
            // createIndex.
            for (size_t i = 0; i < n->children.size(); ++i) {
                n->children[i]->row = int(i);
                stack.push_back(n->children[i].get());
            }
        }
    }
    endResetModel();
}

void GridGroupModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>&) {
    // An edit to a grouping column can move the row to another group, so the tree is rebuilt.
    for (int c : m_groupColumns) {
        if (c >= topLeft.column() && c <= bottomRight.column()) {
            rebuild();
            return;
        }
    }
    // Otherwise the changed filter rows are announced at their leaves; rows without a leaf are
    // skipped.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        if (r < 0 || size_t(r) >= m_leafOfProxyRow.size() || !m_leafOfProxyRow[size_t(r)])
            continue;
        Node* leaf = m_leafOfProxyRow[size_t(r)];
        emit dataChanged(createIndex(leaf->row, topLeft.column(), leaf),
                         createIndex(leaf->row, bottomRight.column(), leaf));
    }
    // Summaries on group rows depend on the values, so they force a rebuild as well.
    if (m_summary != SummaryKind::None && !m_groupColumns.empty())
        rebuild(); // group footers follow the values
}

GridGroupModel::Node* GridGroupModel::nodeOf(const QModelIndex& index) const {
    // An invalid index stands for the root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

std::vector<int> GridGroupModel::datasetRows() const {
    std::vector<int> rows;
    std::vector<const Node*> stack{m_root.get()};
    // Depth-first with children pushed in reverse, so they pop in display order and each group's
    // rows follow it.
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->proxyRow >= 0)
            rows.push_back(m_filter->mapToSource(m_filter->index(n->proxyRow, 0)).row());
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return rows;
}

int GridGroupModel::datasetRow(const QModelIndex& index) const {
    const Node* n = nodeOf(index);
    if (!index.isValid() || n->proxyRow < 0 || !m_filter)
        return -1;
    return m_filter->mapToSource(m_filter->index(n->proxyRow, 0)).row();
}

// Goes from dataset row to filter row to leaf; a row the filter hides gives an invalid index.
QModelIndex GridGroupModel::indexOfDatasetRow(int row, int column) const {
    if (!m_filter || !m_filter->dataset())
        return {};
    const QModelIndex p = m_filter->mapFromSource(m_filter->dataset()->index(row, 0));
    if (!p.isValid() || size_t(p.row()) >= m_leafOfProxyRow.size() || !m_leafOfProxyRow[size_t(p.row())])
        return {};
    Node* leaf = m_leafOfProxyRow[size_t(p.row())];
    return createIndex(leaf->row, column, leaf);
}

int GridGroupModel::groupCount() const {
    int count = 0;
    std::vector<const Node*> stack{m_root.get()};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        count += n->isGroup() ? 1 : 0;
        // Only groups are pushed, since leaves add nothing to the count.
        for (const auto& c : n->children)
            if (c->isGroup())
                stack.push_back(c.get());
    }
    return count;
}

QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* p = nodeOf(parent);
    if (row < 0 || column < 0 || column >= columnCount() || size_t(row) >= p->children.size())
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex GridGroupModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const Node* n = nodeOf(child);
    Node* p = n->parent;
    // Top-level nodes have the root as parent and so return an invalid index; parent indexes are
    // always in column 0.
    if (!p || p == m_root.get())
        return {};
    return createIndex(p->row, 0, p);
}

int GridGroupModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 carries children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int GridGroupModel::columnCount(const QModelIndex&) const {
    return m_filter ? m_filter->columnCount() : 0;
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_filter)
        return {};
    const Node* n = nodeOf(index);
    // Data rows return whatever the filter model gives for the same row and column, in every role.
    if (!n->isGroup())
        return m_filter->index(n->proxyRow, index.column()).data(role);
    if (role == IsGroupRole)
        return true;
    GridDataset* ds = m_filter->dataset();
    const int column = index.column();
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && column == 0)) {
        if (column == 0) {
            // The group's level selects its grouping column; e.g. STATUS with key A gives "STATUS
            // : A".
            const int grouped = m_groupColumns[size_t(n->level)];
            QString caption = ds->columns()[size_t(grouped)].alias + QStringLiteral(" : ") +
                              displayText(n->key, ds->locale());
            // The row shows its caption across the whole row; its tooltip adds the group's summaries.
            if (role == Qt::ToolTipRole && m_summary != SummaryKind::None)
                for (int c = 0; c < ds->columnCount(); ++c)
                    if (isNumericKind(ds->columnKind(c)))
                        caption += u'\n' + ds->columns()[size_t(c)].alias + QStringLiteral(": ") +
                                   summaryText(m_summary, summarize(*ds, n->datasetRows, c, m_summary),
                                               ds->locale());
            return caption;
        }
        // Other numeric columns show the group's summary over its datasetRows; non-numeric ones
        // stay empty.
        if (m_summary != SummaryKind::None && isNumericKind(ds->columnKind(column)))
            return summaryText(m_summary, summarize(*ds, n->datasetRows, column, m_summary), ds->locale());
        return {};
    }
    if (role == Qt::TextAlignmentRole && column > 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool GridGroupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Node* n = nodeOf(index);
    // Group rows cannot be edited; data rows write through the filter model.
    if (!index.isValid() || n->isGroup() || !m_filter)
        return false;
    return m_filter->setData(m_filter->index(n->proxyRow, index.column()), value, role);
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_filter ? m_filter->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Node* n = nodeOf(index);
    // Group rows are selectable but never editable.
    if (n->isGroup())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_filter->flags(m_filter->index(n->proxyRow, index.column()));
}

// Sorting is passed through the filter model to the dataset.
void GridGroupModel::sort(int column, Qt::SortOrder order) {
    if (m_filter)
        m_filter->sort(column, order);
}

} // namespace qm::core
