#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

// The ten categories of the explorer, in tree order, with the query that lists each one's objects.
struct ExplorerCategory {
    QString kind;     // the Portuguese category text ("Tabelas"), also the record's Kind
    QString nodesKey; // key of its caption in section NODES of a language file
    int imageIndex;   // index in the explorer's icon list (0 is the database)
    QString query;
    QString column;
};

const std::vector<ExplorerCategory>& explorerCategories();
const ExplorerCategory* findCategory(const QString& kind);
// The categories the register dialog's preview shows: no domains, and its UDF query has no ordering.
std::vector<ExplorerCategory> previewCategories();

// Caption of a category node: "Tabelas (12)", or the text alone when the category is empty. The text
// is the Portuguese one or, in another language, the given translation.
QString categoryCaption(const QString& text, int count);

// The object names of every category, read in one read-only transaction on the listing connection.
struct CategoryContents {
    const ExplorerCategory* category;
    QStringList names;
};
std::vector<CategoryContents> readCategories(const fb::Attachment& listing,
                                             const std::vector<ExplorerCategory>& categories);
QStringList readCategory(const fb::Attachment& listing, const ExplorerCategory& category);
// The same inside a transaction the caller owns (several categories read in one transaction).
QStringList readCategory(fb::Transaction& transaction, const ExplorerCategory& category);
// The read-only, read-committed options the listing reads with.
fb::TransactionOptions listingTransactionOptions();

// Opens a listing connection (server ":" path or the path alone, dialect 3); throws fb::Error.
fb::Attachment openListingConnection(const QString& databasePath, const QString& serverName,
                                     const QString& user, const QString& password,
                                     const QString& clientLibrary);

} // namespace qm
