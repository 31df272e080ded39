/*
 * Texts for object menu items and commands: the edit and delete prefixes in the current language,
 * the drop statement and dialog caption for an object, and the starting text of a new view or
 * procedure.
 */
#include "shell/ObjectActions.h"

#include "core/Identifiers.h"
#include "core/Language.h"

namespace qm::shell {

namespace {

// In Portuguese the kind's own prefix is returned as is. Otherwise the prefix is built from two
// lookups, each falling back to its key. Example: key "Apagar" and singular key "X" with no
// translations give "Apagar X ".
QString prefix(const core::ObjectKind& kind, const QString& key, const QString& portuguese) {
    const core::LanguageState& l = core::lang();
    if (l.isPortuguese())
        return portuguese;
    return l.text(QStringLiteral("DEFAULTSTRINGS"), key, key) + u' ' +
           l.text(QStringLiteral("NODES"), kind.singularKey, kind.singularKey) + u' ';
}

} // namespace

QString editPrefix(const core::ObjectKind& kind) {
    return prefix(kind, QStringLiteral("Editar"), kind.editPrefix);
}

QString deletePrefix(const core::ObjectKind& kind) {
    return prefix(kind, QStringLiteral("Apagar"), kind.deletePrefix);
}

// An unknown kind text gives an empty statement and caption. The statement joins the drop
// keywords, the quoted name and a semicolon with nothing in between, so dropKeywords carries the
// space before the name.
DropCommand dropCommand(const QString& kindText, const QString& objectName) {
    const core::ObjectKind* kind = core::findObjectKind(kindText);
    if (!kind)
        return {};
    return {kind->dropKeywords + core::quoteIdentifier(objectName) + u';', kind->dropCaption + objectName};
}

// The placeholders such as _campos_ and _nome_tabela_ are left for the user to replace.
QStringList newViewTemplate() {
    return {QStringLiteral("create view nova_visao ( _campos_ ) "), QStringLiteral("as "),
            QStringLiteral("select _campos_ from _nome_tabela_ "), QStringLiteral("where _condicoes_")};
}

QStringList newProcedureTemplate() {
    return {QStringLiteral("CREATE PROCEDURE NOVO_PROCEDIMENTO ( "),
            QStringLiteral("    NOVO_PARAM_ENTRADA integer) "),
            QStringLiteral("returns ( "),
            QStringLiteral("    NOVO_PARAM_SAIDA integer) "),
            QStringLiteral("as "),
            QStringLiteral("declare variable NOVA_VARIAVEL integer; "),
            QStringLiteral("begin "),
            QStringLiteral("  /* Texto do Procedimento */ "),
            QStringLiteral("  suspend; "),
            QStringLiteral("end; ")};
}

} // namespace qm::shell
