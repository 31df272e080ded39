/*
 * Checks the shell's object commands and caption helpers. For each object category, dropCommand
 * must build the exact DROP statement and caption suffix, quoting names where needed and giving
 * empty results for a category with no drop. The window-caption helpers must format object,
 * database and tool captions from one TItemKind. The category table, the menu prefixes and the
 * new-object templates must have fixed sizes and Portuguese text. dropCommands_data feeds rows to
 * dropCommands by column name, so the column names must match QFETCH and QTEST.
 */
#include "core/Language.h"
#include "core/WindowCaptions.h"
#include "shell/ObjectActions.h"

#include <QtTest>

using namespace qm;
using namespace qm::shell;
using qm::core::TItemKind;

class TestObjectCommands : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a category and object name with the expected statement and caption suffix,
    // compared verbatim, including their mixed verbs and capitalisation such as "Apagar tabela"
    // and "Apagando Domínio".
    void dropCommands_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("caption");
        QTest::newRow("table") << core::kind::Tabelas << "CLIENTES"
                               << "DROP TABLE CLIENTES;"
                               << "Apagar tabela CLIENTES";
        // A name containing a space is expected inside double quotes, while plain upper-case names
        // such as CLIENTES stay bare.
        QTest::newRow("quoted table") << core::kind::Tabelas << "Order Lines"
                                      << "DROP TABLE \"Order Lines\";"
                                      << "Apagar tabela Order Lines";
        // ORDER is plain upper case yet is still expected quoted, as a reserved word.
        QTest::newRow("reserved word") << core::kind::Visoes << "ORDER"
                                       << "DROP VIEW \"ORDER\";"
                                       << "Apagar visão ORDER";
        // The inner quote is doubled inside the quoting, so a"b becomes "a""b", while the caption
        // keeps the raw name.
        QTest::newRow("inner quote") << core::kind::Procedimentos << "a\"b"
                                     << "DROP PROCEDURE \"a\"\"b\";"
                                     << "Apagar procedimento a\"b";
        QTest::newRow("trigger") << core::kind::Automatismos << "T_BI"
                                 << "DROP TRIGGER T_BI;"
                                 << "Apagar Automatismo T_BI";
        // A dollar sign and a digit do not force quoting, so G$1 is expected bare.
        QTest::newRow("generator") << core::kind::Geradores << "G$1"
                                   << "DROP GENERATOR G$1;"
                                   << "Apagar gerador G$1";
        QTest::newRow("domain") << core::kind::Dominios << "D_NOME"
                                << "DROP DOMAIN D_NOME;"
                                << "Apagando Domínio D_NOME";
        QTest::newRow("index") << core::kind::Indices << "IX_A"
                               << "DROP INDEX IX_A;"
                               << "Apagando Indíce IX_A";
        QTest::newRow("exception") << core::kind::Excecoes << "E_X"
                                   << "DROP EXCEPTION E_X;"
                                   << "Apagar Exceção E_X";
        QTest::newRow("role") << core::kind::Perfis << "LEITOR"
                              << "DROP ROLE LEITOR;"
                              << "Apagar Perfil LEITOR";
        QTest::newRow("udf") << core::kind::UDFs << "ABS"
                             << "DROP EXTERNAL FUNCTION ABS;"
                             << "Apagar UDF ABS";
        // Banco has no drop statement here, so both the statement and the caption must come back
        // empty.
        QTest::newRow("unknown kind") << "Banco"
                                      << "X"
                                      << ""
                                      << "";
    }
    // QTEST compares each DropCommand field against the current row's column of the same name.
    void dropCommands() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const DropCommand drop = dropCommand(kind, name);
        QTEST(drop.statement, "statement");
        QTEST(drop.captionSuffix, "caption");
    }

    // One TItemKind is reused, and ServerName is set only after the object caption check, so the
    // first caption has no server while the later ones show "srv:" before the path.
    void captions() {
        TItemKind r;
        r.Kind = core::kind::Tabelas;
        r.ObjectName = QStringLiteral("CLIENTES");
        r.ConnectionName = QStringLiteral("Vendas");
        r.DatabaseName = QStringLiteral("/dados/vendas.fdb");
        QCOMPARE(core::objectWindowCaption(QStringLiteral("Tabela"), r),
                 QStringLiteral("Tabela: [CLIENTES] : Vendas (/dados/vendas.fdb)"));
        r.ServerName = QStringLiteral("srv");
        QCOMPARE(core::databaseWindowCaption(QStringLiteral("Índices"), r),
                 QStringLiteral("Índices: Vendas (srv:/dados/vendas.fdb)"));
        // Unlike databaseWindowCaption, this caption has a space before the colon.
        QCOMPARE(core::newIndexesCaption(r), QStringLiteral("Índices : Vendas (srv:/dados/vendas.fdb)"));
        // "Editar Gerador" shows the database path without the server.
        QCOMPARE(core::editGeneratorCaption(r), QStringLiteral("Geradores : Vendas (/dados/vendas.fdb)"));
        // The form name frmSQLEditor is not expected to appear in the caption.
        QCOMPARE(core::toolWindowCaption(QStringLiteral("Editor SQL"), QStringLiteral("frmSQLEditor"), r),
                 QStringLiteral("Editor SQL: Vendas (srv:/dados/vendas.fdb)"));
    }

    // Every category has its menu, and the Portuguese prefixes are used while no language file is.
    void menus() {
        // Twelve categories are expected, and Banco is not one of them, as the check below shows.
        QCOMPARE(core::objectKinds().size(), size_t(12));
        QVERIFY(core::lang().isPortuguese());
        const core::ObjectKind* m = core::findObjectKind(core::kind::Automatismos);
        QVERIFY(m);
        QCOMPARE(deletePrefix(*m), QStringLiteral("Apagar Automatismo "));
        QCOMPARE(editPrefix(*m), QStringLiteral("Editar Automatismo "));
        QVERIFY(!core::findObjectKind(core::kind::Banco));
        // The templates are checked only by their element counts, 4 and 10.
        QCOMPARE(newViewTemplate().size(), 4);
        QCOMPARE(newProcedureTemplate().size(), 10);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestObjectCommands)
#include "tst_objectcommands.moc"
