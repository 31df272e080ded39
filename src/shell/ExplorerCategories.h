#pragma once

#include "core/ObjectKinds.h"
#include "fb/Attachment.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm::shell {

// The categories the register dialog's preview shows: no domains nor the kinds of Firebird 3, and its UDF
// query has no ordering.
std::vector<core::ObjectKind> previewCategories();

// Caption of a category node: "Tabelas (12)", or the text alone when the category is empty. The text
// is the Portuguese one or, in another language, the given translation.
QString categoryCaption(const QString& text, int count);

// The object names of every category, read in one read-only transaction on the listing connection.
struct CategoryContents {
    const core::ObjectKind* category;
    QStringList names;
};
std::vector<CategoryContents> readCategories(const fb::Attachment& listing,
                                             const std::vector<core::ObjectKind>& categories);
QStringList readCategory(const fb::Attachment& listing, const core::ObjectKind& category);
// The same inside a transaction the caller owns (several categories read in one transaction).
QStringList readCategory(fb::Transaction& transaction, const core::ObjectKind& category);
// What a node of the category shows after the object's name, by name: the kind of the database and DDL
// triggers ("base de dados", "DDL"); empty for other categories.
QHash<QString, QString> nodeSuffixes(fb::Transaction& transaction, const core::ObjectKind& category);
// The caption of an object node: the name, and the suffix in brackets when there is one.
QString objectNodeCaption(const QString& name, const QString& suffix);
// The read-only, read-committed options the listing reads with.
fb::TransactionOptions listingTransactionOptions();

} // namespace qm::shell
