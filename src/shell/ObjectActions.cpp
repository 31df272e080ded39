#include "shell/ObjectActions.h"

#include "core/Identifiers.h"
#include "core/Language.h"

namespace qm::actions {

namespace {

CategoryMenu menu(const QString& kind, const char* menuName, const char* newItem, const char* newText,
                  const char* editItem, const char* editText, const char* deleteItem, const char* deleteText,
                  const char* refreshItem, const char* deletePrefix, const char* editPrefix,
                  const char* singularKey, const char* dropKeywords, const char* dropCaption) {
    CategoryMenu m;
    m.kind = kind;
    m.menu = QLatin1String(menuName);
    m.newItem = QLatin1String(newItem);
    m.newText = QString::fromUtf8(newText);
    m.editItem = QLatin1String(editItem);
    m.editText = QString::fromUtf8(editText);
    m.deleteItem = QLatin1String(deleteItem);
    m.deleteText = QString::fromUtf8(deleteText);
    m.refreshItem = QLatin1String(refreshItem);
    m.deletePrefix = QString::fromUtf8(deletePrefix);
    m.editPrefix = QString::fromUtf8(editPrefix);
    m.singularKey = QString::fromUtf8(singularKey);
    m.dropKeywords = QLatin1String(dropKeywords);
    m.dropCaption = QString::fromUtf8(dropCaption);
    return m;
}

} // namespace

const QList<CategoryMenu>& categoryMenus() {
    static const QList<CategoryMenu> list = {
        menu(kind::Dominios, "spDominios", "spppNovoDominio", "Novo Domínio...", "spppEditarDominio",
             "Editar Domínio", "spppApagarDominio", "Apagar Domínio", "spppAtualizarDominio",
             "Apagar domínio ", "Editar domínio ", "Dominio", "DROP DOMAIN ", "Apagando Domínio "),
        menu(kind::Tabelas, "spTablePopup", "SpTBXItem1", "Nova Tabela...", "spppEdittable", "Editar Tabela",
             "spppDelTable", "Apagar Tabela", "spAtualizar", "Apagar tabela ", "Editar tabela ", "Tabela",
             "DROP TABLE ", "Apagar tabela "),
        menu(kind::Visoes, "spPopuView", "sppNewView", "Nova Visão ...", "sppeditView", "Editar Visão ...",
             "sppdelview", "Apagar Visão ...", "spAtualizarView", "Apagar visão ", "Editar visão ", "Visão",
             "DROP VIEW ", "Apagar visão "),
        menu(kind::Procedimentos, "sppProcedure", "spNovoProc", "Novo Procedimento ...", "spEditarProc",
             "Editar Procedimento ...", "spDeletarProc", "Apagar Procedimento ...", "spRefreshProc",
             "Apagar procedimento ", "Editar procedimento ", "Procedimento", "DROP PROCEDURE ",
             "Apagar procedimento "),
        menu(kind::Automatismos, "sppTriggers", "sppNovoTrigger", "Novo Automatismo", "sppEditarTrig",
             "Editar Automatismo...", "sppDeletarTrig", "Apagar Automatismo...", "sppAtualizarTrig",
             "Apagar Automatismo ", "Editar Automatismo ", "Automatismo", "DROP TRIGGER ",
             "Apagar Automatismo "),
        menu(kind::Geradores, "spGeradores", "spNovoGerador", "Novo Gerador...", "spEditarGerador",
             "Editar Gerador", "spApagarGerador", "Apagar Gerador", "spAtualizarGerador", "Apagar Gerador ",
             "Editar Gerador ", "Gerador", "DROP GENERATOR ", "Apagar gerador "),
        menu(kind::UDFs, "spUDFs", "spNovaUdf", "Nova UDF...", "spEditarUdf", "Editar UDF", "spApagarUDF",
             "Apagar UDF", "spAtualizarUdf", "Apagar UDF ", "Editar UDF ", "UDF", "DROP EXTERNAL FUNCTION ",
             "Apagar UDF "),
        menu(kind::Perfis, "spRoles", "spppNovoPerfil", "Novo Perfil...", "spppEditarPerfil", "Editar Perfil",
             "spppApagarPerfil", "Apagar Perfil", "spppAtualizarPerfil", "Apagar Perfil ", "Editar Perfil ",
             "Perfil", "DROP ROLE ", "Apagar Perfil "),
        menu(kind::Indices, "spIndices", "spppNovoIndice", "Novo Índice...", "spppEditarIndice",
             "Editar Índice", "spppDelIndice", "Apagar Índice", "spppAtualizarIndice", "Apagar Índice ",
             "Editar Índice ", "Índice", "DROP INDEX ", "Apagando Indíce "),
        menu(kind::Excecoes, "spExcecoes", "spppNovaExce", "Nova Exceção...", "spppEditarExce",
             "Editar Exceção", "spppApagarExce", "Apagar Exceção", "spppAtualizarExce", "Apagar Exceção ",
             "Editar Exceção ", "Exceção", "DROP EXCEPTION ", "Apagar Exceção "),
    };
    return list;
}

const CategoryMenu* findCategoryMenu(const QString& kindText) {
    for (const CategoryMenu& m : categoryMenus())
        if (m.kind == kindText)
            return &m;
    return nullptr;
}

namespace {

QString prefix(const CategoryMenu& menu, const QString& key, const QString& portuguese) {
    const LanguageState& l = lang();
    if (l.isPortuguese())
        return portuguese;
    return l.text(QStringLiteral("DEFAULTSTRINGS"), key, key) + u' ' +
           l.text(QStringLiteral("NODES"), menu.singularKey, menu.singularKey) + u' ';
}

QString connectionPart(const TItemKind& record, const QString& location) {
    return record.ConnectionName + QStringLiteral(" (") + location + u')';
}

} // namespace

QString editPrefix(const CategoryMenu& menu) {
    return prefix(menu, QStringLiteral("Editar"), menu.editPrefix);
}

QString deletePrefix(const CategoryMenu& menu) {
    return prefix(menu, QStringLiteral("Apagar"), menu.deletePrefix);
}

DropCommand dropCommand(const QString& kindText, const QString& objectName) {
    const CategoryMenu* menu = findCategoryMenu(kindText);
    if (!menu)
        return {};
    return {menu->dropKeywords + core::quoteIdentifier(objectName) + u';', menu->dropCaption + objectName};
}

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
    return windowTitle(portugueseTitle, formSection) + caption.mid(caption.indexOf(u':'));
}

QString newIndexesCaption(const TItemKind& record) {
    return QStringLiteral("Índices : ") + connectionPart(record, record.location());
}

QString editGeneratorCaption(const TItemKind& record) {
    return QStringLiteral("Geradores : ") + connectionPart(record, record.DatabaseName);
}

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

} // namespace qm::actions
