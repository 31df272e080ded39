#pragma once

#include "core/ObjectKinds.h"

#include <QString>
#include <QStringList>

namespace qm::shell {

// The edit and delete prefixes of a kind's menu items in the current language: the Portuguese ones,
// or in another language DEFAULTSTRINGS "Editar"/"Apagar", a blank, NODES <singular>, a blank.
QString editPrefix(const core::ObjectKind& kind);
QString deletePrefix(const core::ObjectKind& kind);

// The statement that drops an object of a category and the caption suffix of its DDL dialog; the name
// is quoted when it needs quotes. Empty for an unknown category.
struct DropCommand {
    QString statement;
    QString captionSuffix;
};
DropCommand dropCommand(const QString& kindText, const QString& objectName);

// The texts a new view or procedure starts with, one entry per line.
QStringList newViewTemplate();
QStringList newProcedureTemplate();

} // namespace qm::shell
