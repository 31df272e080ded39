#include "core/ConnectionValues.h"
#include "fb/Error.h"
#include "shell/ExplorerCategories.h"

#include "support/TestDb.h"

#include <QtTest>

using namespace qm;
using namespace qm::shell;
using qm::core::objectKinds;

namespace {

// One object of every kind, plus the cases the category queries must tell apart.
const QStringList Fixture = {
    QStringLiteral("CREATE DOMAIN D_CODIGO AS INTEGER"),
    QStringLiteral("CREATE DOMAIN D_NOME AS VARCHAR(40)"),
    QStringLiteral("CREATE TABLE CLIENTES (ID D_CODIGO NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
    QStringLiteral("CREATE TABLE \"Mixed Case\" (X INTEGER)"),
    QStringLiteral("CREATE VIEW V_CLIENTES AS SELECT ID, NOME FROM CLIENTES"),
    QStringLiteral("CREATE PROCEDURE P_NADA AS BEGIN END"),
    QStringLiteral("CREATE TRIGGER T_CLIENTES FOR CLIENTES BEFORE INSERT AS BEGIN END"),
    QStringLiteral("CREATE SEQUENCE G_CLIENTES"),
    QStringLiteral("DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                   "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"),
    QStringLiteral("CREATE ROLE R_VENDAS"),
    QStringLiteral("CREATE INDEX I_CLIENTES_NOME ON CLIENTES (NOME)"),
    QStringLiteral("CREATE EXCEPTION E_ERRO 'erro'"),
};

QStringList namesOf(const std::vector<CategoryContents>& all, const QString& kind) {
    for (const CategoryContents& c : all)
        if (c.category->text == kind)
            return c.names;
    return {QStringLiteral("<no category>")};
}

} // namespace

class TestExplorerCategories : public QObject {
    Q_OBJECT
private slots:
    void tenCategoriesInOrder() {
        QStringList kinds;
        for (const core::ObjectKind& c : objectKinds())
            kinds << c.text;
        QCOMPARE(kinds, QStringList({"Domínios", "Tabelas", "Visões", "Procedimentos", "Automatismos",
                                     "Geradores", "UDFs", "Perfis", "Índices", "Exceções"}));
        QCOMPARE(objectKinds()[0].nodesKey, QStringLiteral("Dominios"));
        QCOMPARE(previewCategories().size(), size_t(9));
        QCOMPARE(previewCategories()[5].query,
                 QStringLiteral(" SELECT TRIM(RDB$FUNCTION_NAME) AS RDB$FUNCTION_NAME FROM RDB$FUNCTIONS"));
        QCOMPARE(categoryCaption(QStringLiteral("Tabelas"), 12), QStringLiteral("Tabelas (12)"));
        QCOMPARE(categoryCaption(QStringLiteral("Tabelas"), 0), QStringLiteral("Tabelas"));
        QCOMPARE(categoryCaption(QString(), 3), QStringLiteral(" (3)"));
    }

    void everyObjectKind() {
        test::TestDb db;
        db.exec(Fixture);
        const auto all = readCategories(db.attachment(), objectKinds());
        QCOMPARE(all.size(), size_t(10));
        // Domains made by the server for columns are named RDB$... and left out.
        QCOMPARE(namesOf(all, "Domínios"), QStringList({"D_CODIGO", "D_NOME"}));
        // Views only under views, tables only under tables, system relations in neither.
        QCOMPARE(namesOf(all, "Tabelas"), QStringList({"CLIENTES", "Mixed Case"}));
        QCOMPARE(namesOf(all, "Visões"), QStringList({"V_CLIENTES"}));
        QCOMPARE(namesOf(all, "Procedimentos"), QStringList({"P_NADA"}));
        // System triggers (flag other than 0), e.g. those guarding the system tables, are not listed.
        QCOMPARE(namesOf(all, "Automatismos"), QStringList({"T_CLIENTES"}));
        QCOMPARE(namesOf(all, "Geradores"), QStringList({"G_CLIENTES"}));
        QCOMPARE(namesOf(all, "UDFs"), QStringList({"F_ABS"}));
        QCOMPARE(namesOf(all, "Perfis"), QStringList({"R_VENDAS"}));
        // User indices and the ones made for constraints (system flag 0); the system's own are left out.
        const QStringList indices = namesOf(all, "Índices");
        QVERIFY(indices.contains(QStringLiteral("I_CLIENTES_NOME")));
        QVERIFY(std::any_of(indices.begin(), indices.end(),
                            [](const QString& n) { return n.startsWith("RDB$PRIMARY"); }));
        QVERIFY(!indices.contains(QStringLiteral("RDB$INDEX_0")));
        QCOMPARE(namesOf(all, "Exceções"), QStringList({"E_ERRO"}));
    }

    // A fresh database: every category is empty; the system domains (MON$..., SEC$...) and the system
    // role RDB$ADMIN of newer servers are not listed.
    void emptyDatabase() {
        test::TestDb db;
        const auto all = readCategories(db.attachment(), objectKinds());
        for (const CategoryContents& c : all)
            QVERIFY2(c.names.isEmpty(), qPrintable(c.category->text + ": " + c.names.join(',')));
    }

    void openListingErrors() {
        auto attach = [](const QString& path, const QString& library) {
            return fb::Attachment::attach(
                core::ConnectionValues{path, {}, QStringLiteral("SYSDBA"), {}, library, {}}.connectParams());
        };
        QVERIFY_THROWS_EXCEPTION(fb::Error, attach(QStringLiteral("/nonexistent/x.fdb"), {}));
        QVERIFY_THROWS_EXCEPTION(fb::Error,
                                 attach(QStringLiteral("/tmp/x.fdb"), QStringLiteral("libnothere.so")));
    }
};

QTEST_GUILESS_MAIN(TestExplorerCategories)
#include "tst_explorercategories.moc"
