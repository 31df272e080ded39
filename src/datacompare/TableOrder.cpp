/*
 * Orders tables for a synchronising script by finding the strongly connected components of the
 * foreign-key graph among the listed tables. Edges run from each child to its parents. Tarjan's
 * algorithm finishes a component only after every component it reaches, so concatenating the
 * components puts parents first. Foreign keys whose parent lies in the child's own component
 * cannot be ordered, and they are collected as deferred.
 */
#include "datacompare/TableOrder.h"

#include <algorithm>
#include <functional>

namespace qm::datacompare {

TableOrder orderTables(const QStringList& tables, const std::map<QString, TableInfo>& schema) {
    const int n = int(tables.size());
    // Edges from a child to the tables it references, by index in `tables`.
    std::vector<std::vector<int>> parents(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto t = schema.find(tables[i]);
        if (t == schema.end())
            continue;
        for (const ForeignKeyInfo& fk : t->second.foreignKeys) {
            // indexOf gives -1 for a parent outside the list, so such references add no edge.
            const int p = int(tables.indexOf(fk.parent));
            if (p >= 0)
                parents[size_t(i)].push_back(p);
        }
    }

    // Strongly connected components (Tarjan). A component is complete only after every table it
    // references, so components come out parents first.
    std::vector<int> index(static_cast<size_t>(n), -1), low(static_cast<size_t>(n), 0),
        component(static_cast<size_t>(n), -1);
    std::vector<bool> onStack(static_cast<size_t>(n), false);
    std::vector<int> stack;
    std::vector<std::vector<int>> components;
    int counter = 0;
    std::function<void(int)> visit = [&](int v) {
        // index is the visit number; low is the smallest visit number reachable from v through its
        // subtree or through edges to tables still on the stack.
        index[size_t(v)] = low[size_t(v)] = counter++;
        stack.push_back(v);
        onStack[size_t(v)] = true;
        for (const int w : parents[size_t(v)]) {
            if (index[size_t(w)] < 0) {
                visit(w);
                low[size_t(v)] = std::min(low[size_t(v)], low[size_t(w)]);
            } else if (onStack[size_t(w)]) {
                low[size_t(v)] = std::min(low[size_t(v)], index[size_t(w)]);
            }
        }
        // Only a component's root, whose low equals its own index, pops the component; the other
        // members stay on the stack for the root to collect.
        if (low[size_t(v)] != index[size_t(v)])
            return;
        std::vector<int> members;
        int w = -1;
        do {
            w = stack.back();
            stack.pop_back();
            onStack[size_t(w)] = false;
            component[size_t(w)] = int(components.size());
            members.push_back(w);
        } while (w != v);
        // Sorting by position keeps the caller's order inside a cycle: members popped as 3 then 1
        // come out as 1, 3.
        std::sort(members.begin(), members.end());
        components.push_back(members);
    };
    for (int i = 0; i < n; ++i)
        if (index[size_t(i)] < 0)
            visit(i);

    TableOrder order;
    for (const std::vector<int>& members : components)
        for (const int i : members)
            order.tables << tables[i];
    // A foreign key inside one component closes a cycle.
    for (int i = 0; i < n; ++i) {
        const auto t = schema.find(tables[i]);
        if (t == schema.end())
            continue;
        for (const ForeignKeyInfo& fk : t->second.foreignKeys) {
            const int p = int(tables.indexOf(fk.parent));
            // A self-reference lands here too, since p == i. With A referencing B and B
            // referencing A, both sit in one component and both keys are deferred.
            if (p >= 0 && component[size_t(p)] == component[size_t(i)])
                order.deferred[tables[i]].push_back(fk);
        }
    }
    return order;
}

} // namespace qm::datacompare
