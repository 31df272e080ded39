#include "shell/ExplorerCategories.h"

#include "fb/Statement.h"

namespace qm::shell {

std::vector<core::ObjectKind> previewCategories() {
    std::vector<core::ObjectKind> list(core::objectKinds().begin() + 1, core::objectKinds().end());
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
    QStringList names = fb::queryStrings(tr, category.query);
    names.removeIf([&](const QString& name) { return isNewerSystemObject(category, name); });
    return names;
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
