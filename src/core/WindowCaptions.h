#pragma once

#include "core/TItemKind.h"

#include <QString>

namespace qm::core {

// The title of a window kind in the current language: the Portuguese title, or key "Caption" of its
// form section.
QString windowTitle(const QString& portugueseTitle, const QString& formSection);

// title ": [" object "] : " connection " (" location ")".
QString objectWindowCaption(const QString& title, const TItemKind& record);
// title ": " connection " (" location ")".
QString databaseWindowCaption(const QString& title, const TItemKind& record);
// The Portuguese tool caption with everything before its first ":" replaced by the translated title.
QString toolWindowCaption(const QString& portugueseTitle, const QString& formSection,
                          const TItemKind& record);
// "Índices : " connection " (" location ")", whatever the language: a window for new indexes.
QString newIndexesCaption(const TItemKind& record);
// "Geradores : " connection " (" database path ")": the generators window of "Editar Gerador".
QString editGeneratorCaption(const TItemKind& record);

} // namespace qm::core
