#include "core/Language.h"
#include "shell/ObjectActions.h"

#include <QtTest>

using namespace qm;

class TestObjectCommands : public QObject {
    Q_OBJECT
private slots:
    void dropCommands_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("caption");
        QTest::newRow("table") << kind::Tabelas << "CLIENTES"
                               << "DROP TABLE CLIENTES;"
                               << "Apagar tabela CLIENTES";
        QTest::newRow("quoted table") << kind::Tabelas << "Order Lines"
                                      << "DROP TABLE \"Order Lines\";"
                                      << "Apagar tabela Order Lines";
        QTest::newRow("reserved word") << kind::Visoes << "ORDER"
                                       << "DROP VIEW \"ORDER\";"
                                       << "Apagar visão ORDER";
        QTest::newRow("inner quote") << kind::Procedimentos << "a\"b"
                                     << "DROP PROCEDURE \"a\"\"b\";"
                                     << "Apagar procedimento a\"b";
        QTest::newRow("trigger") << kind::Automatismos << "T_BI"
                                 << "DROP TRIGGER T_BI;"
                                 << "Apagar Automatismo T_BI";
        QTest::newRow("generator") << kind::Geradores << "G$1"
                                   << "DROP GENERATOR G$1;"
                                   << "Apagar gerador G$1";
        QTest::newRow("domain") << kind::Dominios << "D_NOME"
                                << "DROP DOMAIN D_NOME;"
                                << "Apagando Domínio D_NOME";
        QTest::newRow("index") << kind::Indices << "IX_A"
                               << "DROP INDEX IX_A;"
                               << "Apagando Indíce IX_A";
        QTest::newRow("exception") << kind::Excecoes << "E_X"
                                   << "DROP EXCEPTION E_X;"
                                   << "Apagar Exceção E_X";
        QTest::newRow("role") << kind::Perfis << "LEITOR"
                              << "DROP ROLE LEITOR;"
                              << "Apagar Perfil LEITOR";
        QTest::newRow("udf") << kind::UDFs << "ABS"
                             << "DROP EXTERNAL FUNCTION ABS;"
                             << "Apagar UDF ABS";
        QTest::newRow("unknown kind") << "Banco"
                                      << "X"
                                      << ""
                                      << "";
    }
    void dropCommands() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const actions::DropCommand drop = actions::dropCommand(kind, name);
        QTEST(drop.statement, "statement");
        QTEST(drop.captionSuffix, "caption");
    }

    void captions() {
        TItemKind r;
        r.Kind = kind::Tabelas;
        r.ObjectName = QStringLiteral("CLIENTES");
        r.ConnectionName = QStringLiteral("Vendas");
        r.DatabaseName = QStringLiteral("/dados/vendas.fdb");
        QCOMPARE(actions::objectWindowCaption(QStringLiteral("Tabela"), r),
                 QStringLiteral("Tabela: [CLIENTES] : Vendas (/dados/vendas.fdb)"));
        r.ServerName = QStringLiteral("srv");
        QCOMPARE(actions::databaseWindowCaption(QStringLiteral("Índices"), r),
                 QStringLiteral("Índices: Vendas (srv:/dados/vendas.fdb)"));
        QCOMPARE(actions::newIndexesCaption(r), QStringLiteral("Índices : Vendas (srv:/dados/vendas.fdb)"));
        // "Editar Gerador" shows the database path without the server.
        QCOMPARE(actions::editGeneratorCaption(r), QStringLiteral("Geradores : Vendas (/dados/vendas.fdb)"));
        QCOMPARE(actions::toolWindowCaption(QStringLiteral("Editor SQL"), QStringLiteral("frmSQLEditor"), r),
                 QStringLiteral("Editor SQL: Vendas (srv:/dados/vendas.fdb)"));
    }

    // Every category has its menu, and the Portuguese prefixes are used while no language file is.
    void menus() {
        QCOMPARE(actions::categoryMenus().size(), 10);
        QVERIFY(lang().isPortuguese());
        const actions::CategoryMenu* m = actions::findCategoryMenu(kind::Automatismos);
        QVERIFY(m);
        QCOMPARE(actions::deletePrefix(*m), QStringLiteral("Apagar Automatismo "));
        QCOMPARE(actions::editPrefix(*m), QStringLiteral("Editar Automatismo "));
        QVERIFY(!actions::findCategoryMenu(kind::Banco));
        QCOMPARE(actions::newViewTemplate().size(), 4);
        QCOMPARE(actions::newProcedureTemplate().size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestObjectCommands)
#include "tst_objectcommands.moc"
