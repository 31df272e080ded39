/*
 * Composes window captions from a title, the node's connection name and its location. Titles are
 * translated through the language file's form sections, except where a caption is fixed in
 * Portuguese.
 */
#include "core/WindowCaptions.h"

#include "core/Language.h"

namespace qm::core {

namespace {

QString connectionPart(const TItemKind& record, const QString& location) {
    return record.ConnectionName + QStringLiteral(" (") + location + u')';
}

} // namespace

QString windowTitle(const QString& portugueseTitle, const QString& formSection) {
    return lang().text(formSection, QStringLiteral("Caption"), portugueseTitle);
}

QString objectWindowCaption(const QString& title, const TItemKind& record) {
    return title + QStringLiteral(": [") + record.ObjectName + QStringLiteral("] : ") +
           connectionPart(record, record.location());
}

QString databaseWindowCaption(const QString& title, const TItemKind& record) {
    return title + QStringLiteral(": ") + connectionPart(record, record.location());
}

QString toolWindowCaption(const QString& portugueseTitle, const QString& formSection,
                          const TItemKind& record) {
    const QString caption = databaseWindowCaption(portugueseTitle, record);
    if (lang().isPortuguese())
        return caption;
    // Example: "Ferramenta: Main (srv:/db.fdb)" becomes the translated title followed by ": Main
    // (srv:/db.fdb)". The first colon is the one after the title as long as the Portuguese title
    // holds none.
    return windowTitle(portugueseTitle, formSection) + caption.mid(caption.indexOf(u':'));
}

QString newIndexesCaption(const TItemKind& record) {
    return QStringLiteral("Índices : ") + connectionPart(record, record.location());
}

QString editGeneratorCaption(const TItemKind& record) {
    // Uses the bare database path, so no server name appears in this caption.
    return QStringLiteral("Geradores : ") + connectionPart(record, record.DatabaseName);
}

} // namespace qm::core
