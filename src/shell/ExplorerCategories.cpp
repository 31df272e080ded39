#include "shell/ExplorerCategories.h"

#include "fb/Statement.h"
#include "shell/DatabaseConnection.h"

#include <string>

namespace qm {

const std::vector<ExplorerCategory>& explorerCategories() {
    // The texts are sent exactly as written here.
    static const std::vector<ExplorerCategory> list = {
        {QStringLiteral("Domínios"), QStringLiteral("Dominios"), 1,
         QStringLiteral(
             "SELECT TRIM(RDB$FIELD_NAME) AS RDB$FIELD_NAME FROM RDB$FIELDS WHERE SUBSTRING(RDB$FIELD_NAME "
             "FROM 1 FOR 4) <> 'RDB$' ORDER BY RDB$FIELD_NAME "),
         QStringLiteral("RDB$FIELD_NAME")},
        {QStringLiteral("Tabelas"), QStringLiteral("Tabelas"), 2,
         QStringLiteral(" SELECT TRIM(RDB$RELATION_NAME) AS RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                        "RDB$SYSTEM_FLAG <> 1  AND RDB$RELATION_NAME NOT IN (SELECT RDB$VIEW_NAME FROM "
                        "RDB$VIEW_RELATIONS)  ORDER BY RDB$RELATION_NAME"),
         QStringLiteral("RDB$RELATION_NAME")},
        {QStringLiteral("Visões"), QStringLiteral("Visões"), 3,
         QStringLiteral(" SELECT TRIM(RDB$RELATION_NAME) AS RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                        "RDB$SYSTEM_FLAG <> 1  AND RDB$RELATION_NAME IN (SELECT RDB$VIEW_NAME FROM "
                        "RDB$VIEW_RELATIONS)  ORDER BY RDB$RELATION_NAME"),
         QStringLiteral("RDB$RELATION_NAME")},
        {QStringLiteral("Procedimentos"), QStringLiteral("Procedimentos"), 4,
         QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) AS RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY "
                        "RDB$PROCEDURE_NAME"),
         QStringLiteral("RDB$PROCEDURE_NAME")},
        {QStringLiteral("Automatismos"), QStringLiteral("Automatismos"), 5,
         QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) AS RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                        "(RDB$SYSTEM_FLAG = 0 )"),
         QStringLiteral("RDB$TRIGGER_NAME")},
        {QStringLiteral("Geradores"), QStringLiteral("Geradores"), 6,
         QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) AS RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
                        "(RDB$SYSTEM_FLAG IS NULL) OR (RDB$SYSTEM_FLAG <> 1) ORDER BY RDB$GENERATOR_NAME"),
         QStringLiteral("RDB$GENERATOR_NAME")},
        {QStringLiteral("UDFs"), QStringLiteral("UDFs"), 7,
         QStringLiteral(" SELECT TRIM(RDB$FUNCTION_NAME) AS RDB$FUNCTION_NAME FROM RDB$FUNCTIONS ORDER BY "
                        "RDB$FUNCTION_NAME"),
         QStringLiteral("RDB$FUNCTION_NAME")},
        {QStringLiteral("Perfis"), QStringLiteral("Perfis"), 8,
         QStringLiteral(" SELECT TRIM(RDB$ROLE_NAME) AS RDB$ROLE_NAME FROM RDB$ROLES"),
         QStringLiteral("RDB$ROLE_NAME")},
        {QStringLiteral("Índices"), QStringLiteral("Índices"), 9,
         QStringLiteral(
             "SELECT TRIM(RDB$INDEX_NAME) AS RDB$INDEX_NAME FROM RDB$INDICES WHERE (RDB$SYSTEM_FLAG <> "
             "1) or (RDB$SYSTEM_FLAG IS NULL)  ORDER BY RDB$INDEX_NAME"),
         QStringLiteral("RDB$INDEX_NAME")},
        {QStringLiteral("Exceções"), QStringLiteral("Exceções"), 10,
         QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME) AS RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE "
                        "RDB$SYSTEM_FLAG <> 1"),
         QStringLiteral("RDB$EXCEPTION_NAME")},
    };
    return list;
}

const ExplorerCategory* findCategory(const QString& kind) {
    for (const ExplorerCategory& c : explorerCategories())
        if (c.kind == kind)
            return &c;
    return nullptr;
}

std::vector<ExplorerCategory> previewCategories() {
    std::vector<ExplorerCategory> list(explorerCategories().begin() + 1, explorerCategories().end());
    for (ExplorerCategory& c : list)
        if (c.kind == QStringLiteral("UDFs"))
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
bool isNewerSystemObject(const ExplorerCategory& category, const QString& name) {
    if (category.kind == QStringLiteral("Domínios"))
        return name.startsWith(QStringLiteral("MON$")) || name.startsWith(QStringLiteral("SEC$"));
    if (category.kind == QStringLiteral("Perfis"))
        return name == QStringLiteral("RDB$ADMIN");
    return false;
}

} // namespace

QStringList readCategory(fb::Transaction& tr, const ExplorerCategory& category) {
    fb::Statement st(tr);
    st.prepare(category.query);
    const int column = std::max(0, st.columnIndex(category.column));
    st.execute();
    QStringList names;
    std::string text;
    while (st.fetch()) {
        text.clear();
        st.appendText(column, text);
        QString name = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
        if (!isNewerSystemObject(category, name))
            names << name;
    }
    return names;
}

fb::TransactionOptions listingTransactionOptions() {
    return {fb::Isolation::ReadCommitted, true, 0, true};
}

QStringList readCategory(const fb::Attachment& listing, const ExplorerCategory& category) {
    fb::Transaction tr(listing, listingTransactionOptions());
    QStringList names = readCategory(tr, category);
    tr.commit();
    return names;
}

std::vector<CategoryContents> readCategories(const fb::Attachment& listing,
                                             const std::vector<ExplorerCategory>& categories) {
    fb::Transaction tr(listing, listingTransactionOptions());
    std::vector<CategoryContents> result;
    result.reserve(categories.size());
    for (const ExplorerCategory& c : categories)
        result.push_back({&c, readCategory(tr, c)});
    tr.commit();
    return result;
}

fb::Attachment openListingConnection(const QString& databasePath, const QString& serverName,
                                     const QString& user, const QString& password,
                                     const QString& clientLibrary) {
    fb::ConnectParams p;
    p.database = DatabaseConnection::databaseName(serverName, databasePath);
    p.user = user;
    p.password = password;
    p.clientLibrary = clientLibrary;
    p.dialect = 3;
    return fb::Attachment::attach(p);
}

} // namespace qm
