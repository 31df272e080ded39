#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::querybuilder {

// An entry of the builder's object list.
struct BuilderObject {
    QString name;
    bool isView = false;
};

// The user's tables and views, by name.
std::vector<BuilderObject> readBuilderObjects(fb::Transaction& transaction);
// The field names of a table or view, in their position order.
QStringList readFieldNames(fb::Transaction& transaction, const QString& table);

} // namespace qm::querybuilder
