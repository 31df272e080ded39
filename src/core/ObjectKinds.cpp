/*
 * Builds, once, the list of database object kinds that the program lists and manages, from a
 * static table of UTF-8 strings. Each Row gives a kind's listing query and the column it reads,
 * its image index, its menu and toolbar item names with their Portuguese captions, and its DROP
 * keywords. fromRow() turns a row into an ObjectKind and overlays the matching entry of
 * Firebird3Rows. objectKinds() builds the whole list on first use, and findObjectKind() finds a
 * kind by its display text. Rows and Firebird3Rows are joined by exact byte comparison of their
 * text fields.
 */
#include "core/ObjectKinds.h"

namespace qm::core {

namespace {

// One kind as written in the table; the fields follow the field order of each brace initializer in
// Rows, so adding or moving a field means changing every entry.
struct Row {
    // The kind's display name, compared by findObjectKind() and by the Firebird3Rows join, byte
    // for byte, accents included.
    const char* text;
    // For most kinds this equals text, but "Domínios" is written "Dominios" here.
    const char* nodesKey;
    int imageIndex;
    // Each listing query TRIMs the name and aliases it to the system column, so names arrive
    // trimmed, as Identifiers.h expects.
    const char* query;
    // The column read from each row of the query; in every row it is the same name as the query's
    // alias.
    const char* column;
    // Names of the popup menu and of its new, edit, delete and refresh items, each item followed
    // by its Portuguese caption.
    const char *menu, *newItem, *newText, *editItem, *editText, *deleteItem, *deleteText, *refreshItem;
    // Text put before an object's name in delete and edit captions, such as "Apagar tabela ", and
    // the key naming a single object.
    const char *deletePrefix, *editPrefix, *singularKey;
    const char *creationMenuItem, *creationMenuText, *creationToolItem, *creationToolText;
    // The DROP statement up to the object name, such as "DROP TABLE ", and the caption shown while
    // dropping.
    const char *dropKeywords, *dropCaption;
    // "Geradores" is the one kind that keeps its own text, "Edit:Geradores", and "Perfis" is the
    // one that has none.
    const char* editCommand; // "" none, "=" the open command
    // Only "Tabelas" sets this.
    bool openOnEnter;
};

// The listing queries are sent exactly as written here.
const Row Rows[] = {
    {"Domínios",
     "Dominios",
     1,
     "SELECT TRIM(RDB$FIELD_NAME) AS RDB$FIELD_NAME FROM RDB$FIELDS WHERE SUBSTRING(RDB$FIELD_NAME FROM 1 "
     "FOR "
     "4) <> 'RDB$' ORDER BY RDB$FIELD_NAME ",
     "RDB$FIELD_NAME",
     "spDominios",
     "spppNovoDominio",
     "Novo Domínio...",
     "spppEditarDominio",
     "Editar Domínio",
     "spppApagarDominio",
     "Apagar Domínio",
     "spppAtualizarDominio",
     "Apagar domínio ",
     "Editar domínio ",
     "Dominio",
     "SpTBXItem34",
     "Novo Domínio",
     "SpTBXItem33",
     "Criar um novo Domínio",
     "DROP DOMAIN ",
     "Apagando Domínio ",
     "=",
     false},
    {"Tabelas",
     "Tabelas",
     2,
     " SELECT TRIM(RDB$RELATION_NAME) AS RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG <> 1  "
     "AND RDB$RELATION_NAME NOT IN (SELECT RDB$VIEW_NAME FROM RDB$VIEW_RELATIONS)  ORDER BY "
     "RDB$RELATION_NAME",
     "RDB$RELATION_NAME",
     "spTablePopup",
     "SpTBXItem1",
     "Nova Tabela...",
     "spppEdittable",
     "Editar Tabela",
     "spppDelTable",
     "Apagar Tabela",
     "spAtualizar",
     "Apagar tabela ",
     "Editar tabela ",
     "Tabela",
     "SpTBXItem19",
     "Nova Tabela",
     "SpTBXItem11",
     "Criar nova tabela",
     "DROP TABLE ",
     "Apagar tabela ",
     "=",
     true},
    {"Visões",
     "Visões",
     3,
     " SELECT TRIM(RDB$RELATION_NAME) AS RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG <> 1  "
     "AND RDB$RELATION_NAME IN (SELECT RDB$VIEW_NAME FROM RDB$VIEW_RELATIONS)  ORDER BY RDB$RELATION_NAME",
     "RDB$RELATION_NAME",
     "spPopuView",
     "sppNewView",
     "Nova Visão ...",
     "sppeditView",
     "Editar Visão ...",
     "sppdelview",
     "Apagar Visão ...",
     "spAtualizarView",
     "Apagar visão ",
     "Editar visão ",
     "Visão",
     "SpTBXItem18",
     "Nova Visão",
     "SpTBXItem10",
     "Criar nova visualização",
     "DROP VIEW ",
     "Apagar visão ",
     "=",
     false},
    {"Procedimentos",
     "Procedimentos",
     4,
     "SELECT TRIM(RDB$PROCEDURE_NAME) AS RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY RDB$PROCEDURE_NAME",
     "RDB$PROCEDURE_NAME",
     "sppProcedure",
     "spNovoProc",
     "Novo Procedimento ...",
     "spEditarProc",
     "Editar Procedimento ...",
     "spDeletarProc",
     "Apagar Procedimento ...",
     "spRefreshProc",
     "Apagar procedimento ",
     "Editar procedimento ",
     "Procedimento",
     "SpTBXItem17",
     "Novo Procedimento",
     "SpTBXItem5",
     "Criar um novo procedimento",
     "DROP PROCEDURE ",
     "Apagar procedimento ",
     "=",
     false},
    {"Automatismos",
     "Automatismos",
     5,
     "SELECT TRIM(RDB$TRIGGER_NAME) AS RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE (RDB$SYSTEM_FLAG = 0 )",
     "RDB$TRIGGER_NAME",
     "sppTriggers",
     "sppNovoTrigger",
     "Novo Automatismo",
     "sppEditarTrig",
     "Editar Automatismo...",
     "sppDeletarTrig",
     "Apagar Automatismo...",
     "sppAtualizarTrig",
     "Apagar Automatismo ",
     "Editar Automatismo ",
     "Automatismo",
     "SpTBXItem16",
     "Novo Automatismo",
     "SpTBXItem9",
     "Criar novo automatismo",
     "DROP TRIGGER ",
     "Apagar Automatismo ",
     "=",
     false},
    {"Geradores",
     "Geradores",
     6,
     "SELECT TRIM(RDB$GENERATOR_NAME) AS RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE (RDB$SYSTEM_FLAG IS "
     "NULL) OR (RDB$SYSTEM_FLAG <> 1) ORDER BY RDB$GENERATOR_NAME",
     "RDB$GENERATOR_NAME",
     "spGeradores",
     "spNovoGerador",
     "Novo Gerador...",
     "spEditarGerador",
     "Editar Gerador",
     "spApagarGerador",
     "Apagar Gerador",
     "spAtualizarGerador",
     "Apagar Gerador ",
     "Editar Gerador ",
     "Gerador",
     "SpTBXItem15",
     "Novo Gerador",
     "SpTBXItem8",
     "Criar um novo gerador",
     "DROP GENERATOR ",
     "Apagar gerador ",
     "Edit:Geradores",
     false},
    {"UDFs",
     "UDFs",
     7,
     " SELECT TRIM(RDB$FUNCTION_NAME) AS RDB$FUNCTION_NAME FROM RDB$FUNCTIONS ORDER BY RDB$FUNCTION_NAME",
     "RDB$FUNCTION_NAME",
     "spUDFs",
     "spNovaUdf",
     "Nova UDF...",
     "spEditarUdf",
     "Editar UDF",
     "spApagarUDF",
     "Apagar UDF",
     "spAtualizarUdf",
     "Apagar UDF ",
     "Editar UDF ",
     "UDF",
     "SpTBXItem14",
     "Nova UDF",
     "SpTBXItem7",
     "Criar uma nova UDF",
     "DROP EXTERNAL FUNCTION ",
     "Apagar UDF ",
     "=",
     false},
    // "Editar Perfil" does nothing.
    {"Perfis",
     "Perfis",
     8,
     " SELECT TRIM(RDB$ROLE_NAME) AS RDB$ROLE_NAME FROM RDB$ROLES",
     "RDB$ROLE_NAME",
     "spRoles",
     "spppNovoPerfil",
     "Novo Perfil...",
     "spppEditarPerfil",
     "Editar Perfil",
     "spppApagarPerfil",
     "Apagar Perfil",
     "spppAtualizarPerfil",
     "Apagar Perfil ",
     "Editar Perfil ",
     "Perfil",
     "SpTBXItem38",
     "Novo Perfil",
     "SpTBXItem37",
     "Criar um novo perfil",
     "DROP ROLE ",
     "Apagar Perfil ",
     "",
     false},
    {"Índices",
     "Índices",
     9,
     "SELECT TRIM(RDB$INDEX_NAME) AS RDB$INDEX_NAME FROM RDB$INDICES WHERE (RDB$SYSTEM_FLAG <> 1) or "
     "(RDB$SYSTEM_FLAG IS NULL)  ORDER BY RDB$INDEX_NAME",
     "RDB$INDEX_NAME",
     "spIndices",
     "spppNovoIndice",
     "Novo Índice...",
     "spppEditarIndice",
     "Editar Índice",
     "spppDelIndice",
     "Apagar Índice",
     "spppAtualizarIndice",
     "Apagar Índice ",
     "Editar Índice ",
     "Índice",
     "SpTBXItem13",
     "Novo Índice",
     "SpTBXItem6",
     "Criar um novo índice",
     "DROP INDEX ",
     "Apagando Indíce ",
     "=",
     false},
    {"Exceções",
     "Exceções",
     10,
     "SELECT TRIM(RDB$EXCEPTION_NAME) AS RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE RDB$SYSTEM_FLAG <> 1",
     "RDB$EXCEPTION_NAME",
     "spExcecoes",
     "spppNovaExce",
     "Nova Exceção...",
     "spppEditarExce",
     "Editar Exceção",
     "spppApagarExce",
     "Apagar Exceção",
     "spppAtualizarExce",
     "Apagar Exceção ",
     "Editar Exceção ",
     "Exceção",
     "SpTBXItem36",
     "Nova Exceção",
     "SpTBXItem35",
     "Criar uma nova exceção",
     "DROP EXCEPTION ",
     "Apagar Exceção ",
     "=",
     false},
    {"Funções",
     "Funções",
     16,
     "SELECT TRIM(RDB$FUNCTION_NAME) AS RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$MODULE_NAME IS NULL "
     "AND RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FUNCTION_NAME",
     "RDB$FUNCTION_NAME",
     "spFuncoes",
     "spNovaFuncao",
     "Nova Função...",
     "spEditarFuncao",
     "Editar Função",
     "spApagarFuncao",
     "Apagar Função",
     "spAtualizarFuncao",
     "Apagar função ",
     "Editar função ",
     "Função",
     "spMnuNovaFuncao",
     "Nova Função",
     "spTbNovaFuncao",
     "Criar uma nova função",
     "DROP FUNCTION ",
     "Apagar função ",
     "=",
     false},
    {"Pacotes",
     "Pacotes",
     17,
     "SELECT TRIM(RDB$PACKAGE_NAME) AS RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) "
     "= 0 ORDER BY RDB$PACKAGE_NAME",
     "RDB$PACKAGE_NAME",
     "spPacotes",
     "spNovoPacote",
     "Novo Pacote...",
     "spEditarPacote",
     "Editar Pacote",
     "spApagarPacote",
     "Apagar Pacote",
     "spAtualizarPacote",
     "Apagar pacote ",
     "Editar pacote ",
     "Pacote",
     "spMnuNovoPacote",
     "Novo Pacote",
     "spTbNovoPacote",
     "Criar um novo pacote",
     "DROP PACKAGE ",
     "Apagar pacote ",
     "=",
     false},
};

// Firebird 3 keeps several kinds in one system table. The listings above are sent unchanged; these
// queries name the rows of another kind they return (one name per row to drop), and the kinds that
// came with Firebird 3 are marked so that an older server lists them empty.
struct Firebird3Row {
    // Must equal a Row's text byte for byte, or the entry never applies.
    const char* text;
    // A single unaliased column of names; nullptr leaves the kind with no exclusion query.
    const char* excludeQuery;
    // Only "Funções" and "Pacotes" set this.
    bool sinceFirebird3;
};
// Kinds missing from this table keep whatever ObjectKind starts with for these two fields.
const Firebird3Row Firebird3Rows[] = {
    // Procedures of packages are opened with their package.
    {"Procedimentos",
     "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NOT NULL", false},
    // The sequences of identity columns belong to their columns.
    {"Geradores", "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 6", false},
    // External functions outside packages only: PSQL functions have no module.
    {"UDFs",
     "SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NOT NULL OR "
     "RDB$MODULE_NAME IS NULL",
     false},
    {"Funções", nullptr, true},
    {"Pacotes", nullptr, true},
};

// Converts one row, field by field, into the QString fields of ObjectKind.
ObjectKind fromRow(const Row& r) {
    // Every table string is UTF-8, so accented captions such as "Índice" decode correctly.
    auto u = [](const char* s) { return QString::fromUtf8(s); };
    ObjectKind k;
    k.text = u(r.text);
    k.nodesKey = u(r.nodesKey);
    k.imageIndex = r.imageIndex;
    k.query = u(r.query);
    k.column = u(r.column);
    k.menu = u(r.menu);
    k.newItem = u(r.newItem);
    k.newText = u(r.newText);
    k.editItem = u(r.editItem);
    k.editText = u(r.editText);
    k.deleteItem = u(r.deleteItem);
    k.deleteText = u(r.deleteText);
    k.refreshItem = u(r.refreshItem);
    k.deletePrefix = u(r.deletePrefix);
    k.editPrefix = u(r.editPrefix);
    k.singularKey = u(r.singularKey);
    k.creationMenuItem = u(r.creationMenuItem);
    k.creationMenuText = u(r.creationMenuText);
    k.creationToolItem = u(r.creationToolItem);
    k.creationToolText = u(r.creationToolText);
    k.dropKeywords = u(r.dropKeywords);
    k.dropCaption = u(r.dropCaption);
    // "=" is replaced by k.openCommand() of the kind being built, "" becomes an empty string, and
    // any other text, such as "Edit:Geradores", is kept as written.
    k.editCommand = qstrcmp(r.editCommand, "=") == 0 ? k.openCommand() : u(r.editCommand);
    k.openOnEnter = r.openOnEnter;
    // There is no break, so if two entries ever shared a text, the later one would win.
    for (const Firebird3Row& f : Firebird3Rows)
        if (qstrcmp(f.text, r.text) == 0) {
            // "Funções" gets an empty exclusion query, while "Geradores" gets the query naming
            // sequences with system flag 6.
            k.excludeQuery = f.excludeQuery ? u(f.excludeQuery) : QString();
            k.sinceFirebird3 = f.sinceFirebird3;
        }
    return k;
}

} // namespace

// The list is built on the first call and then kept, so the pointers findObjectKind() returns stay
// valid for the rest of the run.
const std::vector<ObjectKind>& objectKinds() {
    // Kinds keep the order of Rows, which is the order callers see.
    static const std::vector<ObjectKind> list = [] {
        std::vector<ObjectKind> kinds;
        for (const Row& r : Rows)
            kinds.push_back(fromRow(r));
        return kinds;
    }();
    return list;
}

// Returns nullptr for an unknown text; the match is exact and case sensitive, against the
// Portuguese display text.
const ObjectKind* findObjectKind(const QString& text) {
    for (const ObjectKind& k : objectKinds())
        if (k.text == text)
            return &k;
    return nullptr;
}

} // namespace qm::core
