#include "shell/ExplorerCategories.h"

#include "core/Language.h"
#include "core/TItemKind.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "objects/TriggerMetadata.h"

namespace qm::shell {

std::vector<core::ObjectKind> previewCategories() {
    std::vector<core::ObjectKind> list(core::objectKinds().begin() + 1, core::objectKinds().end());
    // The preview keeps its nine categories of the older servers.
    std::erase_if(list, [](const core::ObjectKind& c) { return c.sinceFirebird3; });
    for (core::ObjectKind& c : list)
        if (c.text == QStringLiteral("UDFs"))
            c.query =
                QStringLiteral(" SELECT TRIM(RDB$FUNCTION_NAME) AS RDB$FUNCTION_NAME FROM RDB$FUNCTIONS");
    return list;
}

QString categoryCaption(const QString& text, int count) {
    if (count == 0)
        return text;
    return text + QStringLiteral(" (") + QString::number(count) + u')';
}

namespace {

// Firebird 3 and later keep system domains named MON$... and SEC$... and the system role RDB$ADMIN, which
// the domain and role queries (written for older servers) do not exclude; they are not the user's objects.
bool isNewerSystemObject(const core::ObjectKind& category, const QString& name) {
    if (category.text == QStringLiteral("Domínios"))
        return name.startsWith(QStringLiteral("MON$")) || name.startsWith(QStringLiteral("SEC$"));
    if (category.text == QStringLiteral("Perfis"))
        return name == QStringLiteral("RDB$ADMIN");
    return false;
}

} // namespace

QStringList readCategory(fb::Transaction& tr, const core::ObjectKind& category) {
    QStringList names;
    try {
        names = fb::queryStrings(tr, category.query);
    } catch (const fb::Error&) {
        // Older servers have no table for the kinds that came with Firebird 3.
        if (!category.sinceFirebird3)
            throw;
        return {};
    }
    names.removeIf([&](const QString& name) { return isNewerSystemObject(category, name); });
    if (!category.excludeQuery.isEmpty() && !names.isEmpty()) {
        QStringList others;
        try {
            others = fb::queryStrings(tr, category.excludeQuery);
        } catch (const fb::Error&) {
            // A server without the columns the filter reads keeps only one kind in the table.
        }
        // One listed row goes per row of another kind: a packaged procedure may share its name with a
        // standalone one, which stays.
        for (const QString& other : others)
            names.removeOne(other);
    }
    return names;
}

QHash<QString, QString> nodeSuffixes(fb::Transaction& tr, const core::ObjectKind& category) {
    QHash<QString, QString> suffixes;
    if (category.text != core::kind::Automatismos)
        return suffixes;
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_TYPE FROM RDB$TRIGGERS WHERE "
                              "RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME IS NULL"));
    st.execute();
    while (st.fetch()) {
        const qint64 type = st.isNull(1) ? 0 : st.value(1).toString().toLongLong();
        switch (objects::triggerKind(type)) {
        case objects::TriggerKind::Database:
            suffixes.insert(st.value(0).toString(),
                            core::lang().text(QStringLiteral("NODES"), QStringLiteral("AutomatismoBase"),
                                              QStringLiteral("base de dados")));
            break;
        case objects::TriggerKind::Ddl:
            suffixes.insert(st.value(0).toString(), QStringLiteral("DDL"));
            break;
        case objects::TriggerKind::Table:
            break;
        }
    }
    return suffixes;
}

QString objectNodeCaption(const QString& name, const QString& suffix) {
    return suffix.isEmpty() ? name : name + QStringLiteral(" [") + suffix + u']';
}

fb::TransactionOptions listingTransactionOptions() {
    return {fb::Isolation::ReadCommitted, true, 0, true};
}

QStringList readCategory(const fb::Attachment& listing, const core::ObjectKind& category) {
    fb::Transaction tr(listing, listingTransactionOptions());
    QStringList names = readCategory(tr, category);
    tr.commit();
    return names;
}

std::vector<CategoryContents> readCategories(const fb::Attachment& listing,
                                             const std::vector<core::ObjectKind>& categories) {
    fb::Transaction tr(listing, listingTransactionOptions());
    std::vector<CategoryContents> result;
    result.reserve(categories.size());
    for (const core::ObjectKind& c : categories)
        result.push_back({&c, readCategory(tr, c)});
    tr.commit();
    return result;
}

} // namespace qm::shell
